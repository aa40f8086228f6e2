#!/usr/bin/env bash
# The main job's check: the sample translates to exactly the expected
# "output.c" with nothing on standard output, the same on a second run in the
# same directory; the build of fennick used that same text; and fennick, whose
# main function is never defined, prints nothing and exits 0 with no argument
# and with several.
#
# usage: sample_fennick.sh VOSTREL SAMPLE_SOURCE EXPECTED_OUTPUT_C FENNICK FENNICK_OUTPUT_C
set -u
vostrel=$1 source=$2 expected=$3 fennick=$4 built_from=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0

for run in first second; do
  "$vostrel" "$source" > stdout 2> stderr
  status=$?
  [[ $status == 0 ]] || { echo "FAIL: $run translation exited with $status"; fail=1; }
  [[ ! -s stdout ]] || { echo "FAIL: $run translation printed:"; cat stdout; echo; fail=1; }
  [[ ! -s stderr ]] || { echo "FAIL: $run translation wrote to standard error:"; cat stderr; fail=1; }
  cmp -s "$expected" output.c || { echo "FAIL: $run translation differs:"; diff "$expected" output.c | head -40; fail=1; }
done

cmp -s "$expected" "$built_from" || { echo "FAIL: fennick was built from a different output.c"; fail=1; }

for args in "" "1" "1 2 3" "-5 x 7 y"; do
  # shellcheck disable=SC2086  # the words of $args are the arguments
  "$fennick" $args > stdout 2>&1
  status=$?
  [[ $status == 0 ]] || { echo "FAIL: fennick $args exited with $status"; fail=1; }
  [[ ! -s stdout ]] || { echo "FAIL: fennick $args printed:"; cat stdout; echo; fail=1; }
done

((fail)) || echo "sample translated twice as expected; fennick printed nothing"
exit $fail
