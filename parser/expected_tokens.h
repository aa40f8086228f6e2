// What the parser could have accepted when a token did not fit: computed
// from the parse tables by running the parse forward, tables only, from the
// stack of states the parser held when it read the token.
//
// The engine reduces by a state's default rule for any token the state does
// not shift, so by the time a token is found not to fit, those reductions
// have already popped the states that could have taken something else (after
// `x = a` the parser holds only "a statement, then ';'", though '(', '+',
// '-' and '*' would have continued `a`). Running each terminal forward from
// the stack as it was at the read gives the set the source could really have
// continued with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The kinds of token of scanner/token_rules.h.
enum class TokenGroup : uint8_t;

namespace expected_tokens {

// Whether `terminal` would be shifted (or accepted) after the reductions it
// leads to, starting from `states`, bottom first.
bool accepts(std::span<const int16_t> states, int terminal);

// Moves `states` over `terminal` as the engine would (the reductions it
// leads to, then its shift); false, with the stack left partly reduced, when
// the grammar refuses it. Accepting counts as taking it.
bool advance(std::vector<int16_t>& states, int terminal);

// Recovery from a syntax error, on the tables alone; the engine's
// recovering parse and the language server's forward run both take it.
// The one token that closes a construct (';', ')', 'end') which, put in
// before `terminal`, makes it fit; -1 for none. `after_word_on_line` is
// whether a name or number directly before `terminal` ends on its line:
// two words side by side are more likely a misspelt keyword than a
// missing ';', and then none is put in.
int missing_token(std::span<const int16_t> states, int terminal, bool after_word_on_line);

// A cut of the stack that takes `terminal`: keep its first `keep` states,
// then go to `state`, as the parse would after reducing a `stmt` or a
// `function_def` there (those are tried at each depth, from the top).
struct Cut {
  int keep;
  int symbol;
  int state;
};
std::optional<Cut> cut_taking(std::span<const int16_t> states, int terminal);

// Every terminal that `accepts` takes from `states`. Those that the state on
// top of `after` shifts come first (they are what the reductions already
// made were heading for: the ';' after a statement), the ones that close a
// construct before the others; then the rest, each group in the grammar's
// terminal order.
std::vector<int> acceptable(std::span<const int16_t> states, std::span<const int16_t> after);

// How a message names a terminal: "';'", "'end'", "'>='", "name", "number",
// "end of input"; a fixed token as its row spells it.
std::string terminal_text(int terminal);

// What the terminal is to a reader, from its token row: a keyword, an
// operator of expressions, a comparison...; `other` for the end of input.
TokenGroup group_of(int terminal);

// True for the tokens that close a construct (';', ')', 'end'): a missing
// one belongs right after the token before it.
bool closes_construct(int terminal);

// The grammar symbol whose shift or goto leads into `state` (every state of
// an LR(0) automaton has exactly one); -1 for the start state.
int accessing_symbol(int state);

}  // namespace expected_tokens
