#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds a user's project
# against it with find_package(vostrel), once with every C compiler at hand
# (the project's, gcc and clang), warnings as errors; then runs its programs,
# among them one that translates sources through the installed library in
# threads side by side and compares with the installed command line.
#
# usage: install_package.sh BUILD_DIR CONSUMER_DIR GENERATOR C_COMPILER BINDIR MANDIR
set -u
build=$1 consumer=$2 generator=$3 project_cc=$4 bindir=$5 mandir=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log" \
  || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
fail=0
for file in "$bindir/vostrel" "$bindir/vostrel-lsp" "$mandir/man1/vostrel.1" \
            include/vostrel/vostrel.h include/vostrel/diagnostic.h include/vostrel/format.h; do
  [[ -f $prefix/$file ]] || { echo "FAIL: $file not installed"; fail=1; }
done
[[ -x $prefix/$bindir/vostrel ]] || { echo "FAIL: vostrel not executable"; fail=1; }
[[ -x $prefix/$bindir/vostrel-lsp ]] || { echo "FAIL: vostrel-lsp not executable"; fail=1; }
[[ -x $prefix/$bindir/vostrel-dap ]] || { echo "FAIL: vostrel-dap not installed"; fail=1; }

# program arguments | expected standard output
runs=(
  "add 2 3|5"
  "add -7 3|-4"
  "square 12|144"
  "square|Input Error: argument count does not match to main function square"
)

# What the installed command line makes of each source the library is
# checked with: a clean one, one with repairs, and one that stops on a
# translation limit.
checks=()
long_name=$(printf 'n%.0s' {1..108})
printf 'main function = f;\nfunction %s ( input a )\n' "$long_name" > "$work/limit.src"
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = a + y;\n  a;\n  output z;\nend\n' \
  > "$work/repaired.src"
for source in "$consumer/add.src" "$consumer/square.src" "$work/repaired.src" "$work/limit.src"; do
  expected=$work/expected-$(basename "$source" .src)
  mkdir -p "$expected"
  (cd "$expected" && "$prefix/$bindir/vostrel" "$source" > stdout 2> /dev/null; echo $? > status)
  checks+=("$source" "$expected")
done
grep -qx 2 "$work/expected-limit/status" || { echo "FAIL: limit.src did not stop the command line"; fail=1; }

compilers=()
for cc in "$project_cc" gcc clang; do
  path=$(command -v "$cc") || continue
  path=$(readlink -f "$path")
  [[ " ${compilers[*]} " == *" $path "* ]] || compilers+=("$path")
done

for cc in "${compilers[@]}"; do
  out=$work/build-$(basename "$cc")
  if ! cmake -S "$consumer" -B "$out" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > "$work/configure.log" 2>&1 \
     || ! cmake --build "$out" -j 2 > "$work/build.log" 2>&1; then
    cat "$work/configure.log" "$work/build.log" 2> /dev/null | tail -40
    echo "FAIL: $cc: consumer project did not build"; fail=1; continue
  fi
  grep -q "^vostrel_DIR:PATH=$prefix/" "$out/CMakeCache.txt" \
    || { echo "FAIL: $cc: find_package found a vostrel outside $prefix"; fail=1; }
  for run in "${runs[@]}"; do
    IFS='|' read -r command expected <<< "$run"
    read -r -a words <<< "$command"
    # A program that does not end within seconds prints nothing and fails.
    actual=$(timeout 10 "$out/${words[0]}" "${words[@]:1}")
    [[ $actual == "$expected" ]] \
      || { echo "FAIL: $cc: $command printed '$actual', expected '$expected'"; fail=1; }
  done
  timeout 60 "$out/translate_check" "${checks[@]}" || { echo "FAIL: $cc: the library differs"; fail=1; }
  ((fail)) || echo "ok: consumer built with $cc"
done
exit $fail
