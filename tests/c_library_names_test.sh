#!/usr/bin/env bash
# The names of translate/c_library_names.inc against the C build and --run:
# a sample of each kind, and names C leaves alone, as the name of the main
# function of a small program, in both forms of main. What gcc rejects (or
# builds to call the library's function) --run refuses, and the located
# warning names; a built-in gets the warning, builds, and runs; any other
# name builds and runs silently. As a variable, a macro is rejected by both
# and a library function's name by neither.
#
# usage: c_library_names_test.sh VOSTREL GCC SOURCE_DIR
set -u
vostrel=$(realpath "$1") gcc=$2
table=$(realpath "$3")/translate/c_library_names.inc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LC_ALL=C

kind_of() { sed -nE "s/^\{\"$1\", CNameKind::([a-z_]+)\},$/\1/p" "$table"; }
# Every fifteenth name of each kind, the names the issue named, and some that C
# leaves alone.
sample=$(awk -F'"' 'NR % 15 == 0 { print $2 }' "$table")
sample+=" rand getchar fopen getenv atol qsort system remove rename perror srand strtol div ldiv"
sample+=" FILE stdin EOF NULL linux abs isdigit pow sqrt strlen gcd isalpha toupper total"

fail=0
failed() {  # message
  echo "FAIL: $1"
  fail=1
}

# shellcheck disable=SC2317  # called by name, as "${role}_program"
function_program() {
  printf 'main function = %s;\nfunction %s ( input a )\nbegin\n  var x;\n  x = a + 1;\n  output x;\nend\n' "$1" "$1"
}
# shellcheck disable=SC2317
variable_program() {
  printf 'main function = f;\nfunction f ( input a )\nbegin\n  var %s;\n  %s = a + 1;\n  output %s;\nend\n' "$1" "$1" "$1"
}

# kind role form: runs both ways and checks them against each other and the kind.
try() {
  local name=$1 kind=$2 role=$3 form=$4
  local what="$name ($kind) as a $role, ${form:-traditional}"
  "${role}_program" "$name" > p.src
  # shellcheck disable=SC2086  # $form is one option or none
  "$vostrel" $form --diagnostics-format=json -o p.c p.src > /dev/null 2> document
  local warned=no
  grep -qE '"kind": "c-(library-function|wrapper-name)"' document && warned=yes
  local built=no built_right=no gcc_warned=no
  if "$gcc" -std=gnu17 -Wno-implicit-int p.c -o p 2> gcc.err; then
    built=yes
    [[ $(./p 41) == 42 ]] && built_right=yes
    grep -q 'built-in' gcc.err && gcc_warned=yes
  fi
  local ran
  # shellcheck disable=SC2086  # $form is one option or none
  ran=$("$vostrel" $form -q --run p.src 41 2> /dev/null)
  local status=$?
  local ran_right=no
  [[ $status == 0 && $ran == 42 ]] && ran_right=yes
  local refused=no
  [[ $status == 2 ]] && refused=yes

  # --run refuses exactly what the C build rejects or builds wrong.
  [[ $refused == no && $built_right == yes || $refused == yes && $built_right == no ]] \
    || failed "$what: gcc built=$built right=$built_right, --run status $status"
  [[ $refused == yes || $ran_right == yes ]] || failed "$what: --run printed '$ran'"
  case $role:$kind in
    function:builtin_function)
      [[ $warned == yes && $gcc_warned == yes ]] \
        || failed "$what: warned=$warned, gcc's warning=$gcc_warned" ;;
    function:none | variable:none | variable:library_function | variable:library_name | variable:builtin_function)
      [[ $warned == no && $built_right == yes ]] \
        || failed "$what: warned=$warned, built right=$built_right" ;;
    *)
      [[ $warned == yes && $built_right == no ]] \
        || failed "$what: warned=$warned, built right=$built_right" ;;
  esac
}

count=0
for name in $sample; do
  kind=$(kind_of "$name")
  kind=${kind:-none}
  for form in "" --standard-c; do
    try "$name" "$kind" function "$form"
    ((count += 1))
  done
done
for name in EOF linux rand FILE pow; do
  kind=$(kind_of "$name")
  try "$name" "${kind:-none}" variable ""
  ((count += 1))
done
((fail)) || echo "ok: $count programs"
exit $fail
