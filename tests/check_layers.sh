#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The
# layers, lowest first: diagnostics <- scanner <- translate <- parser <- library <-
# driver.
# A folder may include its own headers and those of the folders to its left.
set -u
root=${1:-$(dirname "$0")/..}
layers=(diagnostics scanner translate parser library driver)
rank() {
  local i
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
status=0
for folder in "${layers[@]}"; do
  own=$(rank "$folder")
  while IFS= read -r file; do
    while IFS= read -r included; do
      target=${included%%/*}
      to=$(rank "$target")
      if ((to > own)); then
        echo "${file#"$root"/}: includes \"$included\": $folder may not include $target"
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \))
done
exit $status
