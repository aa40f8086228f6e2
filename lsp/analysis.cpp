#include "lsp/analysis.h"

#include <algorithm>

namespace lsp {

namespace {

enum class Phase { none, header, parameters, after_parameters, variables, body, output };

struct Walk {
  Analysis& a;
  int current = -1;
  Phase phase = Phase::none;
  int loop_depth = 0;
  size_t stop;  // the token the parse stopped at: nothing from it on is translated

  const vostrel::SourceToken& token(size_t i) const { return a.tokens[i]; }
  int code(size_t i) const { return i < a.tokens.size() ? a.tokens[i].code : 0; }

  int add(SymbolKind kind, size_t declaration, int owner) {
    a.symbols.push_back({kind, token(declaration).text, declaration, owner, {}, {}, 0, 0, {}});
    const int symbol = static_cast<int>(a.symbols.size()) - 1;
    mark(declaration, symbol, Use::declaration);
    return symbol;
  }

  void mark(size_t i, int symbol, Use use) {
    a.symbol_of[i] = symbol;
    a.use_of[i] = use;
  }

  void problem(size_t i, const char* code, const std::string& note, int symbol) {
    if (i >= stop) return;
    const std::string message = std::string(code) + ": " + quoted(token(i).text);
    a.problems.push_back({Severity::warning, code, message, note, token(i).span, symbol});
  }

  std::string function_name() const { return quoted(a.symbols[current].name); }

  // A parameter first, then a variable, as lookup_name searches.
  int find_name(std::string_view name) const {
    if (current < 0) return -1;
    for (int s : a.symbols[current].parameters)
      if (a.symbols[s].name == name) return s;
    for (int s : a.symbols[current].variables)
      if (a.symbols[s].name == name) return s;
    return -1;
  }

  int arguments_of_call(size_t open) const {
    int count = 0;
    for (size_t i = open + 1; i < a.tokens.size() && code(i) != ')'; ++i)
      if (code(i) == ID || code(i) == NUM)
        ++count;
      else if (code(i) != ',')
        break;
    return count;
  }

  // The first function defined so far with this name; with `arity` given,
  // the first that also takes that many parameters.
  int find_function(std::string_view name, int arity) const {
    for (int s = 0; s < static_cast<int>(a.symbols.size()); ++s) {
      const Symbol& f = a.symbols[s];
      if (f.kind != SymbolKind::function || f.name != name) continue;
      if (arity < 0 || static_cast<int>(f.parameters.size()) == arity) return s;
    }
    return -1;
  }

  void start_function(size_t i) {
    const int found = find_function(token(i + 1).text, -1);
    current = add(SymbolKind::function, i + 1, -1);
    a.symbols[current].first_token = i;
    a.symbols[current].last_token = i + 1;
    if (found >= 0 && i + 1 < stop)
      a.problems.push_back(
          {Severity::warning, "Cannot declare function, function name already used.",
           "Cannot declare function, function name already used. " + quoted(token(i + 1).text), "",
           token(i + 1).span, found});
    phase = Phase::header;
    loop_depth = 0;
  }

  void declare_parameter(size_t i) {
    const int s = add(SymbolKind::parameter, i, current);
    a.symbols[current].parameters.push_back(s);
  }

  void declare_variable(size_t i) {
    const int existing = find_name(token(i).text);
    if (existing >= 0 && a.symbols[existing].kind == SymbolKind::parameter) {
      mark(i, existing, Use::declaration);
      problem(i, "Var already defined in parameter", "the variable is not declared", existing);
      return;
    }
    const int s = add(SymbolKind::variable, i, current);
    a.symbols[current].variables.push_back(s);
  }

  void call(size_t i) {
    const int arity = arguments_of_call(i + 1);
    int f = find_function(token(i).text, arity);
    if (f < 0) {
      f = find_function(token(i).text, -1);
      problem(i, "Undeclared function in function call", "call replaced by 0", f);
    }
    if (f >= 0) mark(i, f, Use::call);
  }

  // A name read or written in a statement; unknown, it is declared here.
  void name_in_statement(size_t i) {
    const bool argument = code(i - 1) == ',' || (code(i - 1) == '(' && code(i - 2) == ID);
    const bool assigned = code(i + 1) == '=' && (code(i - 1) == ';' || code(i - 1) == KW_BEGIN);
    const Use use = assigned ? Use::write : Use::read;
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, use);
    const char* message = argument   ? "Undeclared ID used in function call"
                          : assigned ? "Undeclared ID used in assignment"
                                     : "Undeclared ID used in expression";
    const int s = add(SymbolKind::first_use, i, current);
    a.use_of[i] = use;
    a.symbols[current].variables.push_back(s);
    problem(i, message, quoted(token(i).text) + " declared as a variable of " + function_name(), s);
  }

  void output(size_t i) {
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, Use::read);
    problem(i, "Output not declared", "output replaced by 0", -1);
  }

  void name(size_t i) {
    switch (phase) {
      case Phase::parameters:
        return declare_parameter(i);
      case Phase::variables:
        return declare_variable(i);
      case Phase::body:
        if (code(i + 1) == '(') return call(i);
        return name_in_statement(i);
      case Phase::output:
        return output(i);
      default:
        return;
    }
  }

  void keyword_or_mark(size_t i) {
    const int c = code(i);
    if (c == KW_FUNCTION && code(i + 1) == ID) return start_function(i);
    if (current >= 0) a.symbols[current].last_token = i;
    if (c == ID) return name(i);
    if (c == KW_INPUT && phase == Phase::header) phase = Phase::parameters;
    if (c == ')' && phase == Phase::parameters) phase = Phase::after_parameters;
    if (c == KW_VAR && phase == Phase::after_parameters) phase = Phase::variables;
    if (c == ';' && phase == Phase::variables) {
      a.symbols[current].variables_end = i;
      phase = Phase::body;
    }
    if (c == KW_OUTPUT && phase == Phase::body && loop_depth == 0) phase = Phase::output;
    if (c == KW_BEGIN && phase == Phase::body) ++loop_depth;
    if (c == KW_END && phase == Phase::body && loop_depth > 0) --loop_depth;
    if (c == KW_END && phase == Phase::output) phase = Phase::none;
  }

  // The header's name refers to a function defined anywhere in the source.
  void resolve_header() {
    if (code(0) != KW_MAIN || code(1) != KW_FUNCTION || code(2) != '=' || code(3) != ID) return;
    const int f = find_function(token(3).text, -1);
    if (f >= 0) mark(3, f, Use::read);
  }
};

}  // namespace

Analysis analyse(std::string_view text) {
  Analysis a;
  a.tokens = vostrel::scan_tokens(text);
  a.symbol_of.assign(a.tokens.size(), -1);
  a.use_of.assign(a.tokens.size(), Use::read);
  a.parsed = vostrel::check_syntax(a.tokens, a.syntax_error);
  Walk walk{a, -1, Phase::none, 0, a.parsed ? a.tokens.size() : a.syntax_error.token};
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) walk.keyword_or_mark(i);
  walk.resolve_header();
  if (!a.parsed)
    a.problems.push_back(
        {Severity::error, "parse error", a.syntax_error.message, "", a.syntax_error.where, -1});
  return a;
}

int Analysis::token_at(int64_t offset) const {
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const SourceSpan& s = tokens[i].span;
    if (s.offset <= offset && offset < s.end_offset) return static_cast<int>(i);
    if (offset == s.end_offset && (tokens[i].code == ID || tokens[i].code == NUM))
      if (i + 1 >= tokens.size() || tokens[i + 1].span.offset != offset) return static_cast<int>(i);
    if (s.offset > offset) break;
  }
  return -1;
}

int Analysis::function_at(int64_t offset) const {
  int found = -1;
  for (int s = 0; s < static_cast<int>(symbols.size()); ++s) {
    const Symbol& f = symbols[s];
    if (f.kind != SymbolKind::function) continue;
    if (tokens[f.first_token].span.offset <= offset) found = s;
  }
  return found;
}

std::vector<size_t> Analysis::occurrences(int symbol) const {
  std::vector<size_t> found;
  for (size_t i = 0; i < symbol_of.size(); ++i)
    if (symbol_of[i] == symbol) found.push_back(i);
  return found;
}

size_t Analysis::tokens_before(int64_t offset) const {
  size_t count = 0;
  while (count + 1 < tokens.size() && tokens[count].span.end_offset <= offset) ++count;
  return count;
}

std::string signature_of(const Analysis& analysis, int function) {
  const Symbol& f = analysis.symbols[function];
  std::string text = "function " + std::string(f.name) + " ( input";
  for (size_t k = 0; k < f.parameters.size(); ++k)
    text += (k == 0 ? " " : ", ") + std::string(analysis.symbols[f.parameters[k]].name);
  return text + " )";
}

}  // namespace lsp
