#include "translate/c_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// C17's keywords, those C23 adds and `asm`, which gcc and clang reserve in
// their GNU modes (gnu17, the K&R main's, is their default), but for `do`
// and `while`, which the source language keeps for itself.
// tests/c_keywords_test.sh checks the list against both compilers.
constexpr std::string_view kKeywords[] = {"_Alignas",
                                          "_Alignof",
                                          "_Atomic",
                                          "_BitInt",
                                          "_Bool",
                                          "_Complex",
                                          "_Decimal128",
                                          "_Decimal32",
                                          "_Decimal64",
                                          "_Generic",
                                          "_Imaginary",
                                          "_Noreturn",
                                          "_Static_assert",
                                          "_Thread_local",
                                          "alignas",
                                          "alignof",
                                          "asm",
                                          "auto",
                                          "bool",
                                          "break",
                                          "case",
                                          "char",
                                          "const",
                                          "constexpr",
                                          "continue",
                                          "default",
                                          "double",
                                          "else",
                                          "enum",
                                          "extern",
                                          "false",
                                          "float",
                                          "for",
                                          "goto",
                                          "if",
                                          "inline",
                                          "int",
                                          "long",
                                          "nullptr",
                                          "register",
                                          "restrict",
                                          "return",
                                          "short",
                                          "signed",
                                          "sizeof",
                                          "static",
                                          "static_assert",
                                          "struct",
                                          "switch",
                                          "thread_local",
                                          "true",
                                          "typedef",
                                          "typeof",
                                          "typeof_unqual",
                                          "union",
                                          "unsigned",
                                          "void",
                                          "volatile"};

// The wrapper `main` declares argc and argv and calls atoi and printf.
constexpr std::string_view kWrapperNames[] = {"argc", "argv", "atoi", "main", "printf"};

// What the C program's headers and the C compiler claim, by name.
struct LibraryName {
  std::string_view name;
  CNameKind kind;
};
constexpr LibraryName kLibraryNames[] = {
#include "translate/c_library_names.inc"
};

// Each table is sorted, which the compiler checks, so a name is found in a
// few comparisons: every declaration of the source asks.
template <size_t N>
constexpr bool sorted(const std::string_view (&names)[N]) {
  return std::is_sorted(std::begin(names), std::end(names));
}
constexpr bool by_name(const LibraryName& a, const LibraryName& b) {
  return a.name < b.name;
}
static_assert(sorted(kKeywords) && sorted(kWrapperNames));
static_assert(std::is_sorted(std::begin(kLibraryNames), std::end(kLibraryNames), by_name));

template <size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
  return std::binary_search(std::begin(names), std::end(names), name);
}

// For each first byte and for each last byte, the lengths of the names of
// all the tables that start or end with it, one bit each: most names of a
// source are no C name, and this turns them away before any search.
struct Shapes {
  uint32_t by_first[128] = {};
  uint32_t by_last[128] = {};

  constexpr void add(std::string_view name) {
    by_first[static_cast<unsigned char>(name.front())] |= 1u << name.size();
    by_last[static_cast<unsigned char>(name.back())] |= 1u << name.size();
  }
  constexpr Shapes() {
    for (std::string_view name : kKeywords) add(name);
    for (std::string_view name : kWrapperNames) add(name);
    for (const LibraryName& library : kLibraryNames) add(library.name);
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
  const auto* found = std::lower_bound(std::begin(kLibraryNames), std::end(kLibraryNames),
                                       LibraryName{name, CNameKind::none}, by_name);
  if (found != std::end(kLibraryNames) && found->name == name) return found->kind;
  return CNameKind::none;
}
