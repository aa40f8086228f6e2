// What the server knows of one document for navigation: its tokens, the
// functions and the names they declare, and which declaration every name
// token refers to. It is read off the token stream, not the parse, so a
// document that breaks the grammar still gets its navigation up to and past
// the break. What is wrong with the document is the translator's to say.
//
// A name resolves as the translator resolves it: a call to the first
// function defined so far (the current one included) with that name, any
// other name to the current function's parameters, then its variables; an
// unknown name is declared by its first use, which later uses then find.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/source_tokens.h"

namespace lsp {

enum class SymbolKind { function, parameter, variable, first_use };

struct Symbol {
  SymbolKind kind;
  std::string_view name;
  size_t declaration;  // the token that declares it
  int owner = -1;      // the function of a parameter or variable
  // Of a function: its names, and the tokens of "function" and its "end"
  // (the last token read when it has none).
  std::vector<int> parameters;
  std::vector<int> variables;
  size_t first_token = 0;
  size_t last_token = 0;
  std::optional<size_t> variables_end;  // the ';' that ends the variable list
};

enum class Use { declaration, read, write, call };

struct Analysis {
  std::vector<vostrel::SourceToken> tokens;
  std::vector<Symbol> symbols;
  std::vector<int> symbol_of;  // per token; -1 for none
  std::vector<Use> use_of;     // per token that has a symbol
  bool parsed = false;
  vostrel::SyntaxError syntax_error;  // when not parsed

  // The token under `offset` (a name just left of the cursor counts), or -1.
  int token_at(int64_t offset) const;
  // The function whose text holds `offset`, or -1.
  int function_at(int64_t offset) const;
  // The tokens that stand for `symbol`, its declaration included.
  std::vector<size_t> occurrences(int symbol) const;
  // Tokens before `offset`.
  size_t tokens_before(int64_t offset) const;
};

// `text` must outlive the analysis: the tokens point into it.
Analysis analyse(std::string_view text);

// "function f ( input a, b )".
std::string signature_of(const Analysis& analysis, int function);

}  // namespace lsp
