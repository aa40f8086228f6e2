#!/usr/bin/env bash
# Renders the pictures that the README shows, from a build of vostrel: the
# scanner automaton (doc/scanner.svg) and the parse tree of the sample
# (doc/fennick_tree.svg). Run it again after a change of the token rules or
# the grammar, and commit the pictures with the change.
#
# usage: doc/pictures.sh [VOSTREL]
#   VOSTREL defaults to build/default/vostrel, then build/test/vostrel.
# Needs Graphviz's dot (Debian: graphviz).
set -euo pipefail
cd "$(dirname "$0")/.."

vostrel=${1:-}
if [[ -z $vostrel ]]; then
  for candidate in build/default/vostrel build/test/vostrel; do
    [[ -x $candidate ]] && { vostrel=$candidate; break; }
  done
fi
[[ -n $vostrel && -x $vostrel ]] || {
  echo "pictures.sh: no vostrel to run; build it first (cmake --workflow --preset default)" >&2
  exit 1
}
command -v dot >/dev/null || { echo "pictures.sh: needs dot (Debian: graphviz)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vostrel" --graph=scanner > "$work/scanner.dot"
# The translation of the sample goes to the scratch directory; only the tree
# is kept.
"$vostrel" --graph=tree -o "$work/output.c" samples/fennick.src > "$work/fennick_tree.dot"
dot -Tsvg -o doc/scanner.svg "$work/scanner.dot"
dot -Tsvg -o doc/fennick_tree.svg "$work/fennick_tree.dot"
echo "wrote doc/scanner.svg and doc/fennick_tree.svg with $vostrel"
