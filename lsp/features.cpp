// Positions: a token's span counts bytes, and every token stands before the
// first byte above 127 (such a byte ends the source), so its columns are
// UTF-16 columns too.
#include "lsp/features.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <vector>

#include "diagnostics/escape.h"
#include "diagnostics/explanations.h"
#include "diagnostics/report.h"
#include "lsp/expected_tokens.h"
#include "lsp/rename.h"
#include "parser/grammar.h"
#include "scanner/token_rules.h"
#include "vostrel/format.h"

namespace lsp::features {

namespace {

// What the error at which a translation stops adds to what it says: the
// server reads on past it, so a document with several mistakes shows each.
constexpr const char* kStopNote =
    "the translation stops at this error; what follows it is read, not translated";

json position(int32_t line, int32_t column) {
  return {{"line", line - 1}, {"character", column - 1}};
}

json range_of(const SourceSpan& span) {
  return {{"start", position(span.line, span.column)},
          {"end", position(span.end_line, span.end_column)}};
}

// A large answer is written as JSON text at once: a tree of nlohmann-json
// values takes some twenty times the size of its text on the way, and
// holds it until it is written. The objects' keys come in the order the
// tree writes them, sorted.
struct JsonText {
  std::string text;

  JsonText& raw(std::string_view part) {
    text += part;
    return *this;
  }
  JsonText& number(int64_t value) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    text.append(digits, written.ptr);
    return *this;
  }
  JsonText& string(std::string_view value) {
    return raw(json(std::string(value)).dump(-1, ' ', false, json::error_handler_t::replace));
  }
  JsonText& position(int32_t line, int32_t column) {
    return raw("{\"character\":").number(column - 1).raw(",\"line\":").number(line - 1).raw("}");
  }
  JsonText& range(const SourceSpan& span) {
    raw("{\"end\":").position(span.end_line, span.end_column);
    return raw(",\"start\":").position(span.line, span.column).raw("}");
  }
};

json location(const std::string& uri, const SourceSpan& span) {
  return {{"uri", uri}, {"range", range_of(span)}};
}

// The analysis's offset of a position: the analysis reads a CR LF as the
// translator does, as one line end.
int64_t offset_at(Document& document, const Position& at) {
  return document.analysis().offset_in_text(document.offset_of(at));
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
  const int i = a.token_at(offset_at(document, at));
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

// The token row that returns a terminal's code; null for the end of input.
const TokenRule* row_of_terminal(int terminal) {
  for (const TokenRule& rule : kTokenRules)
    if (rule.action == RuleAction::return_token && rule.token == grammar::kTerminals[terminal].code)
      return &rule;
  return nullptr;
}

// The protocol's severities: 1 error, 2 warning, 3 information.
int severity_code(vostrel::Severity severity) {
  if (severity == vostrel::Severity::error) return 1;
  return severity == vostrel::Severity::warning ? 2 : 3;
}

// The translation stops at the first syntax error; the reading the server
// makes goes on past it, so that error says it is the one.
bool stops_translation(Document& document, const vostrel::Diagnostic& d, const std::string& uri) {
  using vostrel::DiagnosticKind;
  if (d.kind != DiagnosticKind::syntax_error) return false;
  for (const vostrel::Diagnostic& first : document.translation(uri).diagnostics)
    if (first.kind == DiagnosticKind::syntax_error) return first.span.offset == d.span.offset;
  return false;
}

json protocol_diagnostic(Document& document, const vostrel::Diagnostic& d, const std::string& uri) {
  json found = {{"range", client_range(document, d.span)},
                {"severity", severity_code(d.severity)},
                {"source", "vostrel"},
                {"code", std::string(vostrel::kind_row(d.kind).code)},
                {"codeDescription", {{"href", "man:vostrel(1)"}}},
                {"message", escaped(vostrel::located_message(d))}};
  const bool stops = stops_translation(document, d, uri);
  if (d.notes.empty() && !stops) return found;
  json related = json::array();
  const auto relate = [&](const SourceSpan& span, const std::string& message) {
    related.push_back({{"location", {{"uri", uri}, {"range", client_range(document, span)}}},
                       {"message", escaped(message)}});
  };
  for (const vostrel::Note& note : d.notes) relate(note.span, note.message);
  if (stops) relate(d.span, kStopNote);
  found["relatedInformation"] = std::move(related);
  return found;
}

// A diagnostic has at most one preferred fix: its first fix-it, which mends
// the mistake itself, else the declaration of the name it repaired.
json quick_fix(Document& document, std::string title, const vostrel::Diagnostic& d,
               const std::string& uri, const SourceSpan& at, const std::string& text,
               bool preferred = true) {
  return {{"title", std::move(title)},
          {"kind", "quickfix"},
          {"isPreferred", preferred},
          {"diagnostics", {protocol_diagnostic(document, d, uri)}},
          {"edit", {{"changes", {{uri, {{{"range", range_of(at)}, {"newText", text}}}}}}}}};
}

// A did-you-mean, or the one token the parser missed.
json fix_action(Document& document, const vostrel::Diagnostic& d, const vostrel::FixIt& fix,
                const std::string& uri) {
  const bool insertion = fix.span.end_offset == fix.span.offset;
  return quick_fix(document, (insertion ? "Insert '" : "Replace with '") + fix.replacement + "'", d,
                   uri, fix.span, fix.replacement, &fix == &d.fixes.front());
}

// A name the translator declared for the user: declared in the source, at
// the end of the variable list of the definition that uses it. The report is
// found by its line and column, which the translator and the analysis count
// alike, a CR LF as one line end.
json declaration_action(Document& document, const vostrel::Diagnostic& d, const std::string& uri) {
  using vostrel::DiagnosticKind;
  if (d.kind != DiagnosticKind::undeclared_in_assignment &&
      d.kind != DiagnosticKind::undeclared_in_expression &&
      d.kind != DiagnosticKind::undeclared_in_call)
    return nullptr;
  const Analysis& a = document.analysis();
  const int token = a.token_starting(d.span.line, d.span.column);
  if (token < 0 || a.symbol_of[static_cast<size_t>(token)] < 0) return nullptr;
  const Symbol& name = a.symbols[a.symbol_of[static_cast<size_t>(token)]];
  const int definition = a.definition_of_token(static_cast<size_t>(token));
  if (name.kind != SymbolKind::first_use || definition < 0) return nullptr;
  const Symbol& owner = a.symbols[name.owner];
  const std::optional<size_t> end = a.definitions[definition].variables_end;
  if (!end) return nullptr;
  const SourceSpan semicolon = a.span(*end);
  const SourceSpan at = {semicolon.offset, semicolon.offset, semicolon.line,
                         semicolon.column, semicolon.line,   semicolon.column};
  return quick_fix(
      document,
      "Declare '" + std::string(name.name) + "' as a variable of '" + std::string(owner.name) + "'",
      d, uri, at, ", " + std::string(name.name), d.fixes.empty());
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
  return location(uri, a.span(a.symbols[symbol].declaration));
}

json references(Document& document, const std::string& uri, const Position& at, bool declaration) {
  const int symbol = symbol_at(document, at);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  json found = json::array();
  for (size_t i : a.occurrences(symbol))
    if (declaration || a.use_of[i] != Use::declaration) found.push_back(location(uri, a.span(i)));
  return found;
}

json highlight(Document& document, const Position& at) {
  const int symbol = symbol_at(document, at);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  json found = json::array();
  for (size_t i : a.occurrences(symbol)) {
    const int kind = a.use_of[i] == Use::write ? 3 : a.use_of[i] == Use::declaration ? 1 : 2;
    found.push_back({{"range", range_of(a.span(i))}, {"kind", kind}});
  }
  return found;
}

json prepare_rename(Document& document, const Position& at, std::string& error) {
  int token = -1;
  const int symbol = symbol_at(document, at, &token);
  const Analysis& a = document.analysis();
  if (token < 0 || a.tokens[static_cast<size_t>(token)].code != ID) return nullptr;
  error = rename_refused_at(a, static_cast<size_t>(token));
  if (!error.empty()) return nullptr;
  return {{"range", range_of(a.span(static_cast<size_t>(token)))},
          {"placeholder", std::string(a.symbols[symbol].name)}};
}

// A longer name can make a translated text outgrow the translator's tables
// (a statement holds at most 999 bytes): the renamed text is translated, and
// a translation limit that it reaches and the text as it is does not is the
// refusal.
std::string limit_reached(Document& document, const std::string& uri,
                          const std::vector<size_t>& renamed, const std::string& new_name) {
  const auto limit = [](const vostrel::Result& result) -> const vostrel::Diagnostic* {
    for (const vostrel::Diagnostic& d : result.diagnostics)
      if (d.kind == vostrel::DiagnosticKind::translation_limit) return &d;
    return nullptr;
  };
  if (limit(document.translation(uri)) != nullptr) return {};
  const Analysis& a = document.analysis();
  std::string text;
  size_t from = 0;
  for (size_t i : renamed) {
    text.append(a.text.substr(from, static_cast<size_t>(a.tokens[i].offset) - from));
    text += new_name;
    from = static_cast<size_t>(a.tokens[i].offset) + a.tokens[i].length;
  }
  text.append(a.text.substr(from));
  vostrel::Options options;
  options.all_diagnostics = false;
  const vostrel::Result result = vostrel::translate(text, options, uri);
  const vostrel::Diagnostic* reached = limit(result);
  if (reached == nullptr) return {};
  return "cannot rename '" + std::string(a.text_of(renamed.front())) + "': the renamed source " +
         "stops at line " + std::to_string(reached->span.line) + ": " + reached->message;
}

json rename(Document& document, const std::string& uri, const Position& at,
            const std::string& new_name, std::string& error) {
  int token = -1;
  const int symbol = symbol_at(document, at, &token);
  const Analysis& a = document.analysis();
  if (token < 0 || a.tokens[static_cast<size_t>(token)].code != ID) return nullptr;
  error = rename_refused_at(a, static_cast<size_t>(token));
  if (error.empty()) error = rename_refused(a, symbol, new_name);
  if (!error.empty()) return nullptr;
  const std::vector<size_t> renamed = a.occurrences(symbol);
  error = limit_reached(document, uri, renamed, new_name);
  if (!error.empty()) return nullptr;
  json edits = json::array();
  for (size_t i : renamed) edits.push_back({{"range", range_of(a.span(i))}, {"newText", new_name}});
  return {{"changes", {{uri, edits}}}};
}

// Each definition with the names declared in its own text; its answer is
// one of the largest, and is written as text (JsonText).
std::string document_symbols(Document& document) {
  const Analysis& a = document.analysis();
  JsonText found;
  found.raw("[");
  for (const Definition& d : a.definitions) {
    if (&d != &a.definitions.front()) found.raw(",");
    found.raw("{\"children\":[");
    for (size_t k = 0; k < d.names.size(); ++k) {
      const Symbol& name = a.symbols[d.names[k]];
      const SourceSpan span = a.span(name.declaration);
      found.raw(k == 0 ? "{\"detail\":" : ",{\"detail\":").string(kind_word(name.kind));
      found.raw(",\"kind\":13,\"name\":").string(name.name);
      found.raw(",\"range\":").range(span).raw(",\"selectionRange\":").range(span).raw("}");
    }
    const SourceSpan whole = join(a.span(d.first_token), a.span(d.last_token));
    found.raw("],\"detail\":").string(signature_of(a, d.function));
    found.raw(",\"kind\":12,\"name\":").string(a.symbols[d.function].name);
    found.raw(",\"range\":").range(whole);
    found.raw(",\"selectionRange\":").range(a.span(d.first_token + 1)).raw("}");
  }
  found.raw("]");
  return std::move(found.text);
}

json hover(Document& document, const Position& at) {
  int token = -1;
  const int symbol = symbol_at(document, at, &token);
  if (symbol < 0) return nullptr;
  const Analysis& a = document.analysis();
  const Symbol& s = a.symbols[symbol];
  const int32_t line = a.span(s.declaration).line;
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
          {"range", range_of(a.span(static_cast<size_t>(token)))}};
}

namespace {

bool earlier(const Position& a, const Position& b) {
  return a.line < b.line || (a.line == b.line && a.character < b.character);
}

// Whether the mark of a report's span holds `at`: an empty one marks the
// place where it stands.
bool mark_holds(Document& document, const SourceSpan& span, const Position& at) {
  const Position start = document.protocol_position(span.line, span.column);
  const Position end = document.protocol_position(span.end_line, span.end_column);
  if (!earlier(start, end)) return at.line == start.line && at.character == start.character;
  return !earlier(at, start) && earlier(at, end);
}

// The explanation's parts in Markdown, its examples as the language's code.
std::string explanation_markdown(vostrel::DiagnosticKind kind) {
  const vostrel::DiagnosticKindRow& row = vostrel::kind_row(kind);
  const vostrel::Explanation& e = vostrel::explanation_of(kind);
  std::string text = "**" + std::string(row.code) + "** `" + std::string(row.id) + "`\n\n" +
                     std::string(e.meaning) + "\n\n";
  if (!e.wrong.empty())
    text += "Gives it:\n```vostrel\n" + std::string(e.wrong) + "```\nWritten right:\n```vostrel\n" +
            std::string(e.right) + "```\n";
  return text + "What the translator does: " + std::string(e.repair);
}

}  // namespace

json with_explanations(json found, Document& document, const std::string& uri, const Position& at) {
  constexpr std::string_view kRule = "\n\n---\n\n";
  std::string explained;
  json range;
  std::vector<vostrel::DiagnosticKind> shown;
  for (const vostrel::Diagnostic& d : document.translation(uri).diagnostics) {
    if (!mark_holds(document, d.span, at)) continue;
    if (std::find(shown.begin(), shown.end(), d.kind) != shown.end()) continue;
    shown.push_back(d.kind);
    if (!explained.empty()) explained += kRule;
    explained += explanation_markdown(d.kind);
    if (range.is_null()) range = client_range(document, d.span);
  }
  if (explained.empty()) return found;
  if (found.is_null())
    return {{"contents", {{"kind", "markdown"}, {"value", explained}}}, {"range", range}};
  json& value = found["contents"]["value"];
  value = value.get<std::string>() + std::string(kRule) + explained;
  return found;
}

json signature_help(Document& document, const Position& at) {
  const Analysis& a = document.analysis();
  const std::optional<CallAround> call = a.call_around(a.tokens_before(offset_at(document, at)));
  if (!call) return nullptr;
  const int function = a.symbol_of[call->name];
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
          {"activeParameter", call->argument}};
}

json completion(Document& document, const Position& at) {
  const Analysis& a = document.analysis();
  const int64_t offset = offset_at(document, at);
  size_t before = a.tokens_before(offset);
  // A word being typed is no part of what comes before it.
  if (before > 0 && a.span(before - 1).end_offset == offset && a.tokens[before - 1].code == ID)
    --before;
  // What may come next is the parse tables' own answer: the parser's run
  // over the tokens before the cursor, which up to the stop is the step the
  // parse took (the tree keeps no parse states), refuses what the grammar
  // refuses after a parse error, and reads on after a translation limit as
  // the grammar does. The keywords among its terminals are those whose
  // token row is a keyword's; the functions are offered where a name may
  // be a call's (not the output's name, nor a call's argument).
  json items = json::array();
  bool names = false;
  const Acceptable next = acceptable_after(a.tokens, before);
  for (int terminal : next.terminals) {
    if (terminal == grammar::id) names = true;
    const TokenRule* row = row_of_terminal(terminal);
    if (row != nullptr && row->group == TokenGroup::keyword)
      items.push_back({{"label", row->shown}, {"kind", 14}});
  }
  const int definition = a.definition_at(offset);
  const bool in_body = definition >= 0 && a.definitions[definition].variables_end &&
                       before > *a.definitions[definition].variables_end;
  if (!names || !in_body) return items;
  const Symbol& f = a.symbols[a.definitions[definition].fills];
  for (const auto* list : {&f.parameters, &f.variables})
    for (int s : *list)
      if (a.symbols[s].declaration < before)
        items.push_back({{"label", std::string(a.symbols[s].name)},
                         {"kind", 6},
                         {"detail", kind_word(a.symbols[s].kind)}});
  // The functions defined so far, each once.
  for (int d = 0; next.call && d <= definition; ++d) {
    const int s = a.definitions[d].function;
    if (a.symbols[s].declaration != a.definitions[d].first_token + 1) continue;
    const Symbol& g = a.symbols[s];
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

// The largest answer the server gives, five numbers a token: it is written
// as text (JsonText).
std::string semantic_tokens(Document& document) {
  enum Type { keyword, function, parameter, variable, number, operator_ };
  const Analysis& a = document.analysis();
  JsonText found;
  found.raw("{\"data\":[");
  int64_t line = 1, column = 1;
  bool first = true;
  for (size_t i = 0; i + 1 < a.tokens.size(); ++i) {
    const Token& t = a.tokens[i];
    int type = -1;
    if (t.group == TokenGroup::keyword) type = keyword;
    if (t.group == TokenGroup::number) type = number;
    if (t.group == TokenGroup::arithmetic || t.group == TokenGroup::comparison || t.code == '=')
      type = operator_;
    if (t.code == ID) {
      // A name that names nothing is a function's where it stands as a
      // call's or a function's name, a variable's anywhere else.
      const int s = a.symbol_of[i];
      const bool function_name = a.is_call(i) || a.names_function(i);
      const SymbolKind kind = s >= 0          ? a.symbols[s].kind
                              : function_name ? SymbolKind::function
                                              : SymbolKind::variable;
      type = kind == SymbolKind::function    ? function
             : kind == SymbolKind::parameter ? parameter
                                             : variable;
    }
    if (type < 0) continue;
    const int modifiers = a.symbol_of[i] >= 0 && a.use_of[i] == Use::declaration ? 1 : 0;
    if (!first) found.raw(",");
    first = false;
    found.number(t.line - line).raw(",");
    found.number(t.line == line ? t.column - column : t.column - 1).raw(",");
    found.number(t.length).raw(",").number(type).raw(",").number(modifiers);
    line = t.line;
    column = t.column;
  }
  found.raw("]}");
  return std::move(found.text);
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
