// Random vostrel programs: valid ones built from the grammar with every name
// declared, every call made to an earlier function (or the function itself)
// with its own number of arguments, and every table kept within its limits;
// and the same programs mutated at random points.
//
// A program is a list of tokens, so that mutations can work on tokens; it is
// joined with random whitespace (spaces, tabs, newlines, CR LF). Names are
// "f", "p" or "v" and a digit first (functions, parameters, variables), so
// they can never be keywords of the language, nor of C, nor names from the C
// library that the generated file includes.
//
// Randomness comes from std::mt19937 alone, without the standard
// distributions (whose results differ between libraries), so a seed gives the
// same programs everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support.h"

namespace robust {

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t below(size_t n) { return n == 0 ? 0 : static_cast<uint32_t>(engine_() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::mt19937 engine_;
};

using Tokens = std::vector<std::string>;

struct Program {
  Tokens tokens;
  // Per function: the index of its "function" token, of its "var" token, and
  // one past its closing "end".
  struct Function {
    size_t begin, var, end;
  };
  std::vector<Function> functions;
};

class ProgramGenerator {
 public:
  explicit ProgramGenerator(Random& random) : r_(random) {}

  Program program() {
    p_ = Program{};
    callable_.clear();
    records_ = 0;
    const int count = r_.chance(5) ? 0 : 1 + static_cast<int>(r_.below(5));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(name("f", i, 99));
    const std::string main = names.empty() || r_.chance(15) ? "m0" : r_.pick(names);
    emit({"main", "function", "=", main, ";"});
    for (const std::string& n : names) function(n);
    return p_;
  }

 private:
  struct Callable {
    std::string name;
    size_t arity;
  };

  // A name of the given kind: its prefix, an index, and a few random letters
  // and digits after a letter (so "p1" and a suffix never spell "p12"); now
  // and then as long as the field that stores it allows.
  std::string name(const char* prefix, int index, size_t longest) {
    static const std::string kAlnum =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text = prefix + std::to_string(index);
    const size_t length = r_.chance(3) ? longest : text.size() + r_.below(4);
    if (text.size() < length) text += kAlnum[r_.below(52)];
    while (text.size() < length) text += kAlnum[r_.below(kAlnum.size())];
    return text;
  }

  void emit(std::initializer_list<std::string> tokens) {
    for (const std::string& t : tokens) p_.tokens.push_back(t);
  }

  void list(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) emit({","});
      emit({names[i]});
    }
  }

  void function(const std::string& fname) {
    const bool big = r_.chance(4);
    std::vector<std::string> params, vars;
    const size_t param_count = big ? 40 : r_.below(4);
    const size_t var_count = big ? 50 : 1 + r_.below(4);
    for (size_t i = 0; i < param_count; ++i) params.push_back(name("p", static_cast<int>(i), 103));
    for (size_t i = 0; i < var_count; ++i) vars.push_back(name("v", static_cast<int>(i), 103));
    names_ = params;
    names_.insert(names_.end(), vars.begin(), vars.end());
    targets_ = names_;

    Program::Function range{p_.tokens.size(), 0, 0};
    emit({"function", fname, "(", "input"});
    list(params);
    emit({")", "begin"});
    range.var = p_.tokens.size();
    emit({"var"});
    list(vars);
    emit({";"});
    callable_.push_back({fname, params.size()});
    records_ += 1;
    const size_t statements = big ? 90 + r_.below(11) : 1 + r_.below(5);
    for (size_t i = 0; i < statements && (i == 0 || records_ < 700); ++i) {
      statement(big ? 0 : 2);
      emit({";"});
    }
    emit({"output", r_.pick(vars), ";", "end"});
    range.end = p_.tokens.size();
    p_.functions.push_back(range);
  }

  void statement(int depth) {
    if (depth > 0 && r_.chance(20)) {
      static const std::vector<std::string> kRelops = [] {
        std::vector<std::string> relops;
        for (int rule : support::rules_of(grammar::relop))
          relops.push_back(support::spelling_of(grammar::kRules[rule - 1].rhs[0]));
        return relops;
      }();
      emit({"while", "("});
      expression(1);
      emit({r_.pick(kRelops)});
      expression(1);
      emit({")", "do", "begin"});
      const size_t body = 1 + r_.below(3);
      for (size_t i = 0; i < body; ++i) {
        statement(depth - 1);
        emit({";"});
      }
      emit({"end"});
      records_ += 3 + body;
      return;
    }
    emit({r_.pick(targets_), "="});
    expression(2);
    records_ += 2;
  }

  void expression(int depth) {
    const uint32_t choice = depth == 0 ? 0 : r_.below(10);
    records_ += 1;
    if (choice < 4) return leaf();
    if (choice < 7) {
      static const std::vector<std::string> kOperators = support::arithmetic_operators();
      expression(depth - 1);
      emit({r_.pick(kOperators)});
      return expression(depth - 1);
    }
    if (choice < 8) {
      emit({"("});
      expression(depth - 1);
      return emit({")"});
    }
    call();
  }

  void leaf() {
    if (r_.chance(70)) return emit({r_.pick(names_)});
    emit({number()});
  }

  std::string number() {
    static const std::vector<std::string> kEdges = {
        "0", "007", "2147483647", "2147483648", "4294967295", "4294967297", "99999999999999999999"};
    return r_.chance(15) ? r_.pick(kEdges) : std::to_string(r_.below(1000));
  }

  void call() {
    const Callable& callee = r_.pick(callable_);
    emit({callee.name, "("});
    for (size_t i = 0; i < callee.arity; ++i) {
      if (i > 0) emit({","});
      emit({r_.chance(60) ? r_.pick(names_) : number()});
    }
    emit({")"});
    records_ += callee.arity + 2;
  }

  Random& r_;
  Program p_;
  std::vector<Callable> callable_;    // the functions defined so far, the current one included
  std::vector<std::string> names_;    // the current function's parameters and variables
  std::vector<std::string> targets_;  // what an assignment may assign
  size_t records_ = 0;                // text records the program takes, roughly
};

// Joins tokens with random whitespace; never with none, so names stay apart.
inline std::string join(const Tokens& tokens, Random& r) {
  static const std::vector<std::string> kSpaces = {" ", " ", " ", "\n", "\t", "  \n    ", "\r\n"};
  std::string text;
  for (const std::string& t : tokens) {
    text += t;
    text += r.pick(kSpaces);
  }
  return text;
}

}  // namespace robust
