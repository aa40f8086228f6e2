// The words and symbols of the language as the files around the translator
// need them (the playground's module, the editors' syntax files), read off the
// token rows and the grammar, so that each of those files is written by
// gen_tokens and none is kept by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scanner/token_rules.h"

namespace words {

struct LanguageWords {
  std::vector<std::string> fixed;        // every token of one fixed spelling, in row order
  std::vector<std::string> keywords;     // reserved words, in row order
  std::vector<std::string> control;      // the keywords found only in statements' rules
  std::vector<std::string> comparisons;  // the operators of loop conditions
  std::vector<std::string> arithmetic;   // the operators of expressions
  std::vector<std::string> punctuation;  // the other fixed tokens
  std::vector<std::string> relations;    // what a loop condition compares with, in rule order
  std::string assignment;                // the token between a name and its value
  std::string function_keyword;          // the keyword before a defined function's name
  std::string call_opener;               // the token after a called function's name
  // The tokens that open and close a part of the source, in pairs: the
  // parentheses, and the words around a body.
  std::vector<std::pair<std::string, std::string>> brackets;
  Pattern layout, identifier, number;  // the rows of the tokens that are not fixed
  ByteSet word_bytes;                  // every byte an identifier may hold
  // The first bytes of every token: a byte outside them is an other byte.
  ByteSet token_starts;
  // The proper prefixes of fixed tokens that the scanner reads as no token,
  // each with the rests of the tokens it begins: "!" and {"="}.
  std::vector<std::pair<std::string, std::vector<std::string>>> lone_prefixes;
};

// Reads the rows; on a grammar of another shape than the readings expect
// (no function_def that names its function after a keyword, say) it writes
// why to standard error and returns false.
bool read_language_words(LanguageWords& words);

// The fixed tokens of `group`, in row order.
std::vector<std::string> spellings(TokenGroup group);

// The spelling of a terminal of the grammar that is a fixed token; empty for
// any other.
std::string spelling_of_terminal(int symbol);

}  // namespace words
