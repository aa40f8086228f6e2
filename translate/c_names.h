// Names that a source may use but the C compiler treats specially: the C
// keywords, the names the generated wrapper `main` uses, and what the C
// program's headers (stdlib.h, stdio.h) and the C compiler itself claim. Such
// a name gives a C program that does not compile, that calls something other
// than the reader meant, or that draws a warning.
#pragma once

#include <string_view>

enum class CNameKind {
  none,
  keyword,        // C rejects it as any name
  wrapper_name,   // argc, argv, atoi, main, printf: the wrapper main's own
  library_macro,  // a macro of the headers or of the compiler (EOF, NULL, linux): C rejects it as
                  // any name
  // A function the headers declare (rand, fopen), or one whose calls gcc
  // expands in place (abs): C rejects a function of that name, or calls the
  // library's. A parameter or a variable of that name is harmless.
  library_function,
  library_name,  // a type or an object the headers declare (FILE, stdin): C rejects a function of
                 // that name
  builtin_function,  // a function gcc knows built in, of another type (pow, sqrt): it warns, and
                     // builds
};

// What C makes of `name`. The library's names are those of
// translate/c_library_names.inc, which tests/c_library_names.sh derives
// from gcc and the C library.
CNameKind c_name_kind(std::string_view name);
