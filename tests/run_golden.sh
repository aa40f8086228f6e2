#!/usr/bin/env bash
# Runs vostrel on one end-to-end case in a fresh working directory and compares
# standard output, standard error, exit status and "output.c" byte for byte.
#
# A case folder holds:
#   input.src           the source, passed as the first argument
#   input.sh            optional; writes input.src into the working directory
#                       (for sources too large to keep in the repository)
#   args                optional; one argument per line, @SRC@ stands for the
#                       source path; replaces the default argument list
#   stdin               optional; fed to standard input (default: empty)
#   setup.sh            optional; run in the working directory before vostrel
#   expected.stdout     default: empty
#   expected.stderr     default: empty
#   expected.exit       default: 0
#   expected.output.c   absent: "output.c" must be left as setup.sh made it
#                       (not created at all when there is no setup.sh)
set -u
vostrel=$1
case_dir=$2
# With a third argument, --located: the same run with --locations=always must
# give the same standard output, exit status and "output.c"; standard error
# then holds the located reports and is not compared. --json and --sarif:
# likewise with --diagnostics-format=json or sarif; standard error is then
# compared with expected.json or expected.sarif where the case has one.
located=${3:-}
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

src=$case_dir/input.src
if [[ -f $case_dir/input.sh ]]; then
  bash "$case_dir/input.sh" > "$work/input.src" || { echo "input.sh failed"; exit 1; }
  src=$work/input.src
fi
# The documents name the source as given: beside the run, as input.src, so
# that expected.json and expected.sarif hold no path of this machine.
if [[ $located == --json || $located == --sarif ]]; then
  [[ $src == "$work/input.src" ]] || cp "$src" "$work/input.src"
  src=input.src
fi
if [[ -f $case_dir/setup.sh ]]; then
  bash "$case_dir/setup.sh" || { echo "setup.sh failed"; exit 1; }
fi
# A fingerprint of whatever "output.c" is: its entry (a file, a link, a
# directory) and, for a regular file, its bytes.
fingerprint() {
  ls -ld --time-style=full-iso output.c 2>/dev/null
  [[ -f output.c && ! -L output.c ]] && md5sum output.c
}
before=$(fingerprint)

args=("$src")
if [[ -f $case_dir/args ]]; then
  args=()
  while IFS= read -r line; do args+=("${line//@SRC@/$src}"); done < "$case_dir/args"
fi
case $located in
  --located) args=(--locations=always "${args[@]}") ;;
  --json | --sarif) args=(--diagnostics-format="${located#--}" "${args[@]}") ;;
esac
stdin=/dev/null
[[ -f $case_dir/stdin ]] && stdin=$case_dir/stdin

"$vostrel" "${args[@]}" < "$stdin" > "$work/.stdout" 2> "$work/.stderr"
status=$?
# tests/golden/update asks for what the run gave, to rewrite the case with it.
if [[ -n ${VOSTREL_GOLDEN_RESULTS:-} ]]; then
  cp "$work/.stdout" "$VOSTREL_GOLDEN_RESULTS/stdout"
  cp "$work/.stderr" "$VOSTREL_GOLDEN_RESULTS/stderr"
  echo "$status" > "$VOSTREL_GOLDEN_RESULTS/exit"
  [[ $before != "$(fingerprint)" && -f output.c ]] && cp output.c "$VOSTREL_GOLDEN_RESULTS/output.c"
fi

fail=0
# The first line where two files part, both sides with their invisible bytes
# shown (cat -A: $ ends a line, ^I is a tab, M- a byte above 127), however
# far into the files it is.
first_difference() {  # expected-file actual-file
  local report byte line
  report=$(cmp "$1" "$2" 2>&1)
  case $report in
    *differ:\ byte\ *) byte=${report#*byte }; byte=${byte%%,*} ;;
    *EOF\ on*after\ byte\ *) byte=${report#*after byte }; byte=$((${byte%%,*} + 1)) ;;
    *) byte=1 ;;
  esac
  line=$(($(head -c $((byte - 1)) "$1" | tr -dc '\n' | wc -c) + 1))
  echo "first difference at byte $byte, line $line:"
  echo "  expected: $(sed -n "${line}p" "$1" | head -c 2000 | cat -A | head -1)"
  echo "  actual:   $(sed -n "${line}p" "$2" | head -c 2000 | cat -A | head -1)"
}
expect_file() {  # expected-file actual-file what
  if [[ -f $1 ]]; then
    cmp -s "$1" "$2" || { echo "FAIL: $3 differs"; first_difference "$1" "$2"; fail=1; }
  else
    [[ ! -s $2 ]] || { echo "FAIL: unexpected $3:"; head -c 2000 "$2"; echo; fail=1; }
  fi
}
expect_file "$case_dir/expected.stdout" "$work/.stdout" "standard output"
case $located in
  --located) ;;
  --json | --sarif)
    document=$case_dir/expected.${located#--}
    [[ -f $document ]] && expect_file "$document" "$work/.stderr" "standard error"
    ;;
  *) expect_file "$case_dir/expected.stderr" "$work/.stderr" "standard error" ;;
esac
want_status=0
[[ -f $case_dir/expected.exit ]] && want_status=$(< "$case_dir/expected.exit")
[[ $status == "$want_status" ]] || { echo "FAIL: exit status $status, expected $want_status"; fail=1; }
if [[ -f $case_dir/expected.output.c ]]; then
  if [[ -f output.c ]]; then
    cmp -s "$case_dir/expected.output.c" output.c || { echo "FAIL: output.c differs"; diff "$case_dir/expected.output.c" output.c | head -40; fail=1; }
  else
    echo "FAIL: output.c not written"; fail=1
  fi
else
  after=$(fingerprint)
  [[ $before == "$after" ]] || { echo "FAIL: output.c was created or changed"; fail=1; }
fi
exit $fail
