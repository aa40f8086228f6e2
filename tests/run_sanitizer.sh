#!/usr/bin/env bash
# The overflow cases of --run against clang's -fsanitize=signed-integer-overflow
# build of the same output.c: with the arguments that overflow, both report
# the same "signed integer overflow: ..." text; with small arguments neither
# reports anything and both print the same.
#
# usage: run_sanitizer.sh VOSTREL CLANG GOLDEN_DIR
set -u
vostrel=$1 clang=$2 golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
for case_dir in "$golden"/run_overflow_*; do
  name=${case_dir##*/}
  mapfile -t args < "$case_dir/args"
  program_args=("${args[@]:2}")  # after "--run" and "-"
  "$vostrel" -o prog.c - < "$case_dir/stdin" > /dev/null
  "$clang" -std=gnu17 -w -fsanitize=signed-integer-overflow prog.c -o prog || { echo "FAIL: $name: clang"; fail=1; continue; }
  ours=$("$vostrel" --run - "${program_args[@]}" < "$case_dir/stdin" 2>&1 >/dev/null | sed -n 's/^[^ ]*: runtime error: //p')
  theirs=$(./prog "${program_args[@]}" 2>&1 >/dev/null | sed -n 's/^.*: runtime error: //p')
  [[ -n $ours && $ours == "$theirs" ]] || { echo "FAIL: $name: --run says '$ours', the sanitizer '$theirs'"; fail=1; }
  small_ours=$("$vostrel" --run - 3 4 < "$case_dir/stdin" 2>&1)
  small_theirs=$(./prog 3 4 2>&1)
  [[ $small_ours == "$small_theirs" ]] || { echo "FAIL: $name with 3 4: '$small_ours' against '$small_theirs'"; fail=1; }
done
exit $fail
