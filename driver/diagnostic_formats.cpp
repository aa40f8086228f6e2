#include "driver/diagnostic_formats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr DiagnosticKindInfo kKinds[] = {
    {"syntax-error", Severity::error, "The source breaks the grammar; the parse stops there."},
    {"stack-overflow", Severity::error,
     "The source nests deeper than the parser's stack holds; the parse stops there."},
    {"translation-limit", Severity::error,
     "The source overflows one of the translator's tables; nothing is written."},
    {"scanner-failure", Severity::error, "The source could not be read; nothing is written."},
    {"out-of-memory", Severity::error, "Memory ran out; nothing is written."},
    {"undeclared-in-assignment", Severity::warning,
     "A name assigned to is no parameter or variable; it is declared as a variable."},
    {"undeclared-in-expression", Severity::warning,
     "A name read is no parameter or variable; it is declared as a variable."},
    {"undeclared-in-call", Severity::warning,
     "A call's argument is no parameter or variable; it is declared as a variable."},
    {"undeclared-function", Severity::warning,
     "No earlier function has this name and number of parameters; the call becomes 0."},
    {"function-redeclared", Severity::warning,
     "A second function of the same name; its definition joins the first one."},
    {"output-not-declared", Severity::warning,
     "The output is no parameter or variable; the function returns 0."},
    {"variable-is-parameter", Severity::warning,
     "A variable named like a parameter; the variable is not declared."},
    {"too-many-parameters", Severity::warning,
     "More than 100 parameters; the first ones of the source are dropped."},
    {"too-many-variables", Severity::warning,
     "More than 100 variables; the first ones of the source are dropped."},
    {"too-many-statements", Severity::warning,
     "More than 100 statements; the first ones of the source are dropped."},
    {"isolated-expression", Severity::warning,
     "An expression standing alone; it is commented out, so never evaluated."},
    {"invalid-assignment", Severity::warning, "An assignment written with '=='; read as '='."},
    {"c-keyword", Severity::warning, "A name that is a C keyword; C will reject the program."},
    {"c-wrapper-name", Severity::warning,
     "A name that the generated main uses; C will reject the program or call the wrong "
     "function."},
    {"c-library-function", Severity::warning,
     "A name of a C library function; C will reject the definition or call the library's."},
    {"parameter-declared-twice", Severity::warning,
     "A parameter declared twice; C will reject the second declaration."},
    {"variable-declared-twice", Severity::warning,
     "A variable declared twice; C will reject the second declaration."},
    {"comment-in-isolated-expression", Severity::warning,
     "An isolated expression holds a repair comment; its comment nests another."},
    {"doubled-assignment-undeclared", Severity::warning,
     "A name assigned with '==' is not declared; C will reject the program."},
    {"main-never-defined", Severity::warning,
     "The header names a main function the source never defines; the program does nothing."},
};

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "error";
}

bool from_standard_input(std::string_view file) {
  return file == "<stdin>";
}

Json json_place(const SourceSpan& span) {
  return {{"line", span.line},
          {"column", span.column},
          {"end_line", span.end_line},
          {"end_column", span.end_column}};
}

Json json_diagnostic(const FormattedDiagnostic& d, std::string_view file) {
  Json notes = Json::array();
  for (const std::string& note : d.notes) {
    Json entry = {{"message", note}};
    entry.update(json_place(d.span));
    notes.push_back(std::move(entry));
  }
  Json entry = {{"kind", d.kind},
                {"severity", severity_name(d.severity)},
                {"message", d.message},
                {"name", d.name},
                {"file", file}};
  entry.update(json_place(d.span));
  entry["notes"] = std::move(notes);
  return entry;
}

// A file name as a relative URI reference: the bytes a path may hold
// unescaped stay as they are, every other one is percent-encoded.
std::string uri_of(std::string_view file) {
  std::string uri;
  for (unsigned char c : file) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

Json sarif_artifact(std::string_view file) {
  if (from_standard_input(file)) return {{"description", {{"text", "standard input"}}}};
  return {{"uri", uri_of(file)}};
}

// Columns count bytes; the source language is ASCII up to the byte that
// ends it, so every column is a code point too.
Json sarif_location(const SourceSpan& span, std::string_view file) {
  Json region = {{"startLine", span.line},    {"startColumn", span.column},
                 {"endLine", span.end_line},  {"endColumn", span.end_column},
                 {"byteOffset", span.offset}, {"byteLength", span.end_offset - span.offset}};
  return {{"physicalLocation", {{"artifactLocation", sarif_artifact(file)}, {"region", region}}}};
}

Json sarif_rule(const DiagnosticKindInfo& kind) {
  return {{"id", kind.id},
          {"shortDescription", {{"text", kind.description}}},
          {"defaultConfiguration", {{"level", severity_name(kind.severity)}}}};
}

const DiagnosticKindInfo* kind_info(std::string_view kind) {
  const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [kind](const DiagnosticKindInfo& k) { return k.id == kind; });
  return found == std::end(kKinds) ? nullptr : found;
}

// The rules of the log are the kinds its results have, in the order they
// first arise, so a log holds no more than it uses; each result names its
// rule by id and by index.
struct Rules {
  Json list = Json::array();
  std::vector<std::string_view> ids;

  int index_of(std::string_view kind) {
    const auto found = std::find(ids.begin(), ids.end(), kind);
    if (found != ids.end()) return static_cast<int>(found - ids.begin());
    const DiagnosticKindInfo* info = kind_info(kind);
    if (info == nullptr) return -1;
    ids.push_back(kind);
    list.push_back(sarif_rule(*info));
    return static_cast<int>(ids.size()) - 1;
  }
};

Json sarif_result(const FormattedDiagnostic& d, std::string_view file, Rules& rules) {
  Json result = {{"ruleId", d.kind}};
  if (int index = rules.index_of(d.kind); index >= 0) result["ruleIndex"] = index;
  result["level"] = severity_name(d.severity);
  result["message"] = {{"text", d.message}};
  result["locations"] = Json::array({sarif_location(d.span, file)});
  if (!d.notes.empty()) {
    Json related = Json::array();
    for (const std::string& note : d.notes) {
      Json location = sarif_location(d.span, file);
      location["id"] = related.size();
      location["message"] = {{"text", note}};
      related.push_back(std::move(location));
    }
    result["relatedLocations"] = std::move(related);
  }
  return result;
}

// A byte that is not UTF-8 (a source may hold any byte, and a syntax error
// quotes the token it stopped at) becomes U+FFFD; JSON holds text only.
std::string text_of(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::span<const DiagnosticKindInfo> diagnostic_kinds() {
  return kKinds;
}

std::string diagnostics_json(std::span<const FormattedDiagnostic> diagnostics,
                             std::string_view file) {
  Json document = Json::array();
  for (const FormattedDiagnostic& d : diagnostics) document.push_back(json_diagnostic(d, file));
  return text_of(document);
}

std::string diagnostics_sarif(std::span<const FormattedDiagnostic> diagnostics,
                              std::string_view file, std::string_view version) {
  Rules rules;
  Json results = Json::array();
  for (const FormattedDiagnostic& d : diagnostics) results.push_back(sarif_result(d, file, rules));
  Json driver = {{"name", "vostrel"}, {"version", version}, {"rules", std::move(rules.list)}};
  Json run = {{"tool", {{"driver", std::move(driver)}}},
              {"columnKind", "unicodeCodePoints"},
              {"results", std::move(results)}};
  Json log = {{"$schema",
               "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
               "sarif-schema-2.1.0.json"},
              {"version", "2.1.0"},
              {"runs", Json::array({std::move(run)})}};
  return text_of(log);
}
