#include "driver/diagnostic_formats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "diagnostics/escape.h"
#include "diagnostics/located.h"
#include "diagnostics/report.h"

namespace {

using Json = nlohmann::ordered_json;
using vostrel::Diagnostic;
using vostrel::DiagnosticKind;
using vostrel::Severity;
using vostrel::SourceSpan;

bool from_standard_input(std::string_view file) {
  return file == "<stdin>";
}

std::string_view kind_id(DiagnosticKind kind) {
  return vostrel::kind_row(kind).id;
}

std::string_view kind_code(DiagnosticKind kind) {
  return vostrel::kind_row(kind).code;
}

Json json_place(const SourceSpan& span) {
  return {{"line", span.line},
          {"column", span.column},
          {"end_line", span.end_line},
          {"end_column", span.end_column}};
}

Json json_notes(const std::vector<vostrel::Note>& notes) {
  Json list = Json::array();
  for (const vostrel::Note& note : notes) {
    Json entry = {{"message", escaped(note.message)}};
    entry.update(json_place(note.span));
    list.push_back(std::move(entry));
  }
  return list;
}

Json json_diagnostic(const Diagnostic& d, std::string_view file) {
  Json entry = {{"kind", kind_id(d.kind)},
                {"code", kind_code(d.kind)},
                {"severity", severity_name(d.severity)},
                {"message", escaped(vostrel::located_message(d))},
                {"name", escaped(d.name)},
                {"file", file}};
  entry.update(json_place(d.span));
  entry["notes"] = json_notes(d.notes);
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

// A rule's id is the kind's code, stable and opaque as SARIF asks; its name
// is the kind's id, the one -W takes.
Json sarif_rule(DiagnosticKind kind) {
  return {{"id", kind_code(kind)},
          {"name", kind_id(kind)},
          {"shortDescription", {{"text", kind_description(kind)}}},
          {"defaultConfiguration", {{"level", severity_name(vostrel::kind_row(kind).severity)}}}};
}

// The rules of the log are the kinds its results have, in the order they
// first arise, so a log holds no more than it uses; each result names its
// rule by id and by index.
struct Rules {
  Json list = Json::array();
  std::vector<DiagnosticKind> kinds;

  int index_of(DiagnosticKind kind) {
    const auto found = std::find(kinds.begin(), kinds.end(), kind);
    if (found != kinds.end()) return static_cast<int>(found - kinds.begin());
    kinds.push_back(kind);
    list.push_back(sarif_rule(kind));
    return static_cast<int>(kinds.size()) - 1;
  }
};

Json sarif_result(const Diagnostic& d, std::string_view file, Rules& rules) {
  Json result = {{"ruleId", kind_code(d.kind)}, {"ruleIndex", rules.index_of(d.kind)}};
  result["level"] = severity_name(d.severity);
  result["message"] = {{"text", escaped(vostrel::located_message(d))}};
  result["locations"] = Json::array({sarif_location(d.span, file)});
  if (!d.notes.empty()) {
    Json related = Json::array();
    for (const vostrel::Note& note : d.notes) {
      Json location = sarif_location(note.span, file);
      location["id"] = related.size();
      location["message"] = {{"text", escaped(note.message)}};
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

std::string_view kind_description(DiagnosticKind kind) {
  return vostrel::kind_row(kind).description;
}

std::string diagnostics_json(std::span<const Diagnostic> diagnostics, std::string_view file) {
  Json document = Json::array();
  for (const Diagnostic& d : diagnostics) document.push_back(json_diagnostic(d, file));
  return text_of(document);
}

std::string run_report_json(const std::optional<vostrel::RunReport>& report,
                            std::string_view file) {
  if (!report) return text_of(nullptr);
  Json entry = {{"severity", severity_name(report->severity)},
                {"message", escaped(report->message)},
                {"file", file}};
  entry.update(json_place(report->span));
  entry["notes"] = json_notes(report->notes);
  return text_of(entry);
}

std::string diagnostics_sarif(std::span<const Diagnostic> diagnostics, std::string_view file,
                              std::string_view version) {
  Rules rules;
  Json results = Json::array();
  for (const Diagnostic& d : diagnostics) results.push_back(sarif_result(d, file, rules));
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
