// Names that a source may use but the C compiler treats specially: the C
// keywords, the names the generated wrapper `main` uses, and the C library
// functions that compilers know as built-ins. A function, parameter or
// variable with such a name gives a C program that does not compile, or
// that calls something other than the reader meant.
#pragma once

#include <string_view>

enum class CNameKind { none, keyword, wrapper_name, library_function };

// What C makes of `name`.
CNameKind c_name_kind(std::string_view name);
