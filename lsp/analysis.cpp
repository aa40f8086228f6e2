#include "lsp/analysis.h"

#include <algorithm>
#include <unordered_map>

#include "library/source_tokens.h"
#include "parser/engine.h"

namespace lsp {

namespace {

enum class Phase { none, header, parameters, after_parameters, variables, body, output };

struct Walk {
  Analysis& a;
  size_t stop;      // the token the parse stopped at: nothing from it on is translated
  int record = -1;  // the function the current definition fills
  Phase phase = Phase::none;
  int loop_depth = 0;
  std::vector<size_t> listed;  // the names of the list being read
  // An assignment's target is looked up once its value has been read, as
  // the assignment is reduced after its expression.
  std::optional<size_t> target;
  // Every function by name, and the names of the function being filled: a
  // definition whose name is taken fills the function declared last, so no
  // other function's names are ever needed again.
  std::unordered_map<std::string_view, int> functions;
  std::unordered_map<std::string_view, int> names;

  std::string_view text(size_t i) const { return a.text_of(i); }
  int code(size_t i) const { return i < a.tokens.size() ? a.tokens[i].code : 0; }
  Definition& definition() { return a.definitions.back(); }

  int add(SymbolKind kind, size_t declaration, int owner) {
    a.symbols.push_back({kind, text(declaration), declaration, owner, {}, {}});
    const int symbol = static_cast<int>(a.symbols.size()) - 1;
    mark(declaration, symbol, Use::declaration);
    return symbol;
  }

  void mark(size_t i, int symbol, Use use) {
    a.symbol_of[i] = symbol;
    a.use_of[i] = use;
  }

  // A parameter is found before a variable of the same name, as lookup_name
  // searches: the table holds the parameter then.
  int find_name(std::string_view name) const {
    const auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
  }

  int find_function(std::string_view name) const {
    const auto found = functions.find(name);
    return found == functions.end() ? -1 : found->second;
  }

  void start_function(size_t i) {
    listed.clear();
    target.reset();
    int function = find_function(text(i + 1));
    if (function < 0) {
      function = add(SymbolKind::function, i + 1, -1);
      functions.emplace(text(i + 1), function);
      record = function;
      names.clear();
    } else {
      mark(i + 1, function, Use::declaration);
    }
    a.definitions.push_back({function, record, i, i + 1, {}, {}});
    phase = Phase::header;
    loop_depth = 0;
  }

  void declare_parameter(size_t i) {
    const int existing = find_name(text(i));
    // Named twice, it is one name, listed twice.
    if (existing >= 0 && a.symbols[existing].kind == SymbolKind::parameter) {
      mark(i, existing, Use::declaration);
      return a.symbols[record].parameters.push_back(existing);
    }
    const int s = add(SymbolKind::parameter, i, record);
    names[text(i)] = s;
    a.symbols[record].parameters.push_back(s);
    definition().names.push_back(s);
  }

  // "( input )" empties the parameter list of the function it fills.
  void clear_parameters() {
    Symbol& f = a.symbols[record];
    for (int p : f.parameters)
      if (find_name(a.symbols[p].name) == p) names.erase(a.symbols[p].name);
    f.parameters.clear();
    for (int v : f.variables) names.try_emplace(a.symbols[v].name, v);
  }

  // The list ends at whatever is not a name or a comma, so a header missing
  // its ')' keeps its names to itself.
  void end_parameters(size_t i) {
    if (listed.empty() && code(i) == ')' && code(i - 1) == KW_INPUT) clear_parameters();
    for (size_t k : listed) declare_parameter(k);
    listed.clear();
    phase = Phase::after_parameters;
  }

  void declare_variable(size_t i) {
    const int existing = find_name(text(i));
    // A variable named like a parameter, or twice, is that one name.
    if (existing >= 0) return mark(i, existing, Use::declaration);
    const int s = add(SymbolKind::variable, i, record);
    names.emplace(text(i), s);
    a.symbols[record].variables.push_back(s);
    definition().names.push_back(s);
  }

  void end_variables(size_t i) {
    for (size_t k : listed) declare_variable(k);
    listed.clear();
    if (code(i) == ';') definition().variables_end = i;
    phase = Phase::body;
  }

  void call(size_t i) {
    const int f = find_function(text(i));
    if (f >= 0) mark(i, f, Use::call);
  }

  // A name read or written in a statement; unknown, it is declared here.
  void name_in_statement(size_t i) {
    const bool assigned = code(i + 1) == '=' && (code(i - 1) == ';' || code(i - 1) == KW_BEGIN);
    if (assigned) return void(target = i);
    const int found = find_name(text(i));
    if (found >= 0) return mark(i, found, Use::read);
    declare_by_use(i);
  }

  void declare_by_use(size_t i) {
    const int s = add(SymbolKind::first_use, i, record);
    a.use_of[i] = Use::read;
    names.emplace(text(i), s);
    a.symbols[record].variables.push_back(s);
    definition().names.push_back(s);
  }

  // "name == value" leaves an unknown name undeclared.
  void assign_target() {
    const size_t i = *target;
    target.reset();
    const int found = find_name(text(i));
    if (found >= 0) return mark(i, found, Use::write);
    if (code(i + 2) == '=') return;
    declare_by_use(i);
    a.use_of[i] = Use::write;
  }

  void output(size_t i) {
    const int found = find_name(text(i));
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
    if (a.definitions.empty()) return;
    definition().last_token = i;
    if (phase == Phase::parameters && c != ID && c != ',') end_parameters(i);
    if (phase == Phase::variables && c != ID && c != ',') end_variables(i);
    if (c == ID) return name(i);
    if (c == KW_INPUT && phase == Phase::header) phase = Phase::parameters;
    if (c == KW_VAR && phase == Phase::after_parameters) phase = Phase::variables;
    if (c == KW_OUTPUT && phase == Phase::body && loop_depth == 0) phase = Phase::output;
    if (c == KW_BEGIN && phase == Phase::body) ++loop_depth;
    if (c == KW_END && phase == Phase::body && loop_depth > 0) --loop_depth;
    if (c == KW_END && phase == Phase::output) phase = Phase::none;
  }

  // The header's name refers to a function defined anywhere in the source.
  void resolve_header() {
    if (code(0) != KW_MAIN || code(1) != KW_FUNCTION || code(2) != '=' || code(3) != ID) return;
    const int f = find_function(text(3));
    if (f >= 0) mark(3, f, Use::read);
  }
};

// The text as the translator reads it: each CR directly before an LF is
// dropped. Returns false when there is none.
bool drop_crs(std::string_view text, std::string& read, std::vector<int64_t>& dropped) {
  size_t cr = text.find("\r\n");
  if (cr == std::string_view::npos) return false;
  read.reserve(text.size());
  size_t from = 0;
  for (; cr != std::string_view::npos; cr = text.find("\r\n", cr + 1)) {
    read.append(text.substr(from, cr - from));
    dropped.push_back(static_cast<int64_t>(cr));
    from = cr + 1;
  }
  read.append(text.substr(from));
  return true;
}

// A token of a block that starts at `offset`, after `lines` lines.
Token compact(const vostrel::SourceToken& t, int64_t offset, int64_t lines) {
  return {t.span.offset + offset,
          static_cast<uint32_t>(t.text.size()),
          static_cast<uint32_t>(t.span.line + lines),
          static_cast<uint32_t>(t.span.column),
          static_cast<int16_t>(t.code),
          t.group};
}

// The scanner's tokens, a block of lines at a time: no token spans a line
// end, and the scanner's own record, three times the size of ours, is then
// never held for the whole text.
std::vector<Token> read_tokens(std::string_view text) {
  constexpr size_t kBlock = size_t{1} << 16;
  std::vector<Token> tokens;
  tokens.reserve(text.size() / 4 + 1);
  size_t from = 0;
  int64_t lines = 0;
  for (;;) {
    size_t to = text.size();
    const size_t line_end = text.size() - from > kBlock ? text.find('\n', from + kBlock) : to;
    if (line_end != std::string_view::npos && line_end < to) to = line_end + 1;
    const auto scanned = vostrel::scan_tokens(text.substr(from, to - from));
    for (size_t k = 0; k + 1 < scanned.size(); ++k)
      tokens.push_back(compact(scanned[k], static_cast<int64_t>(from), lines));
    // The end of input: the end of the text, or a NUL or a byte above 127.
    const vostrel::SourceToken& last = scanned.back();
    if (to == text.size() || !last.text.empty()) {
      tokens.push_back(compact(last, static_cast<int64_t>(from), lines));
      return tokens;
    }
    lines += last.span.line - 1;
    from = to;
  }
}

// The parse engine over the tokens, translating nothing: where it stops.
struct Parse {
  const std::vector<Token>& tokens;
  size_t next = 0;
  size_t stopped = 0;
  SemanticValue value{};

  static int read(void* context) {
    auto& parse = *static_cast<Parse*>(context);
    const size_t i = std::min(parse.next, parse.tokens.size() - 1);
    parse.next = i + 1;
    return parse.tokens[i].code;
  }
  static void reduce(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*) {}
  static void report(void* context, int, const SourceSpan&) {
    auto& parse = *static_cast<Parse*>(context);
    parse.stopped = parse.next - 1;
  }
};

bool parse(const std::vector<Token>& tokens, size_t& stopped) {
  Parse run{tokens};
  const ParseHooks hooks{&run,          Parse::read,   &run.value, nullptr,
                         Parse::reduce, Parse::report, nullptr};
  const bool accepted = run_parser(hooks) == kParseAccepted;
  stopped = run.stopped;
  return accepted;
}

}  // namespace

Analysis analyse(std::string_view text) {
  Analysis a;
  std::string read;
  if (drop_crs(text, read, a.dropped)) {
    a.read_text = std::make_unique<const std::string>(std::move(read));
    text = *a.read_text;
  }
  a.text = text;
  a.tokens = read_tokens(text);
  a.parsed = parse(a.tokens, a.stopped);
  a.symbol_of.assign(a.tokens.size(), -1);
  a.use_of.assign(a.tokens.size(), Use::read);
  Walk walk{a, a.parsed ? a.tokens.size() - 1 : a.stopped, -1, Phase::none, 0, {}, {}, {}, {}};
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) walk.keyword_or_mark(i);
  walk.resolve_header();
  return a;
}

int64_t Analysis::offset_in_text(int64_t document_offset) const {
  const auto before = std::lower_bound(dropped.begin(), dropped.end(), document_offset);
  return document_offset - (before - dropped.begin());
}

int Analysis::token_at(int64_t offset) const {
  if (tokens.size() < 2) return -1;
  // The last token that starts at or before the offset; the end of input is none.
  const auto last = tokens.end() - 1;
  const auto after = std::upper_bound(tokens.begin(), last, offset,
                                      [](int64_t o, const Token& t) { return o < t.offset; });
  if (after == tokens.begin()) return -1;
  const size_t i = static_cast<size_t>(after - tokens.begin()) - 1;
  const SourceSpan s = span(i);
  if (offset < s.end_offset) return static_cast<int>(i);
  const bool name = tokens[i].code == ID || tokens[i].code == NUM;
  if (offset == s.end_offset && name && tokens[i + 1].offset != offset) return static_cast<int>(i);
  return -1;
}

int Analysis::token_starting(int64_t line, int64_t column) const {
  const auto last = tokens.end() - 1;
  const auto found = std::lower_bound(tokens.begin(), last, std::pair{line, column},
                                      [](const Token& t, const std::pair<int64_t, int64_t>& at) {
                                        return std::pair<int64_t, int64_t>{t.line, t.column} < at;
                                      });
  if (found == last || found->line != line || found->column != column) return -1;
  return static_cast<int>(found - tokens.begin());
}

int Analysis::definition_at(int64_t offset) const {
  const auto after = std::upper_bound(
      definitions.begin(), definitions.end(), offset,
      [&](int64_t o, const Definition& d) { return o < tokens[d.first_token].offset; });
  return static_cast<int>(after - definitions.begin()) - 1;
}

int Analysis::definition_of_token(size_t token) const {
  const auto after =
      std::upper_bound(definitions.begin(), definitions.end(), token,
                       [](size_t t, const Definition& d) { return t < d.first_token; });
  if (after == definitions.begin()) return -1;
  const int d = static_cast<int>(after - definitions.begin()) - 1;
  return token <= definitions[d].last_token ? d : -1;
}

std::vector<size_t> Analysis::occurrences(int symbol) const {
  std::vector<size_t> found;
  for (size_t i = 0; i < symbol_of.size(); ++i)
    if (symbol_of[i] == symbol) found.push_back(i);
  return found;
}

size_t Analysis::tokens_before(int64_t offset) const {
  if (tokens.empty()) return 0;
  const auto end = std::partition_point(tokens.begin(), tokens.end() - 1, [&](const auto& t) {
    return t.offset + t.length <= offset;
  });
  return static_cast<size_t>(end - tokens.begin());
}

std::string signature_of(const Analysis& analysis, int function) {
  const Symbol& f = analysis.symbols[function];
  std::string text = "function " + std::string(f.name) + " ( input";
  for (size_t k = 0; k < f.parameters.size(); ++k)
    text += (k == 0 ? " " : ", ") + std::string(analysis.symbols[f.parameters[k]].name);
  return text + " )";
}

}  // namespace lsp
