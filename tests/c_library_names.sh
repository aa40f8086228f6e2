#!/usr/bin/env bash
# Derives, with gcc, the names that C itself claims in the program vostrel
# writes, which includes stdlib.h and stdio.h; prints them as the rows of
# translate/c_library_names.inc, in byte order:
#
#   library_macro     a macro of those headers, or one the compiler defines
#                     (EOF, NULL, linux): C rejects it as any name
#   library_function  a function those headers declare (rand, fopen): C
#                     rejects a function of that name
#   library_name      a type or an object they declare (FILE, stdin): the same
#   builtin_function  a function gcc knows built in, declared by no included
#                     header (pow, sqrt): a function of that name draws a
#                     warning, and the program builds
#
# Each name is tried in the shapes the C program gives it (a function
# `int NAME(int a)`, a variable `int NAME;`), as gcc -std=gnu17 and -std=c17
# see the headers; a name counts when either standard claims it. Only names
# the source language can spell are tried: a letter, then letters and digits.
# The rows hold what this machine's gcc and C library make of the names;
# the c_library_names test checks a sample of them against the C build and
# --run.
#
# usage: c_library_names.sh [GCC] > translate/c_library_names.inc
set -u
gcc=${1:-gcc}
export LC_ALL=C  # gcc's messages in ASCII, and the byte order of the rows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

spellable() { grep -E '^[A-Za-z][A-Za-z0-9]*$'; }
printf '#include<stdlib.h>\n#include<stdio.h>\n' > headers.h

rejected() {  # standard, program text: true when gcc rejects it
  printf '#include "headers.h"\n%s\n' "$2" > try.c
  ! "$gcc" -std="$1" -fsyntax-only try.c 2> try.err
}

declare -A kind
for standard in gnu17 c17; do
  "$gcc" -std="$standard" -E -dM headers.h | awk '{ sub(/\(.*/, "", $2); print $2 }' | spellable \
    | sort -u > macros
  { "$gcc" -std="$standard" -E -P headers.h | grep -oE '\b[A-Za-z_][A-Za-z0-9_]*\b' | spellable
    cat macros; } | sort -u > candidates
  while read -r name; do
    [[ ${kind[$name]:-} == library_macro ]] && continue
    if rejected "$standard" "int f(int a) { int $name; $name = a; return $name; }"; then
      # A keyword is rejected as a variable too, and is no macro.
      grep -qx "$name" macros && kind[$name]=library_macro
    elif [[ -z ${kind[$name]:-} ]] && rejected "$standard" "int $name(int a) { return a; }"; then
      if grep -q "conflicting types" try.err; then kind[$name]=library_function; else kind[$name]=library_name; fi
    fi
  done < candidates
done

# The built-ins: every function of the standard headers (and a few of
# POSIX's that gcc knows), defined at once in a file that includes nothing;
# gcc names each one it knows in a warning.
headers=(assert complex ctype errno fenv float inttypes limits locale math setjmp signal stdarg
         stddef stdint string strings time wchar wctype unistd libintl)
for standard in gnu17 c17; do
  printf '#include <%s.h>\n' "${headers[@]}" > all.h
  "$gcc" -std="$standard" -E -P all.h 2> /dev/null | grep -oE '\b[A-Za-z][A-Za-z0-9]*\b' | sort -u \
    | while read -r name; do
        [[ -z ${kind[$name]:-} ]] && printf 'int %s(int a) { return a; }\n' "$name"
      done > definitions.c
  "$gcc" -std="$standard" -fsyntax-only -Wbuiltin-declaration-mismatch definitions.c 2>&1 \
    | sed -nE "s/.*conflicting types for built-in function .([A-Za-z0-9]+).;.*/\1/p" | sort -u > builtins
  while read -r name; do kind[$name]=builtin_function; done < builtins
done

# What compiles may still not call the source's function: gcc expands some
# built-ins in place (abs, isdigit) even at -O0, and refuses a call of others
# with an int (isinf). Every name not claimed yet is defined as the C program
# defines a function of one parameter and called once with an argument the
# run reads; a name whose definition or call gcc refuses, or whose call does
# not give the function's own result, is claimed as a library function. The
# wrapper's own names stay out, and so does every C keyword.
printf '%s\n' asm auto break case char const continue default 'do' double else enum extern float \
  for goto if inline int long register restrict return short signed sizeof static struct switch \
  typedef typeof union unsigned void volatile while argc argv atoi main printf > reserved

write_calls() {  # the names in unclaimed, one definition and one call each
  { echo '#include "headers.h"'
    sed 's/.*/int &(int a) { return a + 1000; }/' unclaimed
    echo 'int main(int argc, char **argv) {'
    echo '  (void)argc;'
    sed 's/.*/  printf("%s %d\\n", "&", &(atoi(argv[1])));/' unclaimed
    echo '  return 0;'
    echo '}'; } > calls.c
}

for standard in gnu17 c17; do
  "$gcc" -std="$standard" -E -P headers.h all.h 2> /dev/null | grep -oE '\b[A-Za-z][A-Za-z0-9]*\b' \
    | sort -u | grep -vxF -f reserved | while read -r name; do
        [[ -z ${kind[$name]:-} ]] && echo "$name"
      done > unclaimed
  count=$(wc -l < unclaimed)
  for _ in 1 2 3; do
    write_calls
    "$gcc" -std="$standard" -O0 -w calls.c -o calls 2> calls.err && break
    # Line 1 is the include, then one definition a line, then two lines
    # before one call a line.
    sed -nE 's/^calls\.c:([0-9]+):.*error.*/\1/p' calls.err | sort -un | while read -r line; do
      if ((line >= 2 && line <= count + 1)); then sed -n "$((line - 1))p" unclaimed
      elif ((line >= count + 4 && line < 2 * count + 4)); then sed -n "$((line - count - 3))p" unclaimed
      fi
    done | sort -u > refused
    [[ -s refused ]] || { echo "calls.c does not build:" >&2; cat calls.err >&2; exit 1; }
    while read -r name; do kind[$name]=library_function; done < refused
    grep -vxF -f refused unclaimed > kept; mv kept unclaimed
    count=$(wc -l < unclaimed)
  done
  [[ -x calls ]] || { echo "calls.c does not build:" >&2; cat calls.err >&2; exit 1; }
  ./calls 65 | awk '$2 != 1065 { print $1 }' > replaced
  while read -r name; do kind[$name]=library_function; done < replaced
  rm -f calls
done

echo "// The names C claims in the program vostrel writes, as tests/c_library_names.sh"
echo "// derived them with gcc $("$gcc" -dumpfullversion) and glibc $(ldd --version | sed -nE '1s/.* ([0-9.]+)$/\1/p')."
for name in "${!kind[@]}"; do printf '%s %s\n' "$name" "${kind[$name]}"; done | LC_ALL=C sort \
  | awk '{ printf "{\"%s\", CNameKind::%s},\n", $1, $2 }'
