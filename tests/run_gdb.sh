#!/usr/bin/env bash
# --line-directives: gcc -g builds the C program so that gdb stops at a line
# of the source and shows its variables; without the option the file is as
# it always was.
#
# usage: run_gdb.sh VOSTREL GCC GDB SOURCE   (SOURCE: examples/gcd.src)
set -u
vostrel=$1 gcc=$2 gdb=$3 source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$source" gcd.src
fail=0
"$vostrel" -o plain.c gcd.src && "$vostrel" --line-directives -o lines.c gcd.src || exit 1
[[ $(grep -v '^#line ' lines.c) == "$(cat plain.c)" ]] ||
  { echo "FAIL: apart from the #line lines, the C differs"; fail=1; }
"$gcc" -g -O0 -std=gnu17 -w lines.c -o prog || exit 1
# Line 10 of gcd.src is "a = a - b;" inside the inner loop.
out=$("$gdb" -nx -batch -ex 'break gcd.src:10' -ex run -ex 'info locals' -ex 'info args' \
  --args ./prog 48 18 2>&1)
grep -q 'Breakpoint 1, gcd (a=48, b=18) at .*gcd.src:10' <<<"$out" ||
  { echo "FAIL: gdb did not stop at gcd.src:10:"; echo "$out"; fail=1; }
grep -q '^10[[:space:]]*a = a - b;' <<<"$out" || { echo "FAIL: gdb shows no source line 10"; fail=1; }
grep -q '^result = ' <<<"$out" || { echo "FAIL: gdb shows no local 'result'"; fail=1; }
# gcc's own messages name the source too.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x, x;\n  x = a;\n  output x;\nend\n' > twice.src
"$vostrel" --line-directives -o twice.c twice.src
msg=$("$gcc" -std=gnu17 -c twice.c -o /dev/null 2>&1)
grep -q '^twice.src:4:' <<<"$msg" || { echo "FAIL: gcc does not point at twice.src:4:"; echo "$msg"; fail=1; }
exit $fail
