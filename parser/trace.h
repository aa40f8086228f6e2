// The parse trace: every step of a parse as one line of plain text, in the
// order the steps happen, so that two traces compare with diff. Numbers are
// the grammar's own: rules as parser/grammar.h numbers them, states as the
// table construction numbers them. The lines:
//
//   token LINE:COLUMN NAME 'SPELLING'    a token read; $other names a code of no
//                                        terminal; the end of input has no spelling
//   shift to state N
//   reduce rule N: LHS -> RHS            nothing after the arrow for an empty right side
//   diagnostic: MESSAGE                  as yyerror reports it
//   stack grows to N entries
//   accept | parse error | parser stack overflow
#pragma once

#include <cstdio>
#include <string>

#include "parser/engine.h"

class ParseTrace final : public ParseObserver {
 public:
  // Writes to `out`; the spellings are the scanner's yytext. Until it is
  // destroyed, the trace also receives the diagnostics yyerror reports.
  explicit ParseTrace(std::FILE* out);
  ~ParseTrace() override;
  ParseTrace(const ParseTrace&) = delete;
  ParseTrace& operator=(const ParseTrace&) = delete;

  void token(int code, int terminal, const SourceSpan& where) override;
  void shift(int state) override;
  void reduce(int rule) override;
  void grow(int capacity) override;
  void end(int result) override;
  void diagnostic(const char* message);

 private:
  void write_line(std::string line);
  std::FILE* out_;
};
