#!/usr/bin/env bash
# The C keywords of translate/c_names.cpp against the compilers that build
# output.c. The words each compiler reserves are found by trying, as a
# variable of a function of its own, every word that the compiler's own
# programs hold (and every word of the list), in the modes output.c is
# built in: gnu17 (the K&R main's, and the compilers' default) and, for
# --standard-c, C17 and C23 (c2x). A word rejected there that is no
# predefined macro of the mode (linux, unix: the C library names hold
# those) is a keyword. Then:
#   - every word a compiler reserves is in the list, but for the source
#     language's own keywords (do, while), which no name can be;
#   - every word of the list is reserved by a compiler, or is one of C23's
#     keywords that the compilers installed here may not know yet;
#   - each word of the list, as a variable, in both forms of main, draws
#     the located c-keyword warning, is not run (status 2), and the C
#     program is rejected by every compiler and mode that reserves it.
# Only words the source language can spell are tried: a letter, then
# letters and digits.
#
# usage: c_keywords_test.sh VOSTREL SOURCE_DIR
set -u
vostrel=$(realpath "$1")
names=$(realpath "$2")/translate/c_names.cpp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LC_ALL=C

fail=0
failed() {  # message
  echo "FAIL: $1"
  fail=1
}

spellable() { grep -xE '[A-Za-z][A-Za-z0-9]{0,30}'; }

variable_program() {
  printf 'main function = f;\nfunction f ( input a )\nbegin\n  var %s;\n  %s = a + 1;\n  output %s;\nend\n' \
    "$1" "$1" "$1"
}

# True for a word the source language keeps for itself (do, while): no
# name can be one, so C never sees it as a name.
own_keyword() {
  variable_program "$1" > own.src
  "$vostrel" --diagnostics-format=json -o /dev/null own.src 2>&1 > /dev/null \
    | grep -q '"kind": "syntax-error"'
}

sed -n '/kKeywords\[\] = {/,/};/p' "$names" | grep -oE '"[^"]*"' | tr -d '"' | spellable \
  | sort -u > listed
[[ -s listed ]] || { echo "FAIL: no keywords found in $names"; exit 1; }

compilers=()
for cc in gcc clang; do
  command -v "$cc" > /dev/null && compilers+=("$cc") || echo "SKIP $cc: not installed"
done

# The words of the compilers' programs: their keyword tables among them.
programs=()
for cc in "${compilers[@]}"; do
  program=$(command -v "$cc")
  [[ $cc == gcc ]] && program=$(gcc -print-prog-name=cc1)
  programs+=("$(realpath "$program")")
  while read -r library; do programs+=("$library"); done \
    < <(ldd "$program" 2> /dev/null | awk '$1 ~ /clang|LLVM/ { print $3 }')
done
{ cat listed
  for program in "${programs[@]}"; do strings -n 2 "$program"; done | spellable; } \
  | sort -u > candidates
awk '{ printf "int f%d(int a) { int %s; %s = a; return %s; }\n", NR, $1, $1, $1 }' candidates \
  > tries.c

modes=(gnu17 c17 c2x)
reserved_by() {  # compiler mode: the words it reserves
  local limit=-fmax-errors=0
  [[ $1 == clang ]] && limit=-ferror-limit=0
  "$1" -std="$2" -dM -E - < /dev/null | awk '{ print $2 }' | sort -u > macros
  "$1" -std="$2" "$limit" -fsyntax-only tries.c 2>&1 \
    | sed -nE 's/^tries\.c:([0-9]+):.*error.*/\1/p' | sort -un \
    | while read -r line; do sed -n "${line}p" candidates; done | grep -vxF -f macros
}
: > reserved_anywhere
for cc in "${compilers[@]}"; do
  for mode in "${modes[@]}"; do
    reserved_by "$cc" "$mode" > "reserved.$cc.$mode"
    cat "reserved.$cc.$mode" >> reserved_anywhere
    missing=$(grep -vxF -f listed "reserved.$cc.$mode" | while read -r word; do
      own_keyword "$word" || echo "$word"
    done | tr '\n' ' ')
    [[ -z $missing ]] || failed "$cc -std=$mode reserves words the list lacks: $missing"
  done
done
sort -u reserved_anywhere -o reserved_anywhere
[[ -s reserved_anywhere ]] || failed "no compiler reserved any word"

printf '%s\n' alignas alignof bool constexpr false nullptr static_assert thread_local true typeof \
  typeof_unqual > c23_keywords
while read -r word; do
  grep -qxF "$word" reserved_anywhere c23_keywords \
    || failed "'$word' is listed, yet no compiler here reserves it and C23 does not either"
done < listed

# word form modes...: the treatment of one word in one form of main.
try() {
  local word=$1 form=$2
  local what="'$word' as a variable, ${form:-traditional}"
  variable_program "$word" > p.src
  # shellcheck disable=SC2086  # $form is one option or none
  "$vostrel" $form --diagnostics-format=json -o p.c p.src > /dev/null 2> document
  grep -q '"kind": "c-keyword"' document || failed "$what: no c-keyword warning"
  # shellcheck disable=SC2086
  "$vostrel" $form -q --run p.src 41 > /dev/null 2>&1
  local status=$?
  [[ $status == 2 ]] || failed "$what: --run exited $status, not 2"
  local cc mode
  for cc in "${compilers[@]}"; do
    for mode in "${@:3}"; do
      grep -qxF "$word" "reserved.$cc.$mode" || continue
      "$cc" -std="$mode" -Wno-implicit-int -c p.c -o p.o 2> /dev/null \
        && failed "$what: $cc -std=$mode built the program that uses it"
    done
  done
}

count=0
while read -r word; do
  try "$word" "" gnu17
  try "$word" --standard-c gnu17 c17 c2x
  ((count += 2))
done < listed
((fail)) || echo "ok: $(wc -l < candidates) words tried with ${compilers[*]}, $count programs"
exit $fail
