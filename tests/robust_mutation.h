// Mutations of generated programs (robust_program.h), each aimed at one way a
// source goes wrong: a wrong, missing, extra or misplaced token, a doubled
// '=', an undeclared name, a call with the wrong number of arguments, a
// function defined twice, deep nesting, lists longer than the tables, bytes
// outside the language, a source cut short.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/robust_program.h"
#include "tests/support.h"

namespace robust {

enum class Mutation {
  wrong_token,
  drop_token,
  extra_token,
  swap_tokens,
  double_equals,
  undeclared_name,
  wrong_arity,
  deep_nesting,
  foreign_byte,
  cut_short,
  // These two need the function ranges of the unmutated program.
  duplicate_function,
  long_list,
};
inline constexpr int kMutationCount = 12;

inline const char* name_of(Mutation m) {
  static const char* const kNames[kMutationCount] = {
      "wrong token",  "dropped token",   "extra token",        "swapped tokens",
      "doubled '='",  "undeclared name", "wrong arity",        "deep nesting",
      "foreign byte", "cut short",       "duplicate function", "long list"};
  return kNames[static_cast<int>(m)];
}

// Every fixed token of the language, and a few texts near one: a doubled
// '=', a '!' without its '=', names and numbers.
inline std::string any_token(Random& r) {
  static const std::vector<std::string> kVocabulary = [] {
    std::vector<std::string> words = support::fixed_spellings();
    for (const char* near : {"==", "!", "x", "v0", "p0", "1", "0"}) words.push_back(near);
    return words;
  }();
  return r.pick(kVocabulary);
}

// A place right after which an expression starts: after '=' or an operator.
inline bool opens_expression(const std::string& t) {
  static const std::vector<std::string> kOperators = support::arithmetic_operators();
  return t == "=" || std::find(kOperators.begin(), kOperators.end(), t) != kOperators.end();
}

inline bool is_variable_name(const std::string& t) {
  return t.size() > 1 && (t[0] == 'p' || t[0] == 'v') &&
         std::isdigit(static_cast<unsigned char>(t[1]));
}

// A call "fN(" with the two tokens after the "(" that change_arity reads.
inline bool is_call_at(const Tokens& t, size_t i) {
  return i > 0 && i + 3 < t.size() && t[i].size() > 1 && t[i][0] == 'f' &&
         std::isdigit(static_cast<unsigned char>(t[i][1])) && t[i + 1] == "(" &&
         t[i - 1] != "function";
}

// Indices whose token satisfies `wanted`.
template <class Predicate>
std::vector<size_t> places(const Tokens& t, Predicate wanted) {
  std::vector<size_t> found;
  for (size_t i = 0; i < t.size(); ++i)
    if (wanted(i)) found.push_back(i);
  return found;
}

inline void insert(Tokens& t, size_t at, const Tokens& more) {
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
}

inline void change_arity(Tokens& t, size_t at) {
  if (t[at + 2] == ")") return insert(t, at + 2, {"1"});
  if (t[at + 3] == ",")
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(at + 2),
            t.begin() + static_cast<std::ptrdiff_t>(at + 4));
  else
    insert(t, at + 2, {"1", ","});
}

inline void nest_deeply(Tokens& t, size_t at, Random& r) {
  static const std::vector<size_t> kDeep = {499, 500, 9976, 9977, 9978, 9979, 9980, 9981};
  const size_t depth = r.chance(70) ? 1 + r.below(40) : r.pick(kDeep);
  insert(t, at + 1, Tokens(depth, ")"));
  insert(t, at, Tokens(depth, "("));
}

// 95 to 105 parameters, variables or statements in front of a function's own.
inline void lengthen_list(Program& p, Random& r) {
  const Program::Function& f = r.pick(p.functions);
  Tokens& t = p.tokens;
  const size_t n = 95 + r.below(11);
  Tokens more;
  const uint32_t which = r.below(3);
  for (size_t i = 0; i < n; ++i) {
    if (which == 0) more.insert(more.end(), {"q0", ","});
    if (which == 1) more.insert(more.end(), {"w0", ","});
    if (which == 2) more.insert(more.end(), {"w0", "=", "1", ";"});
  }
  if (which == 0) {
    if (t[f.begin + 4] == ")") more.pop_back();
    return insert(t, f.begin + 4, more);
  }
  if (which == 1) return insert(t, f.var + 1, more);
  const size_t body =
      static_cast<size_t>(std::find(t.begin() + static_cast<std::ptrdiff_t>(f.var), t.end(), ";") -
                          t.begin()) +
      1;
  insert(t, body, more);
}

inline void apply(Program& p, Mutation m, Random& r) {
  Tokens& t = p.tokens;
  if (t.empty()) return;
  const size_t i = r.below(t.size());
  std::vector<size_t> at;
  switch (m) {
    case Mutation::wrong_token:
      t[i] = any_token(r);
      return;
    case Mutation::drop_token:
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    case Mutation::extra_token:
      insert(t, i, {any_token(r)});
      return;
    case Mutation::swap_tokens:
      if (i + 1 < t.size()) std::swap(t[i], t[i + 1]);
      return;
    case Mutation::double_equals:
      at = places(t, [&](size_t k) { return t[k] == "="; });
      if (!at.empty()) insert(t, r.pick(at) + 1, {"="});
      return;
    case Mutation::undeclared_name:
      at = places(t, [&](size_t k) { return is_variable_name(t[k]); });
      if (!at.empty()) t[r.pick(at)] = "u" + std::to_string(r.below(3));
      return;
    case Mutation::wrong_arity:
      at = places(t, [&](size_t k) { return is_call_at(t, k); });
      if (!at.empty()) change_arity(t, r.pick(at));
      return;
    case Mutation::deep_nesting:
      at = places(
          t, [&](size_t k) { return k > 0 && k + 1 < t.size() && opens_expression(t[k - 1]); });
      if (!at.empty()) nest_deeply(t, r.pick(at), r);
      return;
    case Mutation::foreign_byte:
      if (r.chance(50)) return insert(t, i, {std::string(1, static_cast<char>(r.below(256)))});
      t[i].insert(r.below(t[i].size() + 1), 1, static_cast<char>(r.below(256)));
      return;
    case Mutation::cut_short:
      t.resize(i);
      return;
    case Mutation::duplicate_function:
      if (!p.functions.empty()) {
        const Program::Function& f = r.pick(p.functions);
        insert(t, f.end,
               Tokens(t.begin() + static_cast<std::ptrdiff_t>(f.begin),
                      t.begin() + static_cast<std::ptrdiff_t>(f.end)));
      }
      return;
    case Mutation::long_list:
      if (!p.functions.empty()) lengthen_list(p, r);
      return;
  }
}

// One to three mutations; at most one that needs the function ranges, first.
inline std::vector<Mutation> mutate(Program& p, Random& r) {
  std::vector<Mutation> chosen;
  const size_t count = 1 + r.below(3);
  for (size_t k = 0; k < count; ++k)
    chosen.push_back(static_cast<Mutation>(r.below(kMutationCount)));
  const auto structural = [](Mutation m) { return m >= Mutation::duplicate_function; };
  std::stable_partition(chosen.begin(), chosen.end(), structural);
  while (chosen.size() > 1 && structural(chosen[1])) chosen.erase(chosen.begin() + 1);
  for (Mutation m : chosen) apply(p, m, r);
  return chosen;
}

}  // namespace robust
