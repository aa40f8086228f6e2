// What the server knows of one document for navigation: its tokens, the
// functions and the names they declare, and which declaration every name
// token refers to.
//
// The names come from the translation's syntax tree: each name the parse
// read is what the rule actions resolved it to (the function a call calls, the
// parameter or variable a name reads, the use that declared a name), so the
// server answers as the translator translates: a function defined twice is
// one function, a parameter named twice one name, an item a full list
// dropped names nothing, and a call of another arity (which the translator
// makes 0) still finds the function of its name.
//
// Where a parse error or a translation limit stops the parse, the tree ends;
// the text after the stop is read by a walk over its tokens, from the start
// of the definition the parse stopped in, so a broken document still
// navigates past its break. The walk resolves as the translator would: a
// call to the function defined so far with that name, any other name to the
// current function's parameters, then its variables, an unknown name
// declared by its first use. What is wrong with the document is the
// translator's to say.
//
// Where each name stands (a call's name, a function's name in a head or the
// header) and each call with its parentheses come from the tree in the same
// way, so that a rename, signature help and the semantic tokens answer from
// the rule that took a token; only after the stop are a name's neighbouring
// tokens looked at.
//
// Names are found through tables, so the analysis takes time in proportion
// to the tokens, however many names a function has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/position.h"
#include "scanner/token_rules.h"

namespace syntax {
class SyntaxTree;
}

namespace lsp {

enum class SymbolKind { function, parameter, variable, first_use };

struct Symbol {
  SymbolKind kind;
  std::string_view name;
  size_t declaration;  // the token that declares it: a function's first definition's name
  int owner = -1;      // the function of a parameter or variable
  // Of a function: its parameters and variables, from every definition that
  // fills it, in source order (a parameter named twice is listed twice).
  std::vector<int> parameters;
  std::vector<int> variables;
};

// One "function NAME ( input ... ) ... end" of the text.
struct Definition {
  int function;  // the function its name stands for
  // The function its names and statements fill: its own, or when its name
  // is taken, the function defined before it.
  int fills;
  size_t first_token;                   // "function"
  size_t last_token;                    // its "end", or the last token read when it has none
  std::optional<size_t> variables_end;  // the ';' that ends its variable list
  std::vector<int> names;               // the parameters and variables declared in its text
};

enum class Use : uint8_t { declaration, read, write, call };

// Where a name token stands, whatever it names: a call's name, a function's
// name in its definition's head or in the main header, or anything else (a
// list's item, a name read or assigned, the output's name). In the parsed
// part it is the rule that took the token, as the tree has it; after the
// stop, and for a name the parse shifted but no rule took before it stopped,
// it is read off the neighbouring tokens.
enum class Place : uint8_t { other, call, definition, header };

// A call the parse read, by its tokens: its name, its '(' and its ')'; a
// call the parse stopped inside ends at the stop.
struct CallTokens {
  size_t name;
  size_t open;
  size_t close;
};

// The call whose parentheses hold a place, and how many ',' stand between
// its '(' and the place: the argument being written.
struct CallAround {
  size_t name;
  int argument;
};

// A token as the analysis keeps it, a third of the scanner's record: no
// token spans lines, and its text is found from its offset.
struct Token {
  int64_t offset;
  uint32_t length;
  uint32_t line;
  uint32_t column;
  int16_t code;  // the token code yylex would return; 0 for the end of input
  TokenGroup group;

  SourceSpan span() const {
    return {offset, offset + length, line, column, line, column + static_cast<int64_t>(length)};
  }
};

struct Analysis {
  std::string_view text;  // what the tokens' offsets count: the document's, or read_text
  std::vector<Token> tokens;
  std::vector<Symbol> symbols;
  std::vector<Definition> definitions;  // in source order
  std::vector<int> symbol_of;           // per token; -1 for none
  std::vector<Use> use_of;              // per token that has a symbol
  std::vector<Place> place_of;          // per token; `other` for any but a name
  std::vector<CallTokens> calls;        // the calls of the parsed part, in source order
  bool parsed = false;                  // the tree covers every token
  size_t stopped = 0;                   // the token the parse stopped at, when not parsed
  // The text the tokens point into when it is not the document's own: a CR
  // before an LF is dropped, as the translator reads a source. Offsets in the
  // tokens count the bytes of this text.
  std::unique_ptr<const std::string> read_text;
  std::vector<int64_t> dropped;  // the document offsets of the CRs dropped

  std::string_view text_of(size_t token) const {
    return text.substr(static_cast<size_t>(tokens[token].offset), tokens[token].length);
  }
  SourceSpan span(size_t token) const { return tokens[token].span(); }
  // The analysis's offset of a document offset.
  int64_t offset_in_text(int64_t document_offset) const;
  // The token under `offset` (a name just left of the cursor counts), or -1.
  int token_at(int64_t offset) const;
  // The token that starts at a line and column, or -1.
  int token_starting(int64_t line, int64_t column) const;
  // The definition whose text holds `offset`, or -1.
  int definition_at(int64_t offset) const;
  // The definition that holds token `token`, or -1.
  int definition_of_token(size_t token) const;
  // The tokens that stand for `symbol`, its declaration included.
  std::vector<size_t> occurrences(int symbol) const;
  // Tokens before `offset`.
  size_t tokens_before(int64_t offset) const;
  bool is_call(size_t token) const { return place_of[token] == Place::call; }
  // The name of a definition, or of the main header.
  bool names_function(size_t token) const {
    return place_of[token] == Place::definition || place_of[token] == Place::header;
  }
  // The call whose parentheses hold the place after the first `before`
  // tokens, if any: the tree's calls in the parsed part, a walk back over
  // the tokens after the stop.
  std::optional<CallAround> call_around(size_t before) const;
};

// `text` must outlive the analysis: the tokens point into it (or into a copy
// of it, when it holds a CR LF). `tree` is the translation's of the same
// text; without one, the walk reads it all.
Analysis analyse(std::string_view text, const syntax::SyntaxTree* tree);

// "function f ( input a, b )".
std::string signature_of(const Analysis& analysis, int function);

}  // namespace lsp
