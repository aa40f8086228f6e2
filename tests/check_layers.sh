#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The
# layers, lowest first: diagnostics <- scanner <- translate <- parser <- the
# public library (include/vostrel/ and library/) <- framing (the
# Content-Length framing of the protocols) <- the front ends (driver/, the
# command line; lsp/, the language server; dap/, the debug adapter; web/, the
# playground's module), which stand side by side and
# include nothing of each other (but that the playground's module, which is
# the command-line program with an entry beside main, uses the driver's
# writer of the diagnostics document). A folder may include its own headers and
# those of the folders to its left. The public headers are included as
# "vostrel/NAME.h"; vostrel/diagnostic.h is the installed copy of
# diagnostics/diagnostic.h and belongs to that layer. construction/, the
# build-time construction of the tables, reads the layers up to parser/, and
# nothing of the translator may include it: the translator only ever sees
# the tables and texts it writes.
set -u
root=${1:-$(dirname "$0")/..}
layers=(diagnostics scanner translate parser library framing driver)
front_ends=(driver lsp dap web)
rank() {
  local i
  [[ $1 == lsp || $1 == dap || $1 == web ]] && set -- driver
  [[ $1 == include ]] && set -- library
  [[ $1 == construction ]] && set -- parser
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
# The folder an include names: the first part of its path, but for the
# public headers, the layer they belong to.
target_of() {
  case $1 in
    vostrel/diagnostic.h) echo diagnostics ;;
    vostrel/*) echo library ;;
    *) echo "${1%%/*}" ;;
  esac
}
status=0
for folder in diagnostics scanner translate parser construction library include framing "${front_ends[@]}"; do
  [[ -d $root/$folder ]] || continue
  own=$(rank "$folder")
  while IFS= read -r file; do
    while IFS= read -r included; do
      target=$(target_of "$included")
      to=$(rank "$target")
      if ((to > own)) || { ((to == own)) && [[ $target != "$folder" && $folder != include ]] &&
        [[ " ${front_ends[*]} construction " == *" $target "* ]] &&
        ! [[ $folder == web && $target == driver ]]; } ||
        { [[ $target == construction && $folder != construction ]]; }; then
        echo "${file#"$root"/}: includes \"$included\": $folder may not include $target"
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^">]*\)[">].*/\1/p' "$file")
  done < <(find "$root/$folder" -name node_modules -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print)
done
exit $status
