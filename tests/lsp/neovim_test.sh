#!/usr/bin/env bash
# Sets Neovim up as the README tells a user to: the files of editors/vim in
# the configuration folder, the README's own lines in init.lua, vostrel-lsp
# on PATH. Then runs neovim_test.lua headless on a fresh copy of a source
# with a mistake and a loose layout. Each of the README's snippets runs in
# the Neovim installed here when its version has what the snippet needs.
#
#   neovim_test.sh VOSTREL_LSP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
server=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first indented block after the first line of the README that holds the
# text, with its four spaces of indentation taken off.
snippet_after() {  # text
  awk -v text="$1" '
    !found { found = index($0, text) > 0; next }
    /^    / { started = 1; print substr($0, 5); next }
    started { exit }
  ' "$root/README.md"
}

# The installed Neovim's version as one number: 0.7.2 is 702.
version=$(nvim --version | awk 'NR == 1 { split(substr($2, 2), v, "."); print v[1] * 10000 + v[2] * 100 + v[3] }')

run_snippet() {  # text-before-the-snippet minimum-version what
  if ((version < $2)); then
    echo "neovim: $(nvim --version | head -1) is older than the $3 snippet needs; not run"
    return
  fi
  local snippet
  snippet=$(snippet_after "$1")
  [[ -n $snippet ]] || { echo "FAIL: no snippet after '$1' in README.md"; exit 1; }
  rm -rf "$work/home" && mkdir -p "$work/home/config/nvim" "$work/home/bin"
  cp -r "$root/editors/vim/syntax" "$root/editors/vim/ftdetect" "$work/home/config/nvim/"
  printf '%s\n' "$snippet" >"$work/home/config/nvim/init.lua"
  ln -s "$server" "$work/home/bin/vostrel-lsp"
  cat >"$work/home/prog.src" <<'SOURCE'
main function = f;

function f ( input a )
begin
var x;
     x =
  a + y;
output x; end
SOURCE
  (cd "$work/home" &&
    PATH=$work/home/bin:$PATH VOSTREL_FILE=$work/home/prog.src HOME=$work/home \
      XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home XDG_STATE_HOME=$work/home \
      timeout 120 nvim --headless -i NONE -c "luafile $here/neovim_test.lua") ||
    { echo "FAIL: the README's $3 snippet"; exit 1; }
  echo "neovim: the README's $3 snippet: marks, definition, rename and format as expected"
}

run_snippet "On Neovim 0.7 and later" 700 "Neovim 0.7"
run_snippet "On Neovim 0.10 and later" 1000 "Neovim 0.10"
