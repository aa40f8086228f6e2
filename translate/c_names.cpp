#include "translate/c_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// C17's keywords and those C23 adds, but for `do` and `while`, which the
// source language keeps for itself.
constexpr std::string_view kKeywords[] = {"_Alignas",       "_Alignof",
                                          "_Atomic",        "_BitInt",
                                          "_Bool",          "_Complex",
                                          "_Decimal128",    "_Decimal32",
                                          "_Decimal64",     "_Generic",
                                          "_Imaginary",     "_Noreturn",
                                          "_Static_assert", "_Thread_local",
                                          "alignas",        "alignof",
                                          "auto",           "bool",
                                          "break",          "case",
                                          "char",           "const",
                                          "constexpr",      "continue",
                                          "default",        "double",
                                          "else",           "enum",
                                          "extern",         "false",
                                          "float",          "for",
                                          "goto",           "if",
                                          "inline",         "int",
                                          "long",           "nullptr",
                                          "register",       "restrict",
                                          "return",         "short",
                                          "signed",         "sizeof",
                                          "static",         "static_assert",
                                          "struct",         "switch",
                                          "thread_local",   "true",
                                          "typedef",        "typeof",
                                          "typeof_unqual",  "union",
                                          "unsigned",       "void",
                                          "volatile"};

// The wrapper `main` declares argc and argv and calls atoi and printf.
constexpr std::string_view kWrapperNames[] = {"argc", "argv", "atoi", "main", "printf"};

// Library functions that gcc and clang treat as built-ins even without a
// header: a definition of another type is rejected or warned about.
constexpr std::string_view kLibraryFunctions[] = {
    "abort",   "abs",     "acos",    "asin",    "atan",    "atan2",   "calloc",   "ceil",
    "cos",     "cosh",    "exit",    "exp",     "fabs",    "floor",   "fmod",     "fprintf",
    "fputs",   "free",    "frexp",   "isalnum", "isalpha", "isdigit", "labs",     "ldexp",
    "log",     "log10",   "malloc",  "memcmp",  "memcpy",  "memset",  "modf",     "pow",
    "putchar", "puts",    "realloc", "scanf",   "sin",     "sinh",    "snprintf", "sprintf",
    "sqrt",    "sscanf",  "strcat",  "strchr",  "strcmp",  "strcpy",  "strlen",   "strncat",
    "strncmp", "strncpy", "strrchr", "strstr",  "tan",     "tanh",    "tolower",  "toupper"};

// Each table is sorted, which the compiler checks, so a name is found in a
// few comparisons: every declaration of the source asks.
template <size_t N>
constexpr bool sorted(const std::string_view (&names)[N]) {
  return std::is_sorted(std::begin(names), std::end(names));
}
static_assert(sorted(kKeywords) && sorted(kWrapperNames) && sorted(kLibraryFunctions));

template <size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
  return std::binary_search(std::begin(names), std::end(names), name);
}

// For each first byte and for each last byte, the lengths of the names of
// all three tables that start or end with it, one bit each: most names of a
// source are no C name, and this turns them away before any search.
struct Shapes {
  uint32_t by_first[128] = {};
  uint32_t by_last[128] = {};

  template <size_t N>
  constexpr void add(const std::string_view (&names)[N]) {
    for (std::string_view name : names) {
      by_first[static_cast<unsigned char>(name.front())] |= 1u << name.size();
      by_last[static_cast<unsigned char>(name.back())] |= 1u << name.size();
    }
  }
  constexpr Shapes() {
    add(kKeywords);
    add(kWrapperNames);
    add(kLibraryFunctions);
  }
  bool maybe(std::string_view name) const {
    if (name.empty() || name.size() >= 32) return false;
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return first < 128 && last < 128 && ((by_first[first] & by_last[last]) >> name.size() & 1) != 0;
  }
};
constexpr Shapes kShapes;

}  // namespace

CNameKind c_name_kind(std::string_view name) {
  if (!kShapes.maybe(name)) return CNameKind::none;
  if (among(kKeywords, name)) return CNameKind::keyword;
  if (among(kWrapperNames, name)) return CNameKind::wrapper_name;
  if (among(kLibraryFunctions, name)) return CNameKind::library_function;
  return CNameKind::none;
}
