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
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "parser/expected_tokens.h"
#include "parser/grammar.h"
#include "parser/parse_tables.h"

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
  bool failed = false;                // a syntax error was recovered from
  int shifted = kQuietAfterRecovery;  // tokens of the source shifted since the last recovery
  // The token read, while a token a recovery put in before it is shifted.
  int held = kNoLookahead;
  int last_shifted = kNoLookahead;  // the terminal of the token shifted last
  SourceSpan held_span = kStartOfSource;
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
  p.last_shifted = p.lookahead;
  // A token the recovery put in is none of the source's, and is not counted.
  if (p.held != kNoLookahead) [[unlikely]] {
    const SourceSpan inserted = p.lookahead_span;
    p.lookahead = p.held;
    p.lookahead_span = p.held_span;
    p.held = kNoLookahead;
    return push(p, state, SemanticValue{}, inserted);
  }
  // Counted only as far as the quiet stretch after a recovery reaches, so
  // that no length of source makes the count overflow.
  if (p.shifted < kQuietAfterRecovery) ++p.shifted;
  if (p.lookahead != grammar::end_of_input) p.lookahead = kNoLookahead;
  return push(p, state, *p.hooks.token_value, p.lookahead_span);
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

// The missing token becomes the lookahead, where the token before ends;
// the token read comes back once it is shifted.
void insert(Parse& p, int terminal) {
  p.held = p.lookahead;
  p.held_span = p.lookahead_span;
  p.lookahead = terminal;
  p.lookahead_span = end_of(p.stacks.spans[p.stacks.depth - 1]);
  if (p.hooks.observer != nullptr) p.hooks.observer->inserted(terminal, p.lookahead_span);
  p.failed = true;
  p.shifted = 0;
}

// Cuts the stack as `cut` says: what it pops and the tokens skipped before
// it become the one symbol pushed in their place.
bool make_cut(Parse& p, const expected_tokens::Cut& cut, std::optional<SourceSpan> skipped) {
  ParseStacks& s = p.stacks;
  const int popped = s.depth - cut.keep;
  SourceSpan span = end_of(s.spans[s.depth - 1]);
  if (popped > 0) span = join(s.spans[cut.keep], s.spans[s.depth - 1]);
  if (skipped) span = popped > 0 ? join(span, *skipped) : *skipped;
  if (p.hooks.observer != nullptr) p.hooks.observer->recovered(cut.symbol, popped);
  s.depth = cut.keep;
  p.explaining.floor_since_name = std::min(p.explaining.floor_since_name, cut.keep);
  p.failed = true;
  p.shifted = 0;
  return push(p, cut.state, p.hooks.placeholder(p.hooks.context), span);
}

// After a reported syntax error: puts in a missing token, or skips tokens
// until a cut of the stack takes one and makes the cut. False at the end
// of input with neither.
bool recover(Parse& p) {
  ParseStacks& s = p.stacks;
  const bool after_word = (p.last_shifted == grammar::id || p.last_shifted == grammar::num) &&
                          s.spans[s.depth - 1].end_line == p.lookahead_span.line;
  const int missing = expected_tokens::missing_token(
      std::span<const int16_t>(s.states, static_cast<size_t>(s.depth)), p.lookahead, after_word);
  if (missing >= 0) {
    insert(p, missing);
    return true;
  }
  std::optional<SourceSpan> skipped;
  for (;;) {
    const std::optional<expected_tokens::Cut> cut = expected_tokens::cut_taking(
        std::span<const int16_t>(s.states, static_cast<size_t>(s.depth)), p.lookahead);
    if (cut) return make_cut(p, *cut, skipped);
    if (p.lookahead == grammar::end_of_input || stopped(p)) return false;
    if (p.hooks.observer != nullptr) p.hooks.observer->skipped();
    skipped = skipped ? join(*skipped, p.lookahead_span) : p.lookahead_span;
    p.lookahead = read_lookahead(p);
    if (stopped(p)) return false;
  }
}

// A syntax error: reported unless it follows a recovery too closely to be
// a mistake of its own; then the parse ends, or recovers when it may.
int syntax_error(Parse& p) {
  if (p.shifted >= kQuietAfterRecovery) {
    if (p.hooks.explain != nullptr)
      explain(p);
    else
      report(p, kParseError);
  }
  if (!p.hooks.recover || !recover(p)) return kParseError;
  return kNoLookahead;
}

int parse(Parse& p) {
  push(p, 0, SemanticValue{}, kStartOfSource);
  for (;;) {
    int state = p.stacks.states[p.stacks.depth - 1];
    int rule = parse_tables::kDefaultRule[state];
    if (!parse_tables::kReduceOnly[state]) {
      int action = action_for_lookahead(p, state);
      if (stopped(p)) return kParseStopped;
      if (action == parse_tables::kAccept) return p.failed ? kParseError : kParseAccepted;
      if (action > 0) {
        if (!shift(p, action)) return report(p, kParseStackOverflow);
        continue;
      }
      if (rule == 0) {
        const int result = syntax_error(p);
        if (stopped(p)) return kParseStopped;
        if (result != kNoLookahead) return result;
        continue;
      }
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

// A symbol stands from the start of its first token to the end of its last;
// an empty one stands, empty, where the symbol before it ends.
SourceSpan span_of(const SourceSpan* top, int length) {
  if (length == 0) return end_of(top[0]);
  return join(top[1 - length], top[0]);
}

const char* parse_result_text(int result) {
  return result == kParseStackOverflow ? "parser stack overflow" : "parse error";
}
