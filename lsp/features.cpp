// Positions: a token's span counts bytes, and every token stands before the
// first byte above 127 (such a byte ends the source), so its columns are
// UTF-16 columns too.
#include "lsp/features.h"

#include <algorithm>

#include "diagnostics/escape.h"
#include "diagnostics/report.h"
#include "lsp/expected_tokens.h"
#include "parser/grammar.h"
#include "scanner/identifier_table.h"
#include "scanner/token_rules.h"
#include "vostrel/format.h"

namespace lsp::features {

namespace {

using vostrel::SourceToken;

json position(int32_t line, int32_t column) {
  return {{"line", line - 1}, {"character", column - 1}};
}

json range_of(const SourceSpan& span) {
  return {{"start", position(span.line, span.column)},
          {"end", position(span.end_line, span.end_column)}};
}

json location(const std::string& uri, const SourceSpan& span) {
  return {{"uri", uri}, {"range", range_of(span)}};
}

// A report's span in the client's lines and columns: it may stand on the
// first byte above 127 or after a lone "\r", where the two countings part.
json client_range(Document& document, const SourceSpan& span) {
  const Position start = document.protocol_position(span.line, span.column);
  const Position end = document.protocol_position(span.end_line, span.end_column);
  return {{"start", {{"line", start.line}, {"character", start.character}}},
          {"end", {{"line", end.line}, {"character", end.character}}}};
}

// The symbol of the name under the cursor, or -1.
int symbol_at(Document& document, const Position& at, int* token = nullptr) {
  const Analysis& a = document.analysis();
  const int i = a.token_at(document.offset_of(at));
  if (token != nullptr) *token = i;
  return i < 0 ? -1 : a.symbol_of[static_cast<size_t>(i)];
}

const char* kind_word(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::function:
      return "function";
    case SymbolKind::parameter:
      return "parameter";
    case SymbolKind::variable:
      return "variable";
    case SymbolKind::first_use:
      return "variable";
  }
  return "";
}

std::string code_name(std::string_view name) {
  return "`" + std::string(name) + "`";
}

bool is_keyword(std::string_view word) {
  for (const TokenRule& rule : kTokenRules)
    if (rule.group == TokenGroup::keyword && word == rule.shown) return true;
  return false;
}

// A name the scanner reads as one identifier.
bool is_name(std::string_view word) {
  const auto tokens = vostrel::scan_tokens(word);
  return tokens.size() == 2 && tokens[0].code == ID && tokens[0].text.size() == word.size() &&
         word.size() <= static_cast<size_t>(kMaxIdentifierLength);
}

const char* spelling_of_terminal(int terminal) {
  for (const TokenRule& rule : kTokenRules)
    if (rule.action == RuleAction::return_token && rule.token == grammar::kTerminals[terminal].code)
      return rule.shown;
  return nullptr;
}

// The protocol's severities: 1 error, 2 warning, 3 information.
int severity_code(vostrel::Severity severity) {
  if (severity == vostrel::Severity::error) return 1;
  return severity == vostrel::Severity::warning ? 2 : 3;
}

json protocol_diagnostic(Document& document, const vostrel::Diagnostic& d, const std::string& uri) {
  json found = {{"range", client_range(document, d.span)},
                {"severity", severity_code(d.severity)},
                {"source", "vostrel"},
                {"code", std::string(vostrel::kind_row(d.kind).id)},
                {"message", escaped(vostrel::located_message(d))}};
  if (d.notes.empty()) return found;
  json related = json::array();
  for (const vostrel::Note& note : d.notes)
    related.push_back({{"location", {{"uri", uri}, {"range", client_range(document, note.span)}}},
                       {"message", escaped(note.message)}});
  found["relatedInformation"] = std::move(related);
  return found;
}

json quick_fix(Document& document, std::string title, const vostrel::Diagnostic& d,
               const std::string& uri, const SourceSpan& at, const std::string& text) {
  return {{"title", std::move(title)},
          {"kind", "quickfix"},
          {"isPreferred", true},
          {"diagnostics", {protocol_diagnostic(document, d, uri)}},
          {"edit", {{"changes", {{uri, {{{"range", range_of(at)}, {"newText", text}}}}}}}}};
}

// A did-you-mean, or the one token the parser missed.
json fix_action(Document& document, const vostrel::Diagnostic& d, const vostrel::FixIt& fix,
                const std::string& uri) {
  const bool insertion = fix.span.end_offset == fix.span.offset;
  return quick_fix(document, (insertion ? "Insert '" : "Replace with '") + fix.replacement + "'", d,
                   uri, fix.span, fix.replacement);
}

// A name the translator declared for the user: declared in the source, at
// the end of its function's variable list.
json declaration_action(Document& document, const vostrel::Diagnostic& d, const std::string& uri) {
  using vostrel::DiagnosticKind;
  if (d.kind != DiagnosticKind::undeclared_in_assignment &&
      d.kind != DiagnosticKind::undeclared_in_expression &&
      d.kind != DiagnosticKind::undeclared_in_call)
    return nullptr;
  const Analysis& a = document.analysis();
  const int token = a.token_at(d.span.offset);
  if (token < 0 || a.symbol_of[static_cast<size_t>(token)] < 0) return nullptr;
  const Symbol& name = a.symbols[a.symbol_of[static_cast<size_t>(token)]];
  if (name.owner < 0) return nullptr;
  const Symbol& owner = a.symbols[name.owner];
  if (!owner.variables_end) return nullptr;
  const SourceSpan semicolon = a.tokens[*owner.variables_end].span;
  const SourceSpan at = {semicolon.offset, semicolon.offset, semicolon.line,
                         semicolon.column, semicolon.line,   semicolon.column};
  return quick_fix(
      document,
      "Declare '" + std::string(name.name) + "' as a variable of '" + std::string(owner.name) + "'",
      d, uri, at, ", " + std::string(name.name));
}

}  // namespace

json semantic_tokens_legend() {
  return {{"tokenTypes", {"keyword", "function", "parameter", "variable", "number", "operator"}},
          {"tokenModifiers", {"declaration"}}};
}

json diagnostics(Document& document, const std::string& uri) {
  json found = json::array();
  for (const vostrel::Diagnostic& d : document.translation(uri).diagnostics)
    found.push_back(protocol_diagnostic(document, d, uri));
  return found;
}

json definition(Document& document, const std::string& uri, const Position& at) {
  const int symbol = symbol_at(document, at);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  return location(uri, a.tokens[a.symbols[symbol].declaration].span);
}

json references(Document& document, const std::string& uri, const Position& at, bool declaration) {
  const int symbol = symbol_at(document, at);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  json found = json::array();
  for (size_t i : a.occurrences(symbol))
    if (declaration || a.use_of[i] != Use::declaration)
      found.push_back(location(uri, a.tokens[i].span));
  return found;
}

json highlight(Document& document, const Position& at) {
  const int symbol = symbol_at(document, at);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  json found = json::array();
  for (size_t i : a.occurrences(symbol)) {
    const int kind = a.use_of[i] == Use::write ? 3 : a.use_of[i] == Use::declaration ? 1 : 2;
    found.push_back({{"range", range_of(a.tokens[i].span)}, {"kind", kind}});
  }
  return found;
}

json prepare_rename(Document& document, const Position& at) {
  int token = -1;
  const int symbol = symbol_at(document, at, &token);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  return {{"range", range_of(a.tokens[static_cast<size_t>(token)].span)},
          {"placeholder", std::string(a.symbols[symbol].name)}};
}

json rename(Document& document, const std::string& uri, const Position& at,
            const std::string& new_name, std::string& error) {
  const int symbol = symbol_at(document, at);
  if (symbol < 0) return nullptr;
  if (!is_name(new_name) || is_keyword(new_name)) {
    error = "'" + new_name + "' is not a name: a letter, then letters and digits, not a keyword";
    return nullptr;
  }
  const Analysis& a = document.analysis();
  json edits = json::array();
  for (size_t i : a.occurrences(symbol))
    edits.push_back({{"range", range_of(a.tokens[i].span)}, {"newText", new_name}});
  return {{"changes", {{uri, edits}}}};
}

json document_symbols(Document& document) {
  const Analysis& a = document.analysis();
  json found = json::array();
  for (const Symbol& f : a.symbols) {
    if (f.kind != SymbolKind::function) continue;
    json children = json::array();
    for (const auto* list : {&f.parameters, &f.variables})
      for (int s : *list) {
        const SourceSpan& span = a.tokens[a.symbols[s].declaration].span;
        children.push_back({{"name", std::string(a.symbols[s].name)},
                            {"detail", kind_word(a.symbols[s].kind)},
                            {"kind", 13},
                            {"range", range_of(span)},
                            {"selectionRange", range_of(span)}});
      }
    const SourceSpan whole = join(a.tokens[f.first_token].span, a.tokens[f.last_token].span);
    const int function = static_cast<int>(&f - a.symbols.data());
    found.push_back({{"name", std::string(f.name)},
                     {"detail", signature_of(a, function)},
                     {"kind", 12},
                     {"range", range_of(whole)},
                     {"selectionRange", range_of(a.tokens[f.declaration].span)},
                     {"children", children}});
  }
  return found;
}

json hover(Document& document, const Position& at) {
  int token = -1;
  const int symbol = symbol_at(document, at, &token);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  const Symbol& s = a.symbols[symbol];
  const int32_t line = a.tokens[s.declaration].span.line;
  std::string text;
  if (s.kind == SymbolKind::function) {
    text = "```vostrel\n" + signature_of(a, symbol) + "\n```\nfunction defined at line " +
           std::to_string(line);
  } else {
    text = std::string(kind_word(s.kind)) + " " + code_name(s.name) + " of " +
           code_name(a.symbols[s.owner].name) +
           (s.kind == SymbolKind::first_use ? ", declared by its first use at line "
                                            : ", declared at line ") +
           std::to_string(line);
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", range_of(a.tokens[static_cast<size_t>(token)].span)}};
}

json signature_help(Document& document, const Position& at) {
  const Analysis& a = document.analysis();
  const size_t before = a.tokens_before(document.offset_of(at));
  int depth = 0, commas = 0;
  for (size_t k = before; k-- > 0;) {
    const int code = a.tokens[k].code;
    if (code == ')') ++depth;
    if (code == ',' && depth == 0) ++commas;
    if (code == ';' || code == KW_BEGIN || code == KW_DO) return nullptr;
    if (code != '(') continue;
    if (depth-- > 0) continue;
    if (k == 0 || a.tokens[k - 1].code != ID) return nullptr;
    const int function = a.symbol_of[k - 1];
    if (function < 0 || a.symbols[function].kind != SymbolKind::function) return nullptr;
    const Symbol& f = a.symbols[function];
    std::string label = std::string(f.name) + "(";
    json parameters = json::array();
    for (size_t p = 0; p < f.parameters.size(); ++p) {
      if (p > 0) label += ", ";
      const std::string name(a.symbols[f.parameters[p]].name);
      parameters.push_back({{"label", {label.size(), label.size() + name.size()}}});
      label += name;
    }
    label += ")";
    return {{"signatures",
             {{{"label", label},
               {"documentation", signature_of(a, function)},
               {"parameters", parameters}}}},
            {"activeSignature", 0},
            {"activeParameter", commas}};
  }
  return nullptr;
}

json completion(Document& document, const Position& at) {
  const Analysis& a = document.analysis();
  const int64_t offset = document.offset_of(at);
  size_t before = a.tokens_before(offset);
  // A word being typed is no part of what comes before it.
  if (before > 0 && a.tokens[before - 1].span.end_offset == offset &&
      a.tokens[before - 1].code == ID)
    --before;
  json items = json::array();
  bool names = false;
  for (int terminal : acceptable_terminals(a.tokens, before)) {
    if (terminal == grammar::id) names = true;
    const char* spelling = spelling_of_terminal(terminal);
    if (spelling != nullptr && is_keyword(spelling))
      items.push_back({{"label", spelling}, {"kind", 14}});
  }
  const int function = a.function_at(offset);
  const bool in_body = function >= 0 && a.symbols[function].variables_end &&
                       before > *a.symbols[function].variables_end;
  if (!names || !in_body) return items;
  const Symbol& f = a.symbols[function];
  for (const auto* list : {&f.parameters, &f.variables})
    for (int s : *list)
      if (a.symbols[s].declaration < before)
        items.push_back({{"label", std::string(a.symbols[s].name)},
                         {"kind", 6},
                         {"detail", kind_word(a.symbols[s].kind)}});
  for (int s = 0; s <= function; ++s) {
    const Symbol& g = a.symbols[s];
    if (g.kind != SymbolKind::function) continue;
    std::string snippet = std::string(g.name) + "(";
    for (size_t p = 0; p < g.parameters.size(); ++p)
      snippet += (p > 0 ? ", ${" : "${") + std::to_string(p + 1) + ":" +
                 std::string(a.symbols[g.parameters[p]].name) + "}";
    items.push_back({{"label", std::string(g.name)},
                     {"kind", 3},
                     {"detail", signature_of(a, s)},
                     {"insertText", snippet + ")"},
                     {"insertTextFormat", 2}});
  }
  return items;
}

json semantic_tokens(Document& document) {
  enum Type { keyword, function, parameter, variable, number, operator_ };
  const Analysis& a = document.analysis();
  json data = json::array();
  int32_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) {
    const SourceToken& t = a.tokens[i];
    int type = -1;
    if (t.group == TokenGroup::keyword) type = keyword;
    if (t.group == TokenGroup::number) type = number;
    if (t.group == TokenGroup::arithmetic || t.group == TokenGroup::comparison || t.code == '=')
      type = operator_;
    if (t.code == ID) {
      const int s = a.symbol_of[i];
      const SymbolKind kind = s >= 0                        ? a.symbols[s].kind
                              : a.tokens[i + 1].code == '(' ? SymbolKind::function
                                                            : SymbolKind::variable;
      type = kind == SymbolKind::function    ? function
             : kind == SymbolKind::parameter ? parameter
                                             : variable;
    }
    if (type < 0) continue;
    const int modifiers = a.symbol_of[i] >= 0 && a.use_of[i] == Use::declaration ? 1 : 0;
    data.push_back(t.span.line - line);
    data.push_back(t.span.line == line ? t.span.column - column : t.span.column - 1);
    data.push_back(t.span.end_offset - t.span.offset);
    data.push_back(type);
    data.push_back(modifiers);
    line = t.span.line;
    column = t.span.column;
  }
  return {{"data", data}};
}

json formatting(Document& document, std::string& error) {
  const vostrel::FormatResult result = vostrel::format_source(document.text);
  if (!result.formatted) {
    error = std::to_string(result.line) + ":" + std::to_string(result.column) + ": " +
            escaped(result.error);
    return nullptr;
  }
  if (result.text == document.text) return json::array();
  const Position end = document.end();
  return {{{"range",
            {{"start", {{"line", 0}, {"character", 0}}},
             {"end", {{"line", end.line}, {"character", end.character}}}}},
           {"newText", result.text}}};
}

json code_actions(Document& document, const std::string& uri, const json& range) {
  const int64_t first_line = range.at("start").at("line").get<int64_t>() + 1;
  const int64_t last_line = range.at("end").at("line").get<int64_t>() + 1;
  json actions = json::array();
  for (const vostrel::Diagnostic& d : document.translation(uri).diagnostics) {
    if (d.span.line < first_line || d.span.line > last_line) continue;
    for (const vostrel::FixIt& fix : d.fixes) actions.push_back(fix_action(document, d, fix, uri));
    json declare = declaration_action(document, d, uri);
    if (!declare.is_null()) actions.push_back(std::move(declare));
  }
  return actions;
}

}  // namespace lsp::features
