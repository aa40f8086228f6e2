#!/usr/bin/env bash
# Builds the translations of the sample and of its two variants with every C
# compiler at hand (the project's, gcc and clang), warnings as errors, and
# runs the programs:
#   sample_fennick     main function "start" is never defined: prints nothing
#   sample_h_before_g  h calls g before g exists: the call became 0, and the
#                      program still prints nothing
#   sample_main_g      main function g: one argument prints g's result, any
#                      other count prints the argument-count error
# The sample's f reads x and y before assigning them, so the programs are
# built with automatic variables zeroed; g's result is then 0 for any argument.
#
# usage: sample_variants.sh VOSTREL GOLDEN_DIR PROJECT_C_COMPILER [OPTION...]
#   OPTION...: the options vostrel_add_executable gives generated C
set -u
vostrel=$1 golden=$2 project_cc=$3
shift 3
base_options=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

count_error="Input Error: argument count does not match to main function g"
# case | arguments | expected standard output (\n for line ends)
runs=(
  "sample_fennick||"
  "sample_fennick|1 2 3|"
  "sample_h_before_g||"
  "sample_main_g|7|0\n"
  "sample_main_g|-3|0\n"
  "sample_main_g||$count_error\n"
  "sample_main_g|1 2|$count_error\n"
)

accepts() {  # compiler option...
  "$1" -Werror "${@:2}" -x c -c /dev/null -o /dev/null 2> /dev/null
}

compilers=()
for cc in "$project_cc" gcc clang; do
  path=$(command -v "$cc") || continue
  path=$(readlink -f "$path")
  [[ " ${compilers[*]} " == *" $path "* ]] || compilers+=("$path")
done

fail=0
for cc in "${compilers[@]}"; do
  options=("${base_options[@]}" -Werror)
  accepts "$cc" -Wdeprecated-non-prototype && options+=(-Wno-deprecated-non-prototype)
  if accepts "$cc" -ftrivial-auto-var-init=zero; then
    options+=(-ftrivial-auto-var-init=zero)
  elif accepts "$cc" -ftrivial-auto-var-init=zero \
      -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang; then
    options+=(-ftrivial-auto-var-init=zero
              -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
  else
    echo "SKIP $cc: cannot zero automatic variables"; continue
  fi

  for case_dir in "$golden"/sample_*/; do
    name=$(basename "$case_dir")
    mkdir -p "$name" && (cd "$name" && "$vostrel" "$case_dir/input.src" > /dev/null) \
      || { echo "FAIL: $name: vostrel failed"; fail=1; continue; }
    "$cc" "${options[@]}" "$name/output.c" -o "$name/program" \
      || { echo "FAIL: $name: $cc rejected the translation"; fail=1; }
  done

  for run in "${runs[@]}"; do
    IFS='|' read -r name args expected <<< "$run"
    # shellcheck disable=SC2086  # the words of $args are the arguments
    actual=$("$name/program" $args; echo "status $?")
    wanted=$(printf "${expected}status 0")
    [[ $actual == "$wanted" ]] \
      || { echo "FAIL: $cc, $name $args: got"; echo "$actual"; echo "expected"; echo "$wanted"; fail=1; }
  done
  ((fail)) || echo "ok: $cc"
  rm -rf sample_*
done
exit $fail
