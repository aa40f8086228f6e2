// The parse loop: look up the action for the state on top and the lookahead;
// shift, reduce, accept or report. A reduce-only state reduces without
// reading, so the actions of the action points run before the token after
// them is read. Every other state that reduces does so by its default rule
// for any token it does not shift, so a syntax error is found only in a
// state that cannot reduce, after all the reductions the token leads to.
//
// The state and value stacks always have the same depth. After every push
// the depth is below the capacity, or the stacks grow first; so each push
// writes inside the stacks, and the push that fills the largest capacity is
// the overflow.
#include "parser/engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "parser/grammar.h"
#include "parser/parse_tables.h"
#include "parser/syntax_report.h"
#include "scanner/scanner.h"
#include "translate/actions.h"
#include "translate/translation.h"

namespace {

constexpr int kNoLookahead = -1;

struct ParseStacks {
  int16_t initial_states[kInitialStackCapacity];
  SemanticValue initial_values[kInitialStackCapacity];
  SourceSpan initial_spans[kInitialStackCapacity];
  int16_t* states = initial_states;
  SemanticValue* values = initial_values;
  SourceSpan* spans = initial_spans;
  void* grown = nullptr;  // spans, values, then states, in one block
  int capacity = kInitialStackCapacity;
  int depth = 0;

  ParseStacks() {}  // user-provided, so the first stacks are not zeroed first
  ParseStacks(const ParseStacks&) = delete;
  ParseStacks& operator=(const ParseStacks&) = delete;
  ~ParseStacks() { std::free(grown); }
};

// Kept only when the hooks explain syntax errors: each state a reduction
// wrote over since the lookahead was read, so the stack of that moment can
// be put back; and the name shifted last, with the lowest depth the stack
// has had since, which tells whether the states below it are still there.
struct Explaining {
  struct Overwrite {
    int position;
    int16_t state;
  };
  std::vector<Overwrite> overwritten;
  int read_depth = 0;
  std::string last_name;
  SourceSpan last_name_where = kStartOfSource;
  int last_name_depth = -1;
  int floor_since_name = 0;
};

struct Parse {
  const ParseHooks& hooks;
  ParseStacks stacks;
  int lookahead = kNoLookahead;
  SourceSpan lookahead_span = kStartOfSource;  // of the token read last
  Explaining explaining{};
};

bool stopped(const Parse& p) {
  return p.hooks.stop != nullptr && *p.hooks.stop;
}

void* allocate(const ParseHooks& hooks, std::size_t bytes) {
  return hooks.allocate != nullptr ? hooks.allocate(hooks.context, bytes) : std::malloc(bytes);
}

// Moves both stacks into storage of the next capacity; false when the
// capacity is already the largest or no storage is given.
bool grow(Parse& p) {
  ParseStacks& s = p.stacks;
  if (s.capacity >= kMaxStackCapacity) return false;
  int capacity = std::min(2 * s.capacity, kMaxStackCapacity);
  // States above the top may still be needed to put back the stack of the
  // last read.
  const int kept_states = std::max(s.depth, p.explaining.read_depth);
  std::size_t span_bytes = sizeof(SourceSpan) * capacity;
  std::size_t value_bytes = sizeof(SemanticValue) * capacity;
  void* block = allocate(p.hooks, span_bytes + value_bytes + sizeof(int16_t) * capacity);
  if (block == nullptr) return false;
  auto* spans = static_cast<SourceSpan*>(block);
  auto* values = reinterpret_cast<SemanticValue*>(static_cast<char*>(block) + span_bytes);
  auto* states = reinterpret_cast<int16_t*>(static_cast<char*>(block) + span_bytes + value_bytes);
  std::memcpy(spans, s.spans, sizeof(SourceSpan) * s.depth);
  std::memcpy(values, s.values, sizeof(SemanticValue) * s.depth);
  std::memcpy(states, s.states, sizeof(int16_t) * kept_states);
  std::free(s.grown);
  s.grown = block;
  s.spans = spans;
  s.values = values;
  s.states = states;
  s.capacity = capacity;
  if (p.hooks.observer != nullptr) p.hooks.observer->grow(capacity);
  return true;
}

// False when the stacks are full and cannot grow.
bool push(Parse& p, int state, SemanticValue value, const SourceSpan& span) {
  ParseStacks& s = p.stacks;
  s.states[s.depth] = static_cast<int16_t>(state);
  s.values[s.depth] = value;
  s.spans[s.depth] = span;
  ++s.depth;
  return s.depth < s.capacity || grow(p);
}

void note_name(Parse& p) {
  Explaining& e = p.explaining;
  e.last_name = p.hooks.token_value->id;
  e.last_name_where = p.lookahead_span;
  e.last_name_depth = p.stacks.depth;
  e.floor_since_name = p.stacks.depth;
}

bool shift(Parse& p, int state) {
  if (p.hooks.observer != nullptr) p.hooks.observer->shift(state);
  if (p.hooks.explain != nullptr && p.lookahead == grammar::id) note_name(p);
  if (p.lookahead != grammar::end_of_input) p.lookahead = kNoLookahead;
  return push(p, state, *p.hooks.token_value, p.lookahead_span);
}

// A symbol stands from the start of its first token to the end of its last;
// an empty one stands, empty, where the symbol before it ends.
SourceSpan span_of(const SourceSpan* top, int length) {
  if (length == 0) return end_of(top[0]);
  return join(top[1 - length], top[0]);
}

bool reduce(Parse& p, int rule) {
  using grammar::kRuleShape;
  ParseStacks& s = p.stacks;
  int length = kRuleShape.length[rule];
  SemanticValue* top = &s.values[s.depth - 1];
  const SourceSpan* spans = &s.spans[s.depth - 1];
  SemanticValue result{};
  if (length > 0) result = top[1 - length];
  SourceSpan span = span_of(spans, length);
  if (p.hooks.observer != nullptr) p.hooks.observer->reduce(rule);
  p.hooks.reduce(p.hooks.context, rule, top, spans, &result);
  if (stopped(p)) return true;
  if (p.hooks.observer != nullptr) p.hooks.observer->reduced(rule, top, spans, result);
  s.depth -= length;
  if (p.hooks.explain != nullptr && length > 0) {
    p.explaining.overwritten.push_back({s.depth, s.states[s.depth]});
    p.explaining.floor_since_name = std::min(p.explaining.floor_since_name, s.depth);
  }
  int below = s.states[s.depth - 1];
  int next = parse_tables::kGoto[below][kRuleShape.lhs[rule] - grammar::kTerminalCount];
  return push(p, next, result, span);
}

int read_lookahead(Parse& p) {
  if (p.hooks.explain != nullptr) {
    p.explaining.overwritten.clear();
    p.explaining.read_depth = p.stacks.depth;
  }
  int code = p.hooks.read_token(p.hooks.context);
  if (p.hooks.token_span != nullptr) p.lookahead_span = *p.hooks.token_span;
  int terminal = grammar::token_class(code);
  if (p.hooks.observer != nullptr && !stopped(p))
    p.hooks.observer->token(code, terminal, p.lookahead_span);
  return terminal;
}

int action_for_lookahead(Parse& p, int state) {
  if (p.lookahead == kNoLookahead) p.lookahead = read_lookahead(p);
  if (p.lookahead == grammar::kUndefinedTerminal) return 0;
  return parse_tables::kAction[state][p.lookahead];
}

// The stack of states as it was when the lookahead was read.
std::vector<int16_t> read_states(const Parse& p) {
  const ParseStacks& s = p.stacks;
  const Explaining& e = p.explaining;
  std::vector<int16_t> states(s.states, s.states + std::max(s.depth, e.read_depth));
  for (auto k = e.overwritten.rbegin(); k != e.overwritten.rend(); ++k)
    states[static_cast<size_t>(k->position)] = k->state;
  states.resize(static_cast<size_t>(e.read_depth));
  return states;
}

int explain(Parse& p) {
  const ParseStacks& s = p.stacks;
  const Explaining& e = p.explaining;
  const std::vector<int16_t> at_read = read_states(p);
  const auto depth = static_cast<size_t>(s.depth);
  const bool name_kept = e.last_name_depth >= 0 && e.floor_since_name >= e.last_name_depth;
  SyntaxError error{p.lookahead,
                    p.lookahead_span,
                    at_read,
                    {s.states, depth},
                    {s.spans, depth},
                    {s.values, depth},
                    name_kept ? e.last_name : std::string(),
                    e.last_name_where,
                    e.last_name_depth};
  p.hooks.explain(p.hooks.context, error);
  return kParseError;
}

int report(Parse& p, int result) {
  p.hooks.report(p.hooks.context, result, p.lookahead_span);
  return result;
}

int parse(Parse& p) {
  push(p, 0, SemanticValue{}, kStartOfSource);
  for (;;) {
    int state = p.stacks.states[p.stacks.depth - 1];
    int rule = parse_tables::kDefaultRule[state];
    if (!parse_tables::kReduceOnly[state]) {
      int action = action_for_lookahead(p, state);
      if (stopped(p)) return kParseStopped;
      if (action == parse_tables::kAccept) return kParseAccepted;
      if (action > 0) {
        if (!shift(p, action)) return report(p, kParseStackOverflow);
        continue;
      }
      if (rule == 0) return p.hooks.explain != nullptr ? explain(p) : report(p, kParseError);
    }
    if (!reduce(p, rule)) return report(p, kParseStackOverflow);
    if (stopped(p)) return kParseStopped;
  }
}

}  // namespace

int run_parser(const ParseHooks& hooks) {
  Parse p{hooks, {}, kNoLookahead};
  int result = parse(p);
  if (hooks.observer != nullptr && result != kParseStopped) hooks.observer->end(result);
  return result;
}

const char* parse_result_text(int result) {
  return result == kParseStackOverflow ? "parser stack overflow" : "parse error";
}

namespace {

using vostrel::DiagnosticKind;

int read_token(void* context) {
  return static_cast<Translation*>(context)->scanner.lex();
}

// The action's construct is what a translation limit inside it points at.
void run_rule_action(void* context, int rule, const SemanticValue* top, const SourceSpan* spans,
                     SemanticValue* result) {
  if (!grammar::kRuleShape.has_action[rule]) return;
  auto& t = *static_cast<Translation*>(context);
  const int length = grammar::kRuleShape.length[rule];
  t.reporter.construct = span_of(spans, length);
  t.reporter.in_construct = true;
  run_action(t, grammar::kRuleShape.action[rule], grammar::kRuleShape.op[rule], length, top, spans,
             result);
  t.reporter.in_construct = false;
}

// The located form names the token the parse stopped at.
void report_syntax(void* context, int result, const SourceSpan& where) {
  auto& t = *static_cast<Translation*>(context);
  const Scanner& s = t.scanner;
  const bool at_end = where.end_offset == where.offset;
  t.reporter.report({result == kParseStackOverflow ? DiagnosticKind::stack_overflow
                                                   : DiagnosticKind::syntax_error,
                     vostrel::Severity::error,
                     parse_result_text(result),
                     at_end ? std::string() : std::string(s.text, static_cast<size_t>(s.leng)),
                     where,
                     {},
                     {}});
}

// A byte that ends the source in its middle is worth a located warning of
// its own: the parse cannot tell it from the real end. Each read lets out
// the reports held since before the token read last.
int read_and_check_token(void* context) {
  auto& t = *static_cast<Translation*>(context);
  t.reporter.token_read();
  const int code = t.scanner.lex();
  const SourceSpan& at = t.scanner.location;
  // A NUL is named as the token the parse stopped at; a byte above 127 ends
  // the source silently.
  if (code <= 0 && at.end_offset > at.offset && t.scanner.text[0] != '\0') report_end_byte(t);
  return code;
}

void explain_syntax(void* context, const SyntaxError& error) {
  report_syntax_error(*static_cast<Translation*>(context), error);
}

}  // namespace

int parse(Translation& t, ParseObserver* observer) {
  ParseHooks hooks{
      &t,      read_token, &t.scanner.value, &t.scanner.location, run_rule_action, report_syntax,
      nullptr,
  };
  hooks.observer = observer;
  hooks.stop = &t.reporter.stopped;
  if (t.reporter.listening()) {
    hooks.read_token = read_and_check_token;
    hooks.explain = explain_syntax;
    t.reporter.hold();
  }
  const int result = run_parser(hooks);
  t.reporter.release();
  return result;
}
