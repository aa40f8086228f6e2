// The table-driven LALR(1) parse engine. It knows no translation: what it
// reads, what each reduction runs and where an error goes are its hooks
// (parser/translation_parse.h gives it a translation's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "diagnostics/position.h"
#include "scanner/tokens.h"

struct ParseObserver;

inline constexpr int kParseAccepted = 0;
inline constexpr int kParseError = 1;
inline constexpr int kParseStackOverflow = 2;
// The translation stopped on a fatal failure; the observer hears no end.
inline constexpr int kParseStopped = 3;

// "parse error" or "parser stack overflow": the message of a parse that
// ended with that result.
const char* parse_result_text(int result);

// Where a symbol of `length` symbols stands, whose last symbol's span is
// top[0]: from the start of its first token to the end of its last; an
// empty one stands, empty, where the symbol before it ends.
SourceSpan span_of(const SourceSpan* top, int length);

// The stacks start in the parse's own storage and double when full, up to
// the largest capacity; a push that fills the largest is an overflow.
inline constexpr int kInitialStackCapacity = 200;
inline constexpr int kMaxStackCapacity = 10000;

// Watches a parse step by step: the trace and the parse tree are built from
// these events. The engine calls them only when an observer is given.
struct ParseObserver {
  virtual ~ParseObserver() = default;
  // A token was read: its code, its terminal (kUndefinedTerminal for a code
  // that names none) and its place.
  virtual void token(int code, int terminal, const SourceSpan& where) = 0;
  virtual void shift(int state) = 0;
  // Before the rule's action runs.
  virtual void reduce(int rule) = 0;
  // After the rule's action ran, before the right side leaves the stacks:
  // its symbols' values and places as the action saw them, and its result.
  virtual void reduced(int /*rule*/, const SemanticValue* /*top*/, const SourceSpan* /*spans*/,
                       const SemanticValue& /*result*/) {}
  virtual void grow(int capacity) = 0;
  // Recovery from a syntax error (ParseHooks::recover): a token that closes
  // a construct (';', ')', 'end') is missing at `where`, before the token
  // read last, and is put there; its shift follows, then the read token's.
  virtual void inserted(int /*terminal*/, const SourceSpan& /*where*/) {}
  // Recovery: the token read last is skipped, no part of any rule.
  virtual void skipped() {}
  // Recovery ends: the top `popped` entries of the stack and the tokens
  // skipped since the error become one `symbol` (a statement or a function
  // definition) that the grammar did not make: an error in the tree.
  virtual void recovered(int /*symbol*/, int /*popped*/) {}
  // The parse's result, one of the kParse codes.
  virtual void end(int result) = 0;
};

// A syntax error with what a report needs to say what would have fitted:
// the stack of states as it was when the token was read (before the default
// reductions the token led to) and as it is now, with the spans and values
// of the symbols on it.
struct SyntaxError {
  int terminal;  // the token's terminal, kUndefinedTerminal for none
  SourceSpan where;
  std::span<const int16_t> read_states;
  std::span<const int16_t> states;
  std::span<const SourceSpan> spans;
  std::span<const SemanticValue> values;
  // The name shifted last, while the states below it are still on the stack
  // (empty otherwise): a misspelt keyword that the parse took for a name.
  std::string last_name;
  SourceSpan last_name_where;
  int last_name_depth;  // the stack's depth when it was shifted
};

// Everything the engine talks to. parse passes the scanner, the rule actions
// and the report path; tests pass scripted tokens and recorders.
struct ParseHooks {
  void* context;
  // The next token code; the token's value is then at *token_value and its
  // place in the source at *token_span (no span is kept when that is null).
  int (*read_token)(void* context);
  const SemanticValue* token_value;
  const SourceSpan* token_span;
  // Called at every reduction, before the right side is popped. `top` is the
  // top entry of the value stack (for a rule of n symbols, symbol k is at
  // top[k - n]) and `spans` the top entry of the span stack, alike; `result`
  // holds the preset value and receives the new one.
  void (*reduce)(void* context, int rule, const SemanticValue* top, const SourceSpan* spans,
                 SemanticValue* result);
  // A syntax error (kParseError) at the lookahead token, or the token whose
  // shift overflowed the stacks (kParseStackOverflow).
  void (*report)(void* context, int result, const SourceSpan& where);
  // Storage for grown stacks, released with std::free; null means
  // std::malloc. When it gives none, the parse ends as an overflow.
  void* (*allocate)(void* context, std::size_t bytes);
  // Null for an ordinary parse.
  ParseObserver* observer = nullptr;
  // When it turns true (after a token is read or an action runs), the parse
  // ends at once with kParseStopped; null when nothing stops it.
  const bool* stop = nullptr;
  // When set, a syntax error goes here instead of to `report`, and the
  // engine keeps what it needs to tell what would have fitted.
  void (*explain)(void* context, const SyntaxError& error) = nullptr;
  // When set, a syntax error does not end the parse: it is reported, and
  // the parse goes on. When one missing ';', ')' or 'end' before the token
  // makes it fit, that token is put in; else the stack is cut back to a
  // state that takes a statement or a function definition there, tokens are
  // skipped up to one that such a state takes (a ';', 'function', the end
  // of input), and `placeholder`'s value stands for what it gave up. The result is still
  // kParseError. An error before kQuietAfterRecovery tokens of the source
  // are shifted after a recovery is the same mistake, and not reported.
  bool recover = false;
  SemanticValue (*placeholder)(void* context) = nullptr;
};

inline constexpr int kQuietAfterRecovery = 3;

// One parse from state 0 with empty stacks; the result is one of the kParse
// codes.
int run_parser(const ParseHooks& hooks);
