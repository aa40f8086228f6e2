#!/usr/bin/env bash
# The examples of the README and of the pages under doc/ are what vostrel
# prints: each session shown ("$ command" lines, each followed by what it
# prints) is run as it stands, with the vostrel under test as `vostrel` and as
# `build/default/vostrel`, and must print what the text shows. Where an
# end-to-end case keeps the same example, the text must be the case's own
# too, so a change of the trace or of a runtime error shows in the documents.
#
#   doc_examples.sh VOSTREL SOURCE_DIR
set -u
vostrel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" && ln -s "$vostrel" "$work/bin/vostrel"
ln -s "$root/examples" "$work/examples"
cd "$work" || exit 1

# The first indented block after the first line of DOCUMENT that holds the
# text, with its four spaces of indentation taken off (blank lines inside
# the block kept).
block_after() {  # document text
  awk -v text="$2" '
    !found { found = index($0, text) > 0; next }
    /^    / { printf "%s", blank; blank = ""; started = 1; print substr($0, 5); next }
    started && /^$/ { blank = blank "\n"; next }
    started { exit }
  ' "$root/$1"
}

fail=0
compare() {  # expected-file document text what
  diff -u --label "$1" --label "$2" "$1" <(block_after "$2" "$3") ||
    { echo "FAIL: the $4 in $2 differs from $1"; fail=1; }
}

# Runs the session shown after the text, in the working directory.
session() {  # document text
  block_after "$1" "$2" >shown.txt
  [[ -s shown.txt ]] || { echo "FAIL: no session after '$2' in $1"; fail=1; return; }
  : >ran.txt
  while IFS= read -r line; do
    [[ $line == '$ '* ]] || continue
    local command=${line#'$ '}
    { echo "$line"; (PATH=$work/bin:$PATH; eval "${command//build\/default\/vostrel/vostrel}") </dev/null 2>&1; } >>ran.txt
  done <shown.txt
  diff -u --label "$1 shows" --label "the commands print" shown.txt ran.txt ||
    { echo "FAIL: the session after '$2' in $1 prints something else"; fail=1; }
}

# The first program, compiled with the system's C compiler.
block_after README.md 'Save this as `add.src`' >add.src
session README.md 'compile the C'

# The located reports of prog.src, in the README and in doc/diagnostics.md.
for document in README.md doc/diagnostics.md; do
  block_after "$document" 'For this `prog.src`' >prog.src
  "$vostrel" --locations prog.src >/dev/null 2>located.txt
  compare located.txt "$document" '`vostrel --locations prog.src` prints' "located reports"
done

# What the documents for tools hold of prog.src: the JSON document whole,
# and the first SARIF rule and result, whose ruleId and id are the code and
# whose name is the kind.
block_after doc/diagnostics.md 'For this `prog.src`' >prog.src
"$vostrel" --diagnostics-format=json prog.src >/dev/null 2>json.txt
compare json.txt doc/diagnostics.md '`vostrel --diagnostics-format=json prog.src` writes' "JSON document"
"$vostrel" --diagnostics-format=sarif prog.src >/dev/null 2>sarif.json
python3 -c '
import json, sys
run = json.load(open("sarif.json"))["runs"][0]
result = run["results"][0]
print(json.dumps(run["tool"]["driver"]["rules"][0], indent=2))
print(json.dumps({k: result[k] for k in ("ruleId", "ruleIndex", "level", "message")}, indent=2))
' >sarif.txt
compare sarif.txt doc/diagnostics.md 'the `ruleId`, `ruleIndex`, `level` and `message` of the' "SARIF rule and result"

# A misspelt keyword's one error, its repairs as notes.
block_after doc/diagnostics.md 'For this `misspelt.src`' >misspelt.src
"$vostrel" --locations misspelt.src >/dev/null 2>located.txt
compare located.txt doc/diagnostics.md '`vostrel --locations misspelt.src` prints' "misspelt keyword"

# Runs of the examples.
session README.md 'No C compiler is needed'
session doc/running.md 'No C compiler is needed'

# The trace of a three-line program, as the end-to-end case keeps it.
case_dir=$root/tests/golden/trace_three_lines
compare "$case_dir/input.src" doc/parse.md 'This three-line program' "three-line program"
compare "$case_dir/expected.stderr" doc/parse.md 'traces as follows' "trace"

# The runtime error of doc/running.md, and its first line in the README, as
# the end-to-end case keeps them.
case_dir=$root/tests/golden/run_readme_runtime_error
block_after doc/running.md 'For this `prog.src`' >prog.src
session doc/running.md 'the run reports:'
"$vostrel" --run prog.src 3 >/dev/null 2>runtime.txt
diff -u runtime.txt "$case_dir/expected.stderr" ||
  { echo "FAIL: doc/running.md's prog.src is not the end-to-end case's"; fail=1; }
head -1 runtime.txt >first.txt
compare first.txt README.md 'before anything sets it (' "runtime error"
exit $fail
