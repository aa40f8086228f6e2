// The language's operators as the translation knows them: the arithmetic
// operators and the relations a loop's condition tests. Each has its C text
// here, and a switch over these enumerations has no default: a new operator
// fails the build at every place that must say what it means (its C text,
// its C precedence, what --run computes) until that place handles it.
// An operator is known by its spelling: the token code of its terminal row
// is the character its C text writes, and the grammar checks that every
// operator row has one Operator and every Operator its row.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class Operator : uint8_t { plus, minus, times };
// Every Operator, for the lookups by spelling below.
inline constexpr Operator kOperators[] = {Operator::plus, Operator::minus, Operator::times};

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

// The operator whose C text writes the token code `code` ('+' for plus), if
// any.
constexpr std::optional<Operator> operator_of_code(int code) {
  for (Operator op : kOperators)
    if (c_text(op).size() == 3 && c_text(op)[1] == code) return op;
  return std::nullopt;
}
