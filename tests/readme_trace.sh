#!/usr/bin/env bash
# The README prints a three-line program and its trace; the end-to-end case
# tests/golden/trace_three_lines runs that program. Both texts in the README
# must be the case's own, so a change of the trace shows in the README too.
#
#   readme_trace.sh SOURCE_DIR
set -u
root=$1
readme=$root/README.md
case_dir=$root/tests/golden/trace_three_lines

# The first indented block after the first line that holds the text, with
# its four spaces of indentation taken off.
block_after() {  # text
  awk -v text="$1" '
    !found { found = index($0, text) > 0; next }
    /^    / { started = 1; print substr($0, 5); next }
    started { exit }
  ' "$readme"
}

fail=0
compare() {  # expected-file readme-text what
  diff -u --label "$1" --label README.md "$1" <(printf '%s\n' "$2") ||
    { echo "FAIL: the README's $3 differs from $1"; fail=1; }
}
compare "$case_dir/input.src" "$(block_after 'This three-line program')" "three-line program"
compare "$case_dir/expected.stderr" "$(block_after 'traces as follows')" "trace"
exit $fail
