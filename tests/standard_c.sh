#!/usr/bin/env bash
# The standard C form of main (--standard-c): the examples, and a program
# whose main function is never defined, compile with gcc and clang in their
# default mode, as C17 and as C23 (C2x), with -Wall -Wpedantic -Werror (the
# language has uninitialised variables, so -Wno-uninitialized), and run: the
# result and status 0 for a right argument count, the message and a failure
# status for a wrong one, nothing and status 0 without a main function.
#
# usage: standard_c.sh VOSTREL EXAMPLES_DIR
set -u
vostrel=$1 examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cp "$examples"/*.src .
printf 'main function = missing;\nfunction f ( input a )\nbegin\n  var x;\n  x = a;\n  output x;\nend\n' \
  > no_main.src

# program | arguments | expected standard output | expected status
runs=(
  "factorial|5|120|0"
  "gcd|48 18|6|0"
  "fibonacci|10|55|0"
  "power|2 10|1024|0"
  "power|2|Input Error: argument count does not match to main function power|1"
  "no_main|1 2||0"
)

fail=0
for source in *.src; do
  "$vostrel" --standard-c -o "${source%.src}.c" "$source" > diagnostics \
    && [[ ! -s diagnostics ]] || { echo "FAIL: $source did not translate cleanly"; fail=1; }
done

accepts() {  # compiler option...
  "$1" -Werror "${@:2}" -x c -c /dev/null -o /dev/null 2> /dev/null
}

for cc in gcc clang; do
  command -v "$cc" > /dev/null || { echo "SKIP $cc: not installed"; continue; }
  for standard in default c17 c2x; do
    mode=()
    [[ $standard == default ]] || mode=(-std=$standard)
    accepts "$cc" "${mode[@]}" || { echo "SKIP $cc $standard: not supported"; continue; }
    for run in "${runs[@]}"; do
      IFS='|' read -r name args expected status <<< "$run"
      "$cc" "${mode[@]}" -Wall -Wpedantic -Werror -Wno-uninitialized "$name.c" -o "$name" \
        || { echo "FAIL: $cc $standard rejected $name.c"; fail=1; continue; }
      # shellcheck disable=SC2086  # the words of $args are the arguments
      actual=$("./$name" $args)
      got_status=$?
      [[ $actual == "$expected" && $got_status == "$status" ]] \
        || { echo "FAIL: $cc $standard: $name $args printed '$actual', status $got_status;" \
                  "expected '$expected', status $status"; fail=1; }
    done
    ((fail)) || echo "ok: $cc $standard"
  done
done
exit $fail
