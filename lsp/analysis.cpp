#include "lsp/analysis.h"

#include <algorithm>
#include <unordered_map>

#include "library/source_tokens.h"
#include "parser/syntax_tree.h"

namespace lsp {

namespace {

enum class Phase { none, header, parameters, after_parameters, variables, body, output };

// The walk over the tokens that the tree does not cover: from the start of
// the definition the parse stopped in, past the stop to the end. It reads
// the keywords to know where it is, and names only where the tree says
// nothing of them.
struct Walk {
  Analysis& a;
  const std::vector<bool>& read;  // per token: a name the tree has read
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
    if (i >= stop && listed.empty() && code(i) == ')' && code(i - 1) == KW_INPUT)
      clear_parameters();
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
    if (read[i]) return;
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

// The names as the translation's syntax tree has them, for every token the
// parse read: what each name names is the actions' own resolution, read off
// its leaf (role, kind, declaration, callee); nothing here searches a scope.
struct TreeReading {
  Analysis& a;
  const syntax::SyntaxTree& tree;
  std::vector<bool>& read;
  std::vector<int32_t> token_of;              // per node: its token, -1 for a rule's
  std::vector<int32_t> parent;                // per node: the rule's node it is part of
  std::vector<int> function_of_record;        // per function record: its symbol
  std::unordered_map<int64_t, int> declared;  // a declaration's offset: its symbol
  std::unordered_map<std::string_view, int> functions;

  const syntax::Node& node(int32_t n) const { return tree.node(n); }
  std::string_view text(int32_t n) const { return a.text_of(static_cast<size_t>(token_of[n])); }

  // A leaf's token, found by its offset; the leaves come in source order.
  void place_leaves() {
    token_of.assign(static_cast<size_t>(tree.size()), -1);
    parent.assign(static_cast<size_t>(tree.size()), -1);
    size_t k = 0;
    for (int32_t n = 0; n < tree.size(); ++n) {
      for (int32_t child : tree.children(node(n))) parent[static_cast<size_t>(child)] = n;
      if (node(n).rule != 0) continue;
      while (k + 1 < a.tokens.size() && a.tokens[k].offset < node(n).span.offset) ++k;
      if (a.tokens[k].offset == node(n).span.offset) token_of[n] = static_cast<int32_t>(k);
    }
  }

  int record_symbol(int32_t record) const {
    const auto r = static_cast<size_t>(record);
    return record >= 0 && r < function_of_record.size() ? function_of_record[r] : -1;
  }

  int add(SymbolKind kind, int32_t n, int owner) {
    const auto token = static_cast<size_t>(token_of[n]);
    a.symbols.push_back({kind, a.text_of(token), token, owner, {}, {}});
    const int s = static_cast<int>(a.symbols.size()) - 1;
    declared.emplace(node(n).span.offset, s);
    return s;
  }

  // A function's head: its leaf is its declaration when the name was new;
  // a taken name's definition fills the record current before it.
  void head(int32_t n) {
    const syntax::Node& name = node(n);
    int function = -1;
    if (name.declaration.offset == name.span.offset && name.callee >= 0) {
      function = add(SymbolKind::function, n, -1);
      const auto r = static_cast<size_t>(name.callee);
      if (function_of_record.size() <= r) function_of_record.resize(r + 1, -1);
      function_of_record[r] = function;
      functions.emplace(text(n), function);
    } else {
      function = called(n);
    }
    const int fills = record_symbol(name.function);
    if (function < 0 || fills < 0) return;
    const auto first = static_cast<size_t>(token_of[n]) - 1;
    mark(n, function, Use::declaration);
    a.definitions.push_back({function, fills, first, first + 1, {}, {}});
  }

  // A parameter, a variable, or a name declared by its first use: a new
  // name where its leaf is its own declaration.
  bool declares(const syntax::Node& name) const {
    return name.kind != syntax::NameKind::none && name.declaration.offset == name.span.offset;
  }

  void declaration(int32_t n) {
    const syntax::Node& name = node(n);
    const int owner = record_symbol(name.function);
    if (owner < 0 || a.definitions.empty()) return;
    const SymbolKind kind = name.role == syntax::NameRole::parameter  ? SymbolKind::parameter
                            : name.role == syntax::NameRole::variable ? SymbolKind::variable
                                                                      : SymbolKind::first_use;
    const int s = add(kind, n, owner);
    a.definitions.back().names.push_back(s);
    if (kind != SymbolKind::parameter) a.symbols[owner].variables.push_back(s);
  }

  void mark(int32_t n, int symbol, Use use) {
    const auto i = static_cast<size_t>(token_of[n]);
    a.symbol_of[i] = symbol;
    a.use_of[i] = use;
  }

  int named(const syntax::Node& name) const {
    if (name.kind == syntax::NameKind::none) return -1;
    const auto found = declared.find(name.declaration.offset);
    return found == declared.end() ? -1 : found->second;
  }

  // A call names the function its callee is; one the translator made 0 (no
  // function of that arity) still names the function of that name defined
  // so far, for whoever looks it up.
  int called(int32_t n) const {
    const int callee = record_symbol(node(n).callee);
    if (callee >= 0) return callee;
    const auto found = functions.find(text(n));
    if (found == functions.end()) return -1;
    return a.symbols[found->second].declaration < static_cast<size_t>(token_of[n]) ? found->second
                                                                                   : -1;
  }

  void resolve(int32_t n) {
    const syntax::Node& name = node(n);
    int symbol = -1;
    Use use = Use::read;
    switch (name.role) {
      case syntax::NameRole::none:
        return;
      case syntax::NameRole::function:  // marked with its head
        read[static_cast<size_t>(token_of[n])] = true;
        a.place_of[static_cast<size_t>(token_of[n])] = Place::definition;
        return;
      case syntax::NameRole::parameter:
      case syntax::NameRole::variable:
        symbol = named(name);
        use = Use::declaration;
        break;
      case syntax::NameRole::read:
      case syntax::NameRole::output:
        symbol = named(name);
        break;
      case syntax::NameRole::assigned:
        symbol = named(name);
        use = Use::write;
        break;
      case syntax::NameRole::called:
        symbol = called(n);
        use = Use::call;
        a.place_of[static_cast<size_t>(token_of[n])] = Place::call;
        break;
    }
    read[static_cast<size_t>(token_of[n])] = true;
    if (symbol >= 0) mark(n, symbol, use);
  }

  // The parameters a function has, from each of its definitions' lists in
  // turn: an item the table dropped is none, an empty list empties them.
  void parameters(const syntax::Node& part) {
    const int function = record_symbol(part.function);
    if (function < 0) return;
    std::vector<int>& listed = a.symbols[function].parameters;
    if (part.child_count == 0) return listed.clear();
    for (const syntax::Node* list = &tree.child(part, 0);;) {
      const int32_t token = token_of[tree.children(*list)[0]];
      const int s = token < 0 ? -1 : a.symbol_of[static_cast<size_t>(token)];
      if (list->repair != syntax::Repair::dropped && s >= 0) listed.push_back(s);
      if (list->child_count < 3) return;
      list = &tree.child(*list, 2);
    }
  }

  // The ';' after a variable list ends it; every list of a chain ends there.
  void variables_end(const syntax::Node& list) {
    const size_t after = a.tokens_before(list.span.end_offset);
    if (after >= a.tokens.size() || a.tokens[after].code != ';') return;
    const int d = a.definition_of_token(after);
    if (d >= 0) a.definitions[static_cast<size_t>(d)].variables_end = after;
  }

  // Heads and declarations first, so that a name read before the use that
  // declares it (the target of `x = x + 1`) finds it. The lists' names come
  // in source order; the names declared by their first use in the order the
  // actions declared them, which is the order their rules were reduced in
  // (`x = y` declares y, then x), as the function's variables list them.
  void declare_all() {
    std::vector<std::pair<int32_t, int32_t>> first_uses;  // the rule that declared it, the name
    const auto declare_first_uses = [&] {
      std::sort(first_uses.begin(), first_uses.end());
      for (const auto& [rule, name] : first_uses) declaration(name);
      first_uses.clear();
    };
    for (int32_t n = 0; n < tree.size(); ++n) {
      if (token_of[n] < 0 || node(n).symbol != grammar::id) continue;
      const syntax::NameRole role = node(n).role;
      if (role == syntax::NameRole::function) {
        declare_first_uses();
        head(n);
      } else if (declares(node(n))) {
        if (role == syntax::NameRole::parameter || role == syntax::NameRole::variable)
          declaration(n);
        else
          first_uses.emplace_back(parent[static_cast<size_t>(n)], n);
      }
    }
    declare_first_uses();
  }

  // Each call node's name and parentheses. Arguments are names and numbers,
  // so no call holds another, and the nodes, made in the order the parse
  // reduced them, come in source order.
  void call(int32_t n) {
    const syntax::Node& made = node(n);
    const std::span<const int32_t> parts = tree.children(made);
    const int32_t name = token_of[parts[0]], open = token_of[parts[1]];
    // A ')' the parse put in is none of the tokens, and the call may be
    // one still being written: it reaches to the end of its statement.
    int32_t around = n;
    while (parent[static_cast<size_t>(around)] >= 0 && node(around).symbol != grammar::stmt)
      around = parent[static_cast<size_t>(around)];
    const int32_t close = token_of[parts[3]] >= 0
                              ? token_of[parts[3]]
                              : static_cast<int32_t>(a.tokens_before(node(around).span.end_offset));
    if (name >= 0 && open >= 0)
      a.calls.push_back(
          {static_cast<size_t>(name), static_cast<size_t>(open), static_cast<size_t>(close)});
  }

  // A call the parse gave up inside is no node: its name and '(' are
  // subtrees side by side among what an error node took (or on the parse
  // stack, where the parse stopped), which no rule leaves there, and it
  // reaches to its ')' if that was read, else to the token after them.
  void open_calls(std::span<const int32_t> parts, size_t end) {
    const auto is = [&](size_t k, grammar::Symbol symbol) {
      return k < parts.size() && node(parts[k]).symbol == symbol && token_of[parts[k]] >= 0;
    };
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      if (!is(k, grammar::id) || !is(k + 1, grammar::lparen)) continue;
      size_t close = end;
      for (size_t r = k + 2; r < parts.size() && close == end; ++r)
        if (is(r, grammar::rparen)) close = static_cast<size_t>(token_of[parts[r]]);
      a.calls.push_back({static_cast<size_t>(token_of[parts[k]]),
                         static_cast<size_t>(token_of[parts[k + 1]]), close});
    }
  }

  void open_calls() {
    for (int32_t error : tree.errors())
      if (node(error).child_count > 0)
        open_calls(tree.children(node(error)), a.tokens_before(node(error).span.end_offset));
    open_calls(tree.roots(), a.stopped);
    std::sort(a.calls.begin(), a.calls.end(),
              [](const CallTokens& x, const CallTokens& y) { return x.open < y.open; });
  }

  void run() {
    place_leaves();
    declare_all();
    for (size_t d = 0; d + 1 < a.definitions.size(); ++d)
      a.definitions[d].last_token = a.definitions[d + 1].first_token - 1;
    if (!a.definitions.empty()) a.definitions.back().last_token = a.tokens.size() - 2;
    for (int32_t n = 0; n < tree.size(); ++n)
      if (token_of[n] >= 0 && node(n).symbol == grammar::id) resolve(n);
    for (int32_t n = 0; n < tree.size(); ++n) {
      if (node(n).symbol == grammar::param_part) parameters(node(n));
      if (node(n).symbol == grammar::var_list) variables_end(node(n));
      if (node(n).symbol == grammar::call) call(n);
    }
  }
};

// The token the parse stopped at: the first the tree does not cover.
size_t stop_of(const Analysis& a, const syntax::SyntaxTree& tree) {
  if (tree.whole()) return a.tokens.size() - 1;
  return tree.size() == 0 ? 0 : a.tokens_before(tree.last_token().offset);
}

// The walk from where the tree stops: it takes up the definition the parse
// stopped in with the names the tree gave that definition's function.
void walk_after_stop(Analysis& a, const std::vector<bool>& read) {
  Walk walk{a, read, a.stopped, -1, Phase::none, 0, {}, {}, {}, {}};
  for (size_t s = 0; s < a.symbols.size(); ++s)
    if (a.symbols[s].kind == SymbolKind::function)
      walk.functions.emplace(a.symbols[s].name, static_cast<int>(s));
  size_t from = 0;
  if (!a.definitions.empty()) {
    const Definition& d = a.definitions.back();
    walk.record = d.fills;
    walk.phase = Phase::header;
    for (int p : a.symbols[d.fills].parameters) walk.names[a.symbols[p].name] = p;
    for (int v : a.symbols[d.fills].variables) walk.names.try_emplace(a.symbols[v].name, v);
    from = d.first_token + 2;
  }
  for (size_t i = from; i + 1 < a.tokens.size(); ++i) walk.keyword_or_mark(i);
  walk.resolve_header();
}

// Where the names that no rule of the tree took stand, read off their
// neighbours as the walk reads them: the text after the stop, and a name
// the parse shifted but stopped before reducing.
void place_by_neighbours(Analysis& a, const std::vector<bool>& read) {
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) {
    if (read[i] || a.tokens[i].code != ID) continue;
    if (a.tokens[i + 1].code == '(') a.place_of[i] = Place::call;
    if (i > 0 && a.tokens[i - 1].code == KW_FUNCTION) a.place_of[i] = Place::definition;
    if (i == 3 && a.tokens[0].code == KW_MAIN) a.place_of[i] = Place::header;
  }
}

}  // namespace

Analysis analyse(std::string_view text, const syntax::SyntaxTree* tree) {
  Analysis a;
  std::string read_text;
  if (drop_crs(text, read_text, a.dropped)) {
    a.read_text = std::make_unique<const std::string>(std::move(read_text));
    text = *a.read_text;
  }
  a.text = text;
  a.tokens = read_tokens(text);
  a.symbol_of.assign(a.tokens.size(), -1);
  a.use_of.assign(a.tokens.size(), Use::read);
  a.place_of.assign(a.tokens.size(), Place::other);
  std::vector<bool> read(a.tokens.size(), false);
  if (tree != nullptr) {
    TreeReading reading{a, *tree, read, {}, {}, {}, {}, {}};
    reading.run();
    a.parsed = tree->whole();
    a.stopped = stop_of(a, *tree);
    reading.open_calls();
    // The header's name refers to a function defined anywhere in the source.
    const int32_t header = tree->header();
    if (header >= 0 && reading.token_of[header] >= 0) {
      const auto token = static_cast<size_t>(reading.token_of[header]);
      a.place_of[token] = Place::header;
      read[token] = true;
      const auto found = reading.functions.find(reading.text(header));
      if (found != reading.functions.end()) reading.mark(header, found->second, Use::read);
    }
  }
  if (!a.parsed) walk_after_stop(a, read);
  place_by_neighbours(a, read);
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

std::optional<CallAround> Analysis::call_around(size_t before) const {
  // In the parsed part: the last call opened before the place, if it is
  // not yet closed there. Its arguments are names and numbers, so each ','
  // inside it is one of its own.
  if (before <= stopped) {
    const auto after = std::partition_point(calls.begin(), calls.end(),
                                            [&](const CallTokens& c) { return c.open < before; });
    if (after == calls.begin() || before > std::prev(after)->close) return std::nullopt;
    const auto from = tokens.begin() + static_cast<ptrdiff_t>(std::prev(after)->open);
    const auto commas = std::count_if(from, tokens.begin() + static_cast<ptrdiff_t>(before),
                                      [](const Token& t) { return t.code == ','; });
    return CallAround{std::prev(after)->name, static_cast<int>(commas)};
  }
  // After the stop, back over the tokens to a '(' that nothing closes, with
  // a name before it; a statement's end or a loop's start is as far as a
  // call reaches.
  int depth = 0, commas = 0;
  for (size_t k = before; k-- > 0;) {
    const int code = tokens[k].code;
    if (code == ')') ++depth;
    if (code == ',' && depth == 0) ++commas;
    if (code == ';' || code == KW_BEGIN || code == KW_DO) return std::nullopt;
    if (code != '(') continue;
    if (depth-- > 0) continue;
    if (k == 0 || tokens[k - 1].code != ID) return std::nullopt;
    return CallAround{k - 1, commas};
  }
  return std::nullopt;
}

std::string signature_of(const Analysis& analysis, int function) {
  const Symbol& f = analysis.symbols[function];
  std::string text = "function " + std::string(f.name) + " ( input";
  for (size_t k = 0; k < f.parameters.size(); ++k)
    text += (k == 0 ? " " : ", ") + std::string(analysis.symbols[f.parameters[k]].name);
  return text + " )";
}

}  // namespace lsp
