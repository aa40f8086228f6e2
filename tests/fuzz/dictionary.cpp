// Writes the fuzzer's dictionary (AFL++'s -x file): the spelling of every
// fixed token, read off the token rows, and a few texts near the language
// that mutations rarely build byte by byte: a doubled '=', a '!' without its
// '=', the heads of the program's constructs, numbers that wrap, and bytes
// that end the source or the line.
//
//   vostrel_fuzz_dictionary FILE
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/support.h"

namespace {

const char* group_name(TokenGroup group) {
  switch (group) {
    case TokenGroup::keyword:
      return "keyword";
    case TokenGroup::comparison:
      return "comparison";
    case TokenGroup::arithmetic:
      return "arithmetic";
    case TokenGroup::punctuation:
      return "punctuation";
    default:
      return "token";
  }
}

// One entry: name="value", with every byte outside printable ASCII, and the
// quote and backslash, written as \xNN.
void entry(std::FILE* out, const std::string& name, std::string_view value) {
  std::fprintf(out, "%s=\"", name.c_str());
  for (unsigned char c : value) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\')
      std::fputc(c, out);
    else
      std::fprintf(out, "\\x%02x", c);
  }
  std::fprintf(out, "\"\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vostrel_fuzz_dictionary FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "# The words and operators of vostrel's source language, for AFL++ (-x).\n");
  std::fprintf(out, "# Written by vostrel_fuzz_dictionary from the token rows.\n");
  int number = 0;
  for (const TokenRule& row : kTokenRules)
    if (support::is_fixed(row))
      entry(out, std::string(group_name(row.group)) + "_" + std::to_string(++number), row.shown);
  const std::pair<const char*, std::string_view> kNear[] = {
      {"doubled_assign", "=="},           {"bang", "!"},
      {"header", "main function = "},     {"function_head", "function f ( input "},
      {"body_head", ") begin var "},      {"loop_head", "while ( "},
      {"loop_body", " ) do begin "},      {"output_clause", "output "},
      {"number_wraps", "4294967297"},     {"number_min", "2147483648"},
      {"nul", std::string_view("\0", 1)}, {"high_byte", "\xe9"},
      {"carriage_return", "\r\n"},
  };
  for (auto [name, value] : kNear) entry(out, name, value);
  return std::fclose(out) == 0 ? 0 : 1;
}
