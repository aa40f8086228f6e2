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
  std::vector<size_t> listed;  // the names of the list being read
  // An assignment's target is looked up once its value has been read, as
  // the assignment is reduced after its expression.
  std::optional<size_t> target;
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
    current = add(SymbolKind::function, i + 1, -1);
    a.symbols[current].first_token = i;
    a.symbols[current].last_token = i + 1;
    phase = Phase::header;
    loop_depth = 0;
  }

  // Lists are reduced from their last name back to the first, so a name
  // declared twice is declared at its first place, as the translator does.
  void declare_listed(void (Walk::*declare)(size_t)) {
    const size_t parameters = a.symbols[current].parameters.size();
    const size_t variables = a.symbols[current].variables.size();
    for (size_t k = listed.size(); k-- > 0;) (this->*declare)(listed[k]);
    listed.clear();
    // Kept in source order for the outline, hover and completion; declaring
    // adds symbols, so the function is found again.
    Symbol& f = a.symbols[current];
    std::reverse(f.parameters.begin() + static_cast<ptrdiff_t>(parameters), f.parameters.end());
    std::reverse(f.variables.begin() + static_cast<ptrdiff_t>(variables), f.variables.end());
  }

  void declare_parameter(size_t i) {
    const int s = add(SymbolKind::parameter, i, current);
    a.symbols[current].parameters.push_back(s);
  }

  void declare_variable(size_t i) {
    const int existing = find_name(token(i).text);
    // A variable named like a parameter, or twice, is that one name.
    if (existing >= 0) return mark(i, existing, Use::declaration);
    const int s = add(SymbolKind::variable, i, current);
    a.symbols[current].variables.push_back(s);
  }

  void call(size_t i) {
    const int arity = arguments_of_call(i + 1);
    int f = find_function(token(i).text, arity);
    if (f < 0) f = find_function(token(i).text, -1);
    if (f >= 0) mark(i, f, Use::call);
  }

  // A name read or written in a statement; unknown, it is declared here.
  void name_in_statement(size_t i) {
    const bool assigned = code(i + 1) == '=' && (code(i - 1) == ';' || code(i - 1) == KW_BEGIN);
    if (assigned) return void(target = i);
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, Use::read);
    declare_by_use(i);
  }

  void declare_by_use(size_t i) {
    const int s = add(SymbolKind::first_use, i, current);
    a.use_of[i] = Use::read;
    a.symbols[current].variables.push_back(s);
  }

  // "name == value" leaves an unknown name undeclared.
  void assign_target() {
    const size_t i = *target;
    target.reset();
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, Use::write);
    if (code(i + 2) == '=') return;
    declare_by_use(i);
    a.use_of[i] = Use::write;
  }

  void output(size_t i) {
    const int found = find_name(token(i).text);
    if (found >= 0) mark(i, found, Use::read);
  }

  void name(size_t i) {
    switch (phase) {
      case Phase::parameters:
      case Phase::variables:
        return listed.push_back(i);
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
    // The parse stops here, but an assignment whose value is complete has
    // been reduced before the token was refused.
    if (i == stop && target && (code(i - 1) == ID || code(i - 1) == NUM || code(i - 1) == ')'))
      assign_target();
    if (phase == Phase::body && c == ';' && target) assign_target();
    if (c == KW_FUNCTION && code(i + 1) == ID) return start_function(i);
    if (current >= 0) a.symbols[current].last_token = i;
    if (c == ID) return name(i);
    if (c == KW_INPUT && phase == Phase::header) phase = Phase::parameters;
    if (c == ')' && phase == Phase::parameters) {
      declare_listed(&Walk::declare_parameter);
      phase = Phase::after_parameters;
    }
    if (c == KW_VAR && phase == Phase::after_parameters) phase = Phase::variables;
    if (c == ';' && phase == Phase::variables) {
      declare_listed(&Walk::declare_variable);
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
  Walk walk{a, -1, Phase::none, 0, {}, {}, a.parsed ? a.tokens.size() - 1 : a.syntax_error.token};
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) walk.keyword_or_mark(i);
  walk.resolve_header();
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
