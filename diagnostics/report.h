// The one report path of a translation. A problem is reported once, as a
// Diagnostic; the report puts it into each view that is listening: the C
// comment on standard output, the located report on standard error, the
// trace's line and the list a caller of the library reads.
//
// A fatal failure (a translation limit, a scanner failure, exhausted memory)
// is reported like any other, and then marks the translation stopped: the
// parts that raised it return something harmless, the parse engine ends at
// its next step, and every report after it is dropped, so the views show
// exactly what a run that ended at that point shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/located.h"
#include "diagnostics/position.h"

namespace vostrel {

// Bytes bound for one standard stream: collected in `text`, or written to
// `stream` when one is given; dropped when `discard` is set.
//
// A stream that no one watches as it grows (a file, a pipe) is written in
// blocks when `gather` is set: the bytes wait in `text` until a block is full
// or flush is called. A source with thousands of reports would otherwise pay
// one system call for each of them.
inline constexpr size_t kGatheredBytes = 65536;

struct TextSink {
  std::string text;
  std::FILE* stream = nullptr;
  bool discard = false;
  bool gather = false;

  void write(std::string_view bytes);
  // Writes what waits for the stream.
  void flush();
};

// Told each diagnostic that has a comment, right after the comment is
// written: the trace shows it among the steps that led to it.
struct DiagnosticListener {
  virtual ~DiagnosticListener() = default;
  virtual void diagnostic(const Diagnostic& d) = 0;
};

struct Reporter {
  TextSink comments;  // the C comments, for standard output
  TextSink errors;    // located reports and the trace, for standard error
  // What the translation's options ask of the report, as they were given:
  // located reports or not, which warnings, what makes an error, and whether
  // `diagnostics` keeps every diagnostic (fatal ones are kept always). A
  // reporter on its own keeps only those.
  ReportSettings settings = {.all_diagnostics = false};
  LocatedStyle style;
  std::vector<Diagnostic> diagnostics;
  DiagnosticListener* listener = nullptr;
  // The line a span starts on, without its newline; false when the source
  // text is no longer at hand (nothing is quoted then).
  bool (*quote_line)(const void* source, const SourceSpan& span, std::string& line) = nullptr;
  const void* source = nullptr;
  // What a fatal failure points at: the construct an action is recording,
  // else the token read last; neither before the first token.
  const SourceSpan* token = nullptr;
  bool in_construct = false;
  SourceSpan construct{};

  // The report that stops the parse (a syntax error, a stack overflow) is
  // located even without settings.locations, found as the located reports
  // find it: --run, whose own report then says that the program was not
  // run, shows its cause.
  bool locate_parse_stop = false;

  int commented = 0;  // comments written
  int promoted = 0;   // named warnings reported as errors
  bool stopped = false;

  // Whether a report goes anywhere but the comments; checks made only for
  // the located warnings are skipped when it does not.
  // Warnings made errors fail the run even when nothing shows them.
  bool listening() const {
    return settings.locations || settings.all_diagnostics || settings.warnings_as_errors ||
           locate_parse_stop;
  }
  bool warning_on(DiagnosticKind kind) const;

  // Reports `d` in every view; the line quoted is `line` when given, else
  // what quote_line finds. Nothing once the translation has stopped.
  void report(Diagnostic d, const std::string* line = nullptr);
  // Reports the fatal failure and stops the translation; a second failure
  // changes nothing.
  void fail(DiagnosticKind kind, std::string_view message);
  // The message of the failure that stopped the translation.
  const std::string& failure() const;

  // Whether the settings make `d` an error: a named warning under -W error,
  // a repair under --strict.
  bool made_error(const Diagnostic& d) const;
  // The mark after a located message that says so, or names the warning.
  std::string mark(const Diagnostic& d) const;

  // Holding. A misspelt keyword is read as a name, and the name is repaired
  // (declared, its statement commented out) before the parse stops at the
  // token after it. While a parse holds, a report waits, its located text
  // put together already, until the parse has read the second token after
  // the one it was made at: past the end of its statement and the start of
  // the next. A syntax error then takes the reports about its own place
  // (fold_into); the rest go out as they were. Only a statement's reports
  // wait, so a long source is still reported as it is read. The comments
  // are written at once; with a trace, which shows each located report
  // among its steps, only the list waits.
  void hold();
  // A token is read: what waited since before the token read before it goes out.
  void token_read();
  // Everything held goes out, and holding ends.
  void release();
  // The held reports at `d`'s place become `d`'s notes, a repair as one
  // note, a located-only warning left out: they came from the same mistake.
  void fold_into(Diagnostic& d);

 private:
  // The report being put together, and the line it quotes: kept from one
  // report to the next, so that thousands of them allocate nothing.
  std::string located_text_;
  std::string quoted_line_;
  // On one terminal a comment ends without a newline; the next located
  // report starts with one.
  bool line_open_ = false;

  struct Held {
    Diagnostic d;
    size_t text_end;  // in held_text_, where the text of the report ends
    uint64_t read;    // tokens read when it was made
  };
  bool holding_ = false;
  uint64_t tokens_read_ = 0;
  std::vector<Held> held_;
  std::string held_text_;

  // Puts the located report together in located_text_.
  void compose_located(const Diagnostic& d, std::string_view mark, const std::string* line);
  void write_text(std::string_view text);
  void put_out(Diagnostic& d, std::string_view text);
  void release_until(size_t count);
};

// "translation limit exceeded: " and what was exceeded, its capacity written
// from the table's constant: limit_message("more than ", 100, " functions").
std::string limit_message(std::string_view before, long capacity, std::string_view after);

// The text of the located report's first line: the comment's text, then what
// it concerns; for a syntax error, what the parser expected there.
std::string located_message(const Diagnostic& d);

}  // namespace vostrel
