#include "lsp/analysis.h"

#include <algorithm>

#include "translate/c_names.h"

namespace lsp {

namespace {

enum class Phase { none, header, parameters, after_parameters, variables, body, output };

struct Walk {
  Analysis& a;
  int current = -1;
  Phase phase = Phase::none;
  int loop_depth = 0;
  size_t statement_start = 0;
  std::vector<size_t> listed;  // the names of the list being read
  // An assignment's target is looked up once its value has been read, as
  // the assignment is reduced after its expression.
  std::optional<size_t> target;
  size_t stop;  // the token the parse stopped at: nothing from it on is translated

  const vostrel::SourceToken& token(size_t i) const { return a.tokens[i]; }
  int code(size_t i) const { return i < a.tokens.size() ? a.tokens[i].code : 0; }

  // A name C treats as its own gives a program C rejects or misreads.
  void check_c_name(size_t i) {
    const std::string name = quoted(token(i).text);
    switch (c_name_kind(token(i).text)) {
      case CNameKind::none:
        return;
      case CNameKind::keyword:
        return report("c-keyword", name + " is a C keyword", "C will reject the program",
                      token(i).span, -1);
      case CNameKind::wrapper_name:
        return report("c-wrapper-name", name + " is a name the generated main uses",
                      "C will reject the program or call the wrong function", token(i).span, -1);
      case CNameKind::library_function:
        return report("c-library-function", name + " is a C library function",
                      "C will reject the definition or call the library's", token(i).span, -1);
    }
  }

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

  // A repair reported at a name: "COMMENT: 'name'", as the located report words it.
  void problem(size_t i, const char* kind, const char* comment, const std::string& note,
               int symbol) {
    report(kind, std::string(comment) + ": " + quoted(token(i).text), note, token(i).span, symbol);
  }

  void report(const char* kind, const std::string& message, const std::string& note,
              const SourceSpan& where, int symbol) {
    if (where.offset >= token(stop).span.offset && stop < a.tokens.size() - 1) return;
    a.problems.push_back({Severity::warning, kind, message, note, where, symbol});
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
    if (found >= 0)
      report("function-redeclared",
             "Cannot declare function, function name already used. " + quoted(token(i + 1).text),
             "the rest of this definition is merged into " + quoted(token(i + 1).text) +
                 ", the function defined before it",
             token(i + 1).span, found);
    else
      check_c_name(i + 1);
    phase = Phase::header;
    loop_depth = 0;
  }

  // Lists are reduced from their last name back to the first, so a name
  // declared twice is reported at its first place.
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
    if (find_name(token(i).text) >= 0)
      report("parameter-declared-twice",
             "parameter " + quoted(token(i).text) + " declared twice in " + function_name(),
             "C will reject the second declaration", token(i).span, -1);
    const int s = add(SymbolKind::parameter, i, current);
    a.symbols[current].parameters.push_back(s);
    check_c_name(i);
  }

  void declare_variable(size_t i) {
    const int existing = find_name(token(i).text);
    if (existing >= 0 && a.symbols[existing].kind == SymbolKind::parameter) {
      mark(i, existing, Use::declaration);
      problem(i, "variable-is-parameter", "Var already defined in parameter",
              "variable not declared: " + quoted(token(i).text) + " is a parameter of " +
                  function_name(),
              existing);
      return;
    }
    if (existing >= 0) {
      report("variable-declared-twice",
             "variable " + quoted(token(i).text) + " declared twice in " + function_name(),
             "C will reject the second declaration", token(i).span, -1);
      mark(i, existing, Use::declaration);
      return check_c_name(i);
    }
    const int s = add(SymbolKind::variable, i, current);
    a.symbols[current].variables.push_back(s);
    check_c_name(i);
  }

  void call(size_t i) {
    const int arity = arguments_of_call(i + 1);
    int f = find_function(token(i).text, arity);
    if (f < 0) {
      f = find_function(token(i).text, -1);
      problem(i, "undeclared-function", "Undeclared function in function call",
              "call replaced by 0", f);
    }
    if (f >= 0) mark(i, f, Use::call);
  }

  // A name read or written in a statement; unknown, it is declared here.
  void name_in_statement(size_t i) {
    const bool argument = code(i - 1) == ',' || (code(i - 1) == '(' && code(i - 2) == ID);
    const bool assigned = code(i + 1) == '=' && (code(i - 1) == ';' || code(i - 1) == KW_BEGIN);
    if (assigned) return void(target = i);
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, Use::read);
    declare_by_use(
        i, argument ? "undeclared-in-call" : "undeclared-in-expression",
        argument ? "Undeclared ID used in function call" : "Undeclared ID used in expression");
  }

  void declare_by_use(size_t i, const char* kind, const char* comment) {
    const int s = add(SymbolKind::first_use, i, current);
    a.use_of[i] = Use::read;
    a.symbols[current].variables.push_back(s);
    problem(i, kind, comment,
            quoted(token(i).text) + " declared as a variable of " + function_name(), s);
    check_c_name(i);
  }

  // "name == value" leaves an unknown name undeclared.
  void assign_target() {
    const size_t i = *target;
    target.reset();
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, Use::write);
    if (code(i + 2) == '=') return;
    declare_by_use(i, "undeclared-in-assignment", "Undeclared ID used in assignment");
    a.use_of[i] = Use::write;
  }

  void output(size_t i) {
    const int found = find_name(token(i).text);
    if (found >= 0) return mark(i, found, Use::read);
    problem(i, "output-not-declared", "Output not declared", "output replaced by 0", -1);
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

  // A statement ends at its ';': one that assigns nothing is commented
  // out, and "name == value" is read as an assignment.
  void end_statement(size_t end) {
    const size_t first = statement_start;
    const int c = code(first);
    if (c == KW_WHILE || c == KW_END || first >= end) return;
    const SourceSpan span = join(token(first).span, token(end - 1).span);
    if (c == ID && code(first + 1) == '=' && code(first + 2) == '=')
      return report("invalid-assignment", "Invalid assignment: " + quoted(token(first).text),
                    "'==' read as '='", span, -1);
    if (c == ID && code(first + 1) == '=') return;
    report("isolated-expression", "Isolated expression", "expression commented out", span, -1);
  }

  void keyword_or_mark(size_t i) {
    const int c = code(i);
    // The parse stops here, but an assignment whose value is complete has
    // been reduced before the token was refused.
    if (i == stop && target && (code(i - 1) == ID || code(i - 1) == NUM || code(i - 1) == ')'))
      assign_target();
    if (phase == Phase::body && (code(i - 1) == ';' || code(i - 1) == KW_BEGIN))
      statement_start = i;
    if (phase == Phase::body && c == ';' && target) assign_target();
    if (phase == Phase::body && c == ';') end_statement(i);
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
  // A header naming no function is reported once the whole source is read.
  void resolve_header() {
    if (code(0) != KW_MAIN || code(1) != KW_FUNCTION || code(2) != '=' || code(3) != ID) return;
    const int f = find_function(token(3).text, -1);
    if (f >= 0) return mark(3, f, Use::read);
    if (a.parsed)
      a.problems.push_back({Severity::warning, "main-never-defined",
                            "main function " + quoted(token(3).text) + " is never defined",
                            "the generated main will do nothing", token(3).span, -1});
  }
};

}  // namespace

Analysis analyse(std::string_view text) {
  Analysis a;
  a.tokens = vostrel::scan_tokens(text);
  a.symbol_of.assign(a.tokens.size(), -1);
  a.use_of.assign(a.tokens.size(), Use::read);
  a.parsed = vostrel::check_syntax(a.tokens, a.syntax_error);
  Walk walk{a, -1, Phase::none, 0,
            0, {}, {},          a.parsed ? a.tokens.size() - 1 : a.syntax_error.token};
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
