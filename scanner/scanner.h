// The scanner's interface to the parse engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "diagnostics/position.h"
#include "diagnostics/report.h"
#include "scanner/block_width.h"
#include "scanner/identifier_table.h"
#include "scanner/source_lines.h"
#include "scanner/tokens.h"

struct InputBuffer;

// The state of one scanner reading one source: a stream, or text in memory.
// The members text, leng, value and location are what the parse engine and
// its observers read of the token just returned.
//
// A failure (a translation limit, a read error, exhausted memory) is
// reported to `reporter`, and from then on lex returns end of input.
struct Scanner {
  enum class Refill { more_input, final_token, end_of_input };

  std::FILE* in = nullptr;            // null at the first call means standard input
  const char* source_text = nullptr;  // read instead of `in` when not null
  size_t source_size = 0;
  IdentifierTable* identifiers = nullptr;
  vostrel::Reporter* reporter = nullptr;
  bool stopped = false;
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
  BlockWidth block_width = fastest_block_width();  // of the skips over runs

  // The next token code, 0 at end of input; sets `value` for ID and NUM.
  int lex();
  // Frees the input buffer and returns to the state before the first lex;
  // the stream and the identifier table are the caller's.
  void release();
  // The source line that `span` starts on, without its newline, up to
  // kMaxRetainedText bytes; false when the scanner holds none of it. The
  // rest of the line is read ahead when it is not read yet.
  bool quote_line(const SourceSpan& span, std::string& line);
  // How many bytes of the source follow the one-byte token at `span`,
  // reading the rest of the stream to count them; -1 when the stream is a
  // terminal, which is not waited for.
  int64_t bytes_after(const SourceSpan& span);
  // Reads `source` instead of a stream; it must outlive the scanner's use.
  void read_text(std::string_view source);

  // Reports the failure and stops: lex returns end of input from now on.
  int fail(vostrel::DiagnosticKind kind, const char* message);
  // The steps of lex.
  bool start_up();  // false when there is no memory for the buffer
  int step_over_whitespace(int32_t& position);
  int next_match(int state, int32_t position);
  int run_automaton(int state, int32_t& position, int& pending_state);
  const unsigned char* skip_loop(int state, const unsigned char* p);
  int select(int state, int32_t position);
  void deliver(int32_t end);
  int rescan_pending();
  int step_over_nul(int state);
  Refill refill_buffer();
  int32_t read_source(int32_t at, int32_t room);
  void before_waiting();
  void restart_input();
  int byte_at(int64_t offset) const;
  void read_rest_of_line(int64_t line_start);
};
