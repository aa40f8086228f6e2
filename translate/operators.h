// The language's operators as the translation knows them: the arithmetic
// operators and the relations a loop's condition tests. Each has its C text
// here, and a switch over these enumerations has no default: a new operator
// fails the build at every place that must say what it means (its C text,
// its C precedence, what --run computes) until that place handles it.
// parser/syntax_tree.h ties each to its terminal row and checks that every
// operator row has one.
#pragma once

#include <cstdint>
#include <string_view>

enum class Operator : uint8_t { plus, minus, times };

// ORDER: as the relop rules' actions name them.
enum class Relation : uint8_t { greater_or_equal, less_or_equal, not_equal, greater, less, equal };

// The operator as the C text writes it, with its blanks.
constexpr std::string_view c_text(Operator op) {
  switch (op) {
    case Operator::plus:
      return " + ";
    case Operator::minus:
      return " - ";
    case Operator::times:
      return " * ";
  }
  return {};
}

constexpr std::string_view c_text(Relation relation) {
  switch (relation) {
    case Relation::greater_or_equal:
      return " >= ";
    case Relation::less_or_equal:
      return " <= ";
    case Relation::not_equal:
      return " != ";
    case Relation::greater:
      return " > ";
    case Relation::less:
      return " < ";
    case Relation::equal:
      return " == ";
  }
  return {};
}

// How tightly C binds the operator in the C text (higher binds tighter);
// every level is left-associative in C, as in the source. The source puts
// all three on one level, so the C program can group a chain otherwise than
// the parse did: `a + b * c` is (a + b) * c to the parse and a + (b * c) to
// C, and what runs is C's reading.
constexpr int c_precedence(Operator op) {
  switch (op) {
    case Operator::plus:
    case Operator::minus:
      return 1;
    case Operator::times:
      return 2;
  }
  return 0;
}
