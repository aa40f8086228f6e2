// The scanner: longest-match tokens by the automaton of token_rules.h, read in
// place from one buffer that is refilled from the source: a stream, or text in
// memory.
//
// The two NUL bytes after the buffer's data end every match, so the matching
// loop makes no bounds test: a NUL leads to the end-of-buffer state, and only
// then does the scanner ask whether the NUL is a byte of the source (it is
// stepped over as an other byte) or the end of the data (the buffer is
// refilled). A refill moves the pending text, the part of the match read so
// far, to the front of the buffer and carries on matching in the state that
// the text had reached, so a match spanning many refills costs no more than
// reading it once. Whitespace, whose text no one reads, is not carried: a
// refill drops it and matching starts afresh after it. `match_start`,
// `scan_position` and `last_accept_position` are indexes into the storage,
// because a refill may move it.
#include "scanner/scanner.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "diagnostics/report.h"
#include "scanner/block_skip.h"
#include "scanner/input_buffer.h"

namespace {

using block_skip::in_run;
using block_skip::kAutomaton;
using block_skip::kWhitespaceRun;
using block_skip::skip_run;
using block_skip::skip_whitespace;
using block_skip::SkippedNewlines;
using vostrel::DiagnosticKind;

constexpr int kEndOfInput = 0;  // what next_match returns instead of a rule
constexpr int kShortRun = 8;
constexpr const char* kNoActionFound = "fatal flex scanner internal error--no action found";

// The decimal number modulo 2^32, read as signed. 10^32 is a multiple of
// 2^32, so only the last 32 digits can change the result.
int32_t number_value(const char* digits, int length) {
  uint32_t value = 0;
  for (int i = length > 32 ? length - 32 : 0; i < length; ++i)
    value = value * 10 + static_cast<uint32_t>(digits[i] - '0');
  return static_cast<int32_t>(value);
}

}  // namespace

void Scanner::release() {
  yy_delete_buffer(current_buffer);
  Scanner kept = Scanner{};
  kept.identifiers = identifiers;
  kept.reporter = reporter;
  kept.in = in;
  kept.source_text = source_text;
  kept.source_size = source_size;
  kept.block_width = block_width;
  *this = std::move(kept);
}

void Scanner::read_text(std::string_view source) {
  source_text = source.data() != nullptr ? source.data() : "";
  source_size = source.size();
}

int Scanner::fail(DiagnosticKind kind, const char* message) {
  stopped = true;
  if (reporter != nullptr) reporter->fail(kind, message);
  return kEndOfInput;
}

bool Scanner::start_up() {
  needs_init = false;
  if (!source_text && !in) in = stdin;
  if (!current_buffer) current_buffer = yy_create_buffer(in, kInitialBufferCapacity);
  if (!current_buffer) return false;
  if (source_text) attach_text(*current_buffer, source_text, source_size);
  scan_position = 0;
  held_byte = current_buffer->storage[0];
  return true;
}

int Scanner::lex() {
  if (stopped) return kEndOfInput;
  if (needs_init && !start_up())
    return fail(DiagnosticKind::out_of_memory, "out of dynamic memory in yy_create_buffer()");
  for (;;) {
    current_buffer->storage[scan_position] = held_byte;
    int32_t position = scan_position;
    int state = step_over_whitespace(position);
    match_start = scan_position;
    last_accept_state = kDeadState;
    int rule = next_match(state, position);
    if (stopped) return kEndOfInput;
    if (rule == kEndOfInput) {
      location = lines.end_span(current_buffer->storage, scan_position);
      return 0;
    }
    if (rule < 1 || rule > kTokenRuleCount)
      return fail(DiagnosticKind::scanner_failure, kNoActionFound);
    const TokenRule& matched = kTokenRules[rule - 1];
    // Whitespace is dropped before it is located: only tokens are.
    if (matched.action != RuleAction::skip)
      location = lines.span(current_buffer->storage, match_start, leng);
    switch (matched.action) {
      case RuleAction::skip:  // whitespace
        continue;
      case RuleAction::return_token:  // keywords, operators, punctuation
        return matched.token;
      case RuleAction::identifier:
        value.id = identifiers->install(text, static_cast<size_t>(leng));
        if (!value.id) {
          // One slot is never handed out.
          const std::string message =
              leng > kMaxIdentifierLength
                  ? vostrel::limit_message("identifier longer than ", kMaxIdentifierLength,
                                           " bytes")
                  : vostrel::limit_message("more than ", kIdentifierSlots - 1,
                                           " distinct identifiers in one function");
          return fail(DiagnosticKind::translation_limit, message.c_str());
        }
        return ID;
      case RuleAction::number:
        value.num = number_value(text, leng);
        return NUM;
      case RuleAction::other_byte:
        return static_cast<signed char>(text[0]);
    }
    return fail(DiagnosticKind::scanner_failure, kNoActionFound);
  }
}

// The whitespace before a token, when it ends inside the data, is a match of
// its own that would only be dropped: step over it in one go, counting its
// lines on the way. A run that ends at a NUL is left to the matcher, which
// knows whether the data ends there; it carries on from the NUL, in the state
// the run has reached. Returns the state to match from and sets `position`.
int Scanner::step_over_whitespace(int32_t& position) {
  const auto* storage = reinterpret_cast<const unsigned char*>(current_buffer->storage);
  const unsigned char* p = storage + scan_position;
  if (!in_run(kWhitespaceRun.classes, *p)) return kStartState;
  // Most runs between tokens are a blank or a line's indentation: a few bytes
  // one at a time cost less than a call; longer runs go to the block skip.
  SkippedNewlines newlines;
  const unsigned char* end = p;
  for (; end - p < kShortRun && in_run(kWhitespaceRun.classes, *end); ++end)
    if (*end == '\n') ++newlines.count, newlines.last = end;
  if (end - p == kShortRun)
    end = skip_whitespace(block_width, end, storage + current_buffer->length, newlines);
  position = static_cast<int32_t>(end - storage);
  lines.skipped(current_buffer->storage, scan_position, position, newlines.count,
                reinterpret_cast<const char*>(newlines.last));
  if (*end == 0) return kWhitespaceRun.state;
  scan_position = position;
  return kStartState;
}

// Matches from match_start, beginning in `state` at `position`, through NUL
// bytes and refills, until a rule is selected and its text delivered; returns
// the rule, or kEndOfInput.
int Scanner::next_match(int state, int32_t position) {
  for (;;) {
    int pending_state = state;
    state = run_automaton(state, position, pending_state);
    if (state != kEndOfBufferState) return select(state, position);
    text = current_buffer->storage + match_start;
    leng = position - match_start;
    int32_t nul = position - 1;
    if (nul < current_buffer->length) {
      scan_position = nul;
      int computed = rescan_pending();
      int moved = step_over_nul(computed);
      if (moved == kDeadState) return select(computed, scan_position);
      position = ++scan_position;
      state = moved;
      continue;
    }
    scan_position = position;
    // Whitespace is dropped at a refill however long it has run: the lines
    // around it are kept for quoting, and matching goes on from the start
    // state, so no refill moves it and the buffer never grows for it.
    if (pending_state == kWhitespaceRun.state) {
      match_start = nul;
      pending_state = kStartState;
      last_accept_state = kDeadState;
    }
    int32_t pending = nul - match_start;
    int32_t shift = match_start;
    Refill outcome = refill_buffer();
    if (outcome == Refill::end_of_input) {
      scan_position = match_start;
      return kEndOfInput;
    }
    last_accept_position -= shift;
    if (outcome == Refill::final_token) {
      scan_position = current_buffer->length;
      return select(pending_state, scan_position);
    }
    // The text only moved, so the state it reached still holds: rescanning
    // it at every refill would make a long match cost its length squared.
    position = scan_position = pending;
    state = pending_state;
  }
}

// The inner loop: moves until the automaton reaches the dead state, a state
// whose text no byte can extend, or the end-of-buffer state. On return
// `position` is just past the last byte read and, after a NUL,
// `pending_state` is the state that the text before the NUL had reached.
int Scanner::run_automaton(int state, int32_t& position, int& pending_state) {
  const auto* storage = reinterpret_cast<const unsigned char*>(current_buffer->storage);
  const unsigned char* p = storage + position;
  const unsigned char* accepted_at = nullptr;
  int accepted = kDeadState;
  int previous = state;
  for (;;) {
    if (kAutomaton.accept[state] != kNoAccept) {
      accepted = state;
      accepted_at = p;
    }
    previous = state;
    state = kAutomaton.move(state, kAutomaton.byte_class[*p++]);
    StateKind kind = kAutomaton.kind[state];
    if (kind == StateKind::matching) continue;
    if (kind != StateKind::looping) break;
    // A run of bytes that loop back into the state changes nothing but the
    // position: the state, and so what it accepts, stays the same.
    p = skip_loop(state, p);
  }
  if (accepted_at) {
    last_accept_state = accepted;
    last_accept_position = static_cast<int32_t>(accepted_at - storage);
  }
  position = static_cast<int32_t>(p - storage);
  pending_state = previous;
  return state;
}

// Steps over the bytes on which `state` loops, from `p`; the lines of a
// whitespace run are counted on the way.
const unsigned char* Scanner::skip_loop(int state, const unsigned char* p) {
  const auto* storage = reinterpret_cast<const unsigned char*>(current_buffer->storage);
  const unsigned char* end = storage + current_buffer->length;
  if (state != kWhitespaceRun.state) return skip_run(block_width, state, p, end);
  SkippedNewlines newlines;
  const unsigned char* stop = skip_whitespace(block_width, p, end, newlines);
  lines.skipped(current_buffer->storage, static_cast<int32_t>(p - storage),
                static_cast<int32_t>(stop - storage), newlines.count,
                reinterpret_cast<const char*>(newlines.last));
  return stop;
}

// Takes the rule of the state where the match stopped, or else goes back to
// the last accepting state met.
int Scanner::select(int state, int32_t position) {
  int rule = kAutomaton.accept[state];
  if (rule == kNoAccept) {
    if (last_accept_state == kDeadState)
      return fail(DiagnosticKind::scanner_failure, kNoActionFound);
    rule = kAutomaton.accept[last_accept_state];
    position = last_accept_position;
  }
  deliver(position);
  return rule;
}

void Scanner::deliver(int32_t end) {
  char* storage = current_buffer->storage;
  text = storage + match_start;
  leng = end - match_start;
  held_byte = storage[end];
  storage[end] = '\0';
  scan_position = end;
}

// The state for the pending text storage[match_start, scan_position), run from
// the start state; a NUL in it moves as a NUL of the data.
int Scanner::rescan_pending() {
  const auto* storage = reinterpret_cast<const unsigned char*>(current_buffer->storage);
  int state = kStartState;
  last_accept_state = kDeadState;
  for (int32_t i = match_start; i < scan_position; ++i) {
    if (kAutomaton.accept[state] != kNoAccept) {
      last_accept_state = state;
      last_accept_position = i;
    }
    int byte_class =
        storage[i] == 0 ? kAutomaton.data_nul_class : kAutomaton.byte_class[storage[i]];
    state = kAutomaton.move(state, byte_class);
  }
  return state;
}

// Moves over the NUL at scan_position as a byte of the source. Only the start
// state goes anywhere but the dead state: a NUL is a token of its own.
int Scanner::step_over_nul(int state) {
  if (kAutomaton.accept[state] != kNoAccept) {
    last_accept_state = state;
    last_accept_position = scan_position;
  }
  return kAutomaton.move(state, kAutomaton.data_nul_class);
}

// Moves the pending text to the front and reads more after it. The copy is
// skipped when the text is already there, as it is for a match longer than a
// read, so a long match is copied only when the storage grows.
Scanner::Refill Scanner::refill_buffer() {
  InputBuffer& buffer = *current_buffer;
  if (scan_position > buffer.length + 1) {
    fail(DiagnosticKind::scanner_failure,
         "fatal flex scanner internal error--end of buffer missed");
    return Refill::end_of_input;
  }
  int32_t moved = scan_position - match_start - 1;
  // Nothing is counted here: the skips count whitespace as they step over it,
  // and a pending token holds no newline.
  lines.retain_before_drop(buffer.storage, match_start);
  if (match_start != 0)
    std::memmove(buffer.storage, buffer.storage + match_start, static_cast<size_t>(moved));
  int32_t count = 0;
  if (!buffer.input_ended) {
    if (!make_room(buffer, moved)) {
      fail(DiagnosticKind::out_of_memory, "fatal error - scanner input buffer overflow");
      return Refill::end_of_input;
    }
    auto room =
        static_cast<int32_t>(std::min<int64_t>(int64_t{buffer.capacity} - moved - 1, kMaxReadSize));
    count = read_source(moved, room);
    if (buffer.read_failed) {
      fail(DiagnosticKind::scanner_failure, "input in flex scanner failed");
      return Refill::end_of_input;
    }
  }
  Refill outcome = Refill::more_input;
  if (count == 0 && moved == 0) {
    outcome = Refill::end_of_input;
    restart_input();
  } else if (count == 0) {
    outcome = Refill::final_token;
    buffer.input_ended = true;
  }
  buffer.length = moved + count;
  buffer.storage[buffer.length] = '\0';
  buffer.storage[buffer.length + 1] = '\0';
  match_start = 0;
  text = buffer.storage;
  return outcome;
}

// Reports gathered into blocks are written before a read that may wait for
// its input, a pipe or a terminal: whoever reads them sees each as soon as
// the source that drew it has arrived.
void Scanner::before_waiting() {
  if (current_buffer->may_wait && reporter != nullptr) reporter->errors.flush();
}

int32_t Scanner::read_source(int32_t at, int32_t room) {
  before_waiting();
  return read_input(*current_buffer, at, room);
}

void Scanner::restart_input() {
  empty_buffer(*current_buffer);
  if (!source_text) attach_stream(*current_buffer, in);
  scan_position = 0;
  held_byte = current_buffer->storage[0];
}
