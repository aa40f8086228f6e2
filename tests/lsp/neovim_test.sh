#!/usr/bin/env bash
# Runs neovim_test.lua in a headless Neovim on a fresh copy of a source with
# a mistake and a loose layout. Usage: neovim_test.sh VOSTREL_LSP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/prog.src" <<'SOURCE'
main function = f;

function f ( input a )
begin
var x;
     x =
  a + y;
output x; end
SOURCE
cd "$work"
VOSTREL_LSP=$1 VOSTREL_FILE=$work/prog.src HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work \
  XDG_STATE_HOME=$work timeout 120 nvim --headless --clean -c "luafile $here/neovim_test.lua"
echo "neovim: marks, definition, rename and format as expected"
