#!/usr/bin/env bash
# A user's CMake project whose source has a syntax error fails to build, with
# the located message in the build log, and fails again when built again
# unchanged; once the source is fixed, the next build translates again and
# succeeds. STRICT fails the build on a repair.
# Run once per generator given.
#
# usage: build_stops_on_errors.sh VOSTREL SOURCE_DIR GENERATOR...
set -u
vostrel=$1 source_dir=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL ($generator): $*"; fail=1; }

good='main function = twice;
function twice ( input n )
begin
  var r;
  r = n + n;
  output r;
end
'
broken=${good/r = n + n;/r = n + n}
repaired=${good/r = n + n;/r = n + m;}

# Each write moves the source's time forward, as an editor's save does.
write_source() {
  printf '%s' "$1" > "$project/twice.src"
  touch -d "+$((++saves)) seconds" "$project/twice.src"
}

for generator in "$@"; do
  project=$work/$generator/project build=$work/$generator/build saves=0
  mkdir -p "$project"
  cat > "$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(user C)
add_executable(vostrel::vostrel IMPORTED)
set_target_properties(vostrel::vostrel PROPERTIES IMPORTED_LOCATION "$vostrel")
include("$source_dir/cmake/VostrelAddExecutable.cmake")
vostrel_add_executable(twice SOURCE twice.src)
vostrel_add_executable(strict_twice SOURCE twice.src STRICT)
CMAKE
  write_source "$broken"
  cmake -S "$project" -B "$build" -G "$generator" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; problem "configure"; continue; }

  if cmake --build "$build" --target twice > "$work/log" 2>&1; then
    problem "a source with a syntax error built"
  fi
  grep -q "twice.src:5:12: error: parse error: expected ';' after 'n'" "$work/log" ||
    { cat "$work/log"; problem "no located error in the build log"; }
  if cmake --build "$build" --target twice > "$work/log" 2>&1; then
    problem "the second build of an unchanged broken source succeeded"
  fi

  write_source "$good"
  cmake --build "$build" --target twice > "$work/log" 2>&1 || { cat "$work/log"; problem "fixed source"; }
  [[ $("$build/twice" 21 2>&1) == 42 ]] || problem "twice 21 is not 42"

  write_source "$repaired"
  cmake --build "$build" --target twice > "$work/log" 2>&1 || problem "a repair failed the build"
  grep -q "twice.src:5:11: warning: Undeclared ID used in expression: 'm'" "$work/log" ||
    { cat "$work/log"; problem "no located warning in the build log"; }
  if cmake --build "$build" --target strict_twice > "$work/log" 2>&1; then
    problem "STRICT built a repaired source"
  fi
done
exit $fail
