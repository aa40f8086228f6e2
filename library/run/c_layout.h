// What the C text of a statement holds, told from the syntax tree and its
// repairs instead of read from the text: its tokens in text order, the
// repair comments and the line breaks the actions put in it. The text itself
// is the actions' (translate/actions.cpp); this follows the same layout, and
// the #line directives and --run's refusals read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/syntax_tree.h"

namespace vostrel_run {

enum class PieceKind : uint8_t {
  name,     // a name C reads ("while" included)
  number,   // a number as the text writes it: "%d", a '-' against its digits
  punct,    // an operator or punctuation
  comment,  // a repair comment, or an isolated expression's
  newline,  // a line break of the text
};

struct Piece {
  PieceKind kind;
  std::string_view text;  // a name's, punctuation's or repair comment's (number: see value)
  int32_t value = 0;      // a number's
  int32_t node = -1;      // the tree node it comes from, -1 for the layout's own
  // A token the #line directives place: a name read, assigned or called, or
  // an arithmetic operator, outside any isolated expression.
  bool placed = false;
  // Hidden from C: inside the comment an isolated expression becomes. When
  // that expression holds a repair comment, C's comment ends at the first
  // "*/" and the pieces after it, then "*" and "/", are read as code.
  bool hidden = false;
};

// The pieces of a statement (a stmt node's child: simple_stmt or while_stmt)
// appended to `out`, in the order of its C text.
void statement_pieces(const syntax::SyntaxTree& tree, const syntax::Node& statement,
                      std::vector<Piece>& out);

// The source line of each line of a statement's C text, 0 where none of its
// tokens has a place: for the #line directives. Each token C reads that
// looks placeable (a name other than "while", or an operator) takes the next
// placed token's line, as a C compiler pairs what it reads with the source.
std::vector<int32_t> statement_text_lines(const syntax::SyntaxTree& tree,
                                          const syntax::Node& statement);

// The source lines that --line-directives names, per function record as the
// table holds it; 0 is no line (no directive).
struct LineMap {
  std::string file_name;
  int32_t header = 0;              // the header's main name: the wrapper
  std::vector<int32_t> functions;  // the name in each function's head
  std::vector<int32_t> outputs;    // the name in its output clause
  // Per record, per statement as the record stores them, per line of its text.
  std::vector<std::vector<std::vector<int32_t>>> statements;
};

LineMap line_map(const syntax::SyntaxTree& tree, std::string file_name);

}  // namespace vostrel_run
