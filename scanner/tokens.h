// Token codes and token values: the contract between the scanner, the parse
// engine and the rule actions. The operator and punctuation characters of the
// token rows (token_rules.h) come back as their own codes; any other byte
// comes back as its value read as a signed 8-bit number, and every code of 0
// or less means end of input.
#pragma once

#include <cstdint>

struct TextRecord;

enum TokenCode : int {
  KW_BEGIN = 258,
  KW_END = 259,
  KW_INPUT = 260,
  KW_OUTPUT = 261,
  KW_WHILE = 262,
  KW_DO = 263,
  KW_FUNCTION = 264,
  KW_MAIN = 265,
  KW_VAR = 266,
  GE_OP = 267,
  LE_OP = 268,
  GT_OP = 269,
  LT_OP = 270,
  NE_OP = 271,
  NUM = 272,
  ID = 273,
};

// One machine word in Scanner::value and on the parser's value stack: an int
// for NUM, the identifier's text in the IdentifierTable for ID, and a text
// record for every nonterminal that carries C text.
union SemanticValue {
  int32_t num;
  const char* id;
  TextRecord* text;
};
