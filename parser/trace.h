// The parse trace: every step of a parse as one line of plain text, in the
// order the steps happen, so that two traces compare with diff. Numbers are
// the grammar's own: rules as parser/grammar.h numbers them, states as the
// table construction numbers them. The lines:
//
//   token LINE:COLUMN NAME 'SPELLING'    a token read; $other names a code of no
//                                        terminal; the end of input has no spelling
//   shift to state N
//   reduce rule N: LHS -> RHS            nothing after the arrow for an empty right side
//   diagnostic: MESSAGE                  as the comment on standard output has it
//   stack grows to N entries
//   accept | parse error | parser stack overflow
#pragma once

#include <string>

#include "diagnostics/report.h"
#include "parser/engine.h"

struct Scanner;

// Made the reporter's listener, the trace also shows each diagnostic that has
// a comment.
class ParseTrace final : public ParseObserver, public vostrel::DiagnosticListener {
 public:
  // Writes to `out`; the spellings are the scanner's text of the token.
  ParseTrace(vostrel::TextSink& out, const Scanner& scanner) : out_(out), scanner_(scanner) {}
  ParseTrace(const ParseTrace&) = delete;
  ParseTrace& operator=(const ParseTrace&) = delete;

  void token(int code, int terminal, const SourceSpan& where) override;
  void shift(int state) override;
  void reduce(int rule) override;
  void grow(int capacity) override;
  void end(int result) override;
  void diagnostic(const vostrel::Diagnostic& d) override;

 private:
  void write_line(std::string line);
  vostrel::TextSink& out_;
  const Scanner& scanner_;
};
