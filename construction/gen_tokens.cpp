// Build step: writes the words and symbols of the language, read off the
// token rows and the grammar, as an ES module into the file named by the
// first argument. The playground's highlighter and the browser test's
// program generator read them there, so a token added to the rows reaches
// both without a copy to keep in step.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "parser/grammar.h"
#include "scanner/token_rules.h"

namespace {

bool is_fixed(const TokenRule& row) {
  return row.action == RuleAction::return_token;
}

const TokenRule* row_of_code(int code) {
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row) && row.token == code) return &row;
  return nullptr;
}

// The spellings of the fixed tokens of `group`, in row order; every fixed
// token for no group.
std::vector<std::string_view> spellings(const TokenGroup* group) {
  std::vector<std::string_view> found;
  for (const TokenRule& row : kTokenRules)
    if (is_fixed(row) && (group == nullptr || row.group == *group)) found.emplace_back(row.shown);
  return found;
}

std::vector<std::string_view> spellings(TokenGroup group) {
  return spellings(&group);
}

// The tokens a loop condition compares with: the right sides of relop's
// rules, in rule order.
std::vector<std::string_view> relations() {
  std::vector<std::string_view> found;
  for (const grammar::RuleRow& rule : grammar::kRules) {
    if (rule.lhs != grammar::relop || grammar::rhs_length(rule) != 1) continue;
    if (const TokenRule* row = row_of_code(grammar::kTerminals[rule.rhs[0]].code))
      found.emplace_back(row->shown);
  }
  return found;
}

// A JavaScript string literal; the spellings are printable ASCII.
void write_list(std::FILE* out, const char* name, const std::vector<std::string_view>& items,
                const char* comment) {
  std::fprintf(out, "  // %s\n  %s: [", comment, name);
  for (size_t k = 0; k < items.size(); ++k) {
    std::fprintf(out, k ? ", \"" : "\"");
    for (char c : items[k]) std::fprintf(out, c == '"' || c == '\\' ? "\\%c" : "%c", c);
    std::fprintf(out, "\"");
  }
  std::fprintf(out, "],\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_tokens FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// The words and symbols of the vostrel language, written by gen_tokens from\n"
               "// the token rows and the grammar when vostrel is built.\n"
               "export default {\n");
  write_list(out, "fixed", spellings(nullptr), "every token of one fixed spelling, in row order");
  write_list(out, "keywords", spellings(TokenGroup::keyword), "reserved words, lower case only");
  write_list(out, "comparisons", spellings(TokenGroup::comparison),
             "the operators of loop conditions");
  write_list(out, "arithmetic", spellings(TokenGroup::arithmetic), "the operators of expressions");
  write_list(out, "punctuation", spellings(TokenGroup::punctuation),
             "the other characters of the grammar");
  write_list(out, "relations", relations(), "what a loop condition compares with");
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
