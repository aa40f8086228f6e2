// The scanner's interface to the parse engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "diagnostics/position.h"
#include "scanner/identifier_table.h"
#include "scanner/source_lines.h"
#include "scanner/tokens.h"

struct InputBuffer;

// The state of one scanner reading one stream. yylex runs the global
// instance on yyin; tests build their own over a stream of their choosing.
struct Scanner {
  enum class Refill { more_input, final_token, end_of_input };

  std::FILE* in = nullptr;  // null at the first call means standard input
  IdentifierTable* identifiers = &identifier_table;
  InputBuffer* current_buffer = nullptr;
  int32_t scan_position = 0;  // where the next match starts
  char held_byte = '\0';      // the byte that the NUL ending `text` replaced
  int last_accept_state = 0;
  int32_t last_accept_position = 0;
  int32_t match_start = 0;
  bool needs_init = true;
  char* text = nullptr;
  int leng = 0;
  SemanticValue value{};
  SourceSpan location = kStartOfSource;  // of the last token, or of the end of input
  SourceLines lines;

  // The next token code, 0 at end of input; sets `value` for ID and NUM.
  int lex();
  // Frees the input buffer and returns to the state before the first lex;
  // the stream and the identifier table are the caller's.
  void release();
  // The source line that `span` starts on, without its newline, up to
  // kMaxRetainedText bytes; false when the scanner holds none of it. The
  // rest of the line is read ahead when it is not read yet.
  bool quote_line(const SourceSpan& span, std::string& line);

  // The steps of lex.
  void start_up();
  void step_over_whitespace();
  int next_match(int state, int32_t position);
  int run_automaton(int state, int32_t& position, int& pending_state);
  int select(int state, int32_t position);
  void deliver(int32_t end);
  int rescan_pending();
  int step_over_nul(int state);
  Refill refill_buffer();
  void restart_input();
  int byte_at(int64_t offset) const;
  void read_rest_of_line(int64_t line_start);
};

// The scanner that yylex runs; its buffer is created at the first call and
// kept to the end of the run.
extern Scanner scanner;

// The interface the parse engine and the entry use, by its usual names. Each
// is the global scanner's own field, not a copy of it.
extern FILE*& yyin;            // the source; null means standard input
extern char*& yytext;          // the matched text, valid until the next yylex
extern int& yyleng;            // its length in bytes
extern SemanticValue& yylval;  // the value of the last ID or NUM
extern SourceSpan& yylloc;     // where the last token, or the end of input, stands

// Returns the next token code, 0 at end of input.
int yylex();
// The global scanner's quote_line, in the form the located channel takes.
bool quote_source_line(const SourceSpan& span, std::string& line);
int yywrap();
