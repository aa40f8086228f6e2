#!/bin/sh
# The editors' files are written by gen_tokens from the token rows and the
# grammar; those kept here must be what it writes today.
#
#   editors/generated_test.sh GEN_TOKENS EDITORS_DIR
set -eu
gen=$1
editors=$2
written=$(mktemp -d)
trap 'rm -rf "$written"' EXIT
"$gen" --editors "$written"
status=0
for file in $(cd "$written" && find . -type f | sort); do
  diff -u "$editors/$file" "$written/$file" || status=1
done
if [ "$status" != 0 ]; then
  echo "the editors' files are not what the token rows give today;" \
    "cmake --build BUILD --target editor_files rewrites them" >&2
fi
exit "$status"
