// Random programs that run to their end: every variable is set before it is
// read, every loop counts to a bound, no value leaves the range of int, and
// calls go to functions defined earlier. The generator knows, for every
// variable at every point, an interval that holds its value whatever the
// arguments (each in [-kArgumentBound, kArgumentBound]); an operation whose
// result could leave [-kValueBound, kValueBound] is not written.
//
// Loops are `c = S; while (c REL K) do begin c = c + 1; ... end` with the
// counter c used nowhere else, so each runs a known number of times; inside
// a loop a statement reads only what the loop does not change, or adds a
// loop-invariant value to a variable (an accumulator), whose interval then
// grows by that value times the passes through it.
//
// Repairs are mixed in where they keep the program runnable: `==` written
// for `=`, an assignment to an undeclared name, a call of a function defined
// later or with another number of arguments (which becomes 0), an isolated
// expression, a variable named like a parameter, an output that names
// nothing (which returns 0). Expressions are written with the fewest
// parentheses C's precedence needs, and now and then more.
//
// The operators are the token rows' arithmetic group (tests/support.h); what
// the generator must know of each to write it safely, C's precedence and the
// interval of its result, comes from its Operator: the translation's own
// precedence, and a case of `combine`'s switch, which has no default, so a
// new operator stops the build of the tests until it is told.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "parser/grammar.h"
#include "parser/syntax_tree.h"
#include "tests/robust_program.h"
#include "tests/support.h"

namespace runnable {

inline constexpr int64_t kArgumentBound = 1000;
// A program has 1 to kMostFunctions functions, named function_name(0) on.
inline constexpr int kMostFunctions = 4;
inline std::string function_name(int index) {
  return "f" + std::to_string(index);
}
inline constexpr int64_t kValueBound = 1000000;

struct Interval {
  int64_t lo, hi;
  bool within(int64_t bound) const { return lo >= -bound && hi <= bound; }
};

// The Operator of an arithmetic operator's spelling, through its token row
// and its terminal row.
inline Operator operator_named(std::string_view op) {
  return *grammar::operator_of(grammar::token_class(support::token_row(op).token));
}

// The translation keeps the operators' text, so C's precedence is the one
// that runs: a larger number binds tighter.
inline int c_precedence(std::string_view op) {
  return ::c_precedence(operator_named(op));
}

// The interval of `a op b`, for a and b anywhere in theirs.
inline Interval combine(std::string_view op, Interval a, Interval b) {
  switch (operator_named(op)) {
    case Operator::plus:
      return {a.lo + b.lo, a.hi + b.hi};
    case Operator::minus:
      return {a.lo - b.hi, a.hi - b.lo};
    case Operator::times: {
      const int64_t p[] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
      return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
    }
  }
  return {0, 0};
}

// The operators an expression is written with.
inline std::vector<std::string> known_operators() {
  return support::arithmetic_operators();
}

struct Program {
  std::string source;
  std::string main;     // the header's name
  int main_params = 0;  // -1 when no function has that name
};

class Generator {
 public:
  explicit Generator(robust::Random& random) : r_(random), operators_(known_operators()) {}

  Program program() {
    text_.clear();
    functions_.clear();
    const int count = 1 + static_cast<int>(r_.below(kMostFunctions));
    std::vector<std::string> bodies;
    for (int i = 0; i < count; ++i) function(i);
    Program p;
    const bool defined = !r_.chance(5);
    const size_t main = defined ? r_.below(functions_.size()) : 0;
    p.main = defined ? functions_[main].name : "nowhere";
    p.main_params = defined ? functions_[main].params : -1;
    p.source = "main function = " + p.main + ";\n\n" + text_;
    return p;
  }

 private:
  struct Function {
    std::string name;
    int params;
    Interval result;
  };
  struct Expr {
    std::string op;  // empty for a leaf
    std::string leaf;
    std::unique_ptr<Expr> left, right;
    Interval value{0, 0};
    bool parenthesized = false;
  };
  // A name that can be read here, and what it holds.
  struct Readable {
    std::string name;
    Interval value;
  };

  void put(const std::string& words) { text_ += words; }

  std::string write(const Expr& e) const {
    if (e.op.empty()) return e.leaf;
    auto side = [&](const Expr& child, bool right) {
      std::string t = write(child);
      const bool needed =
          !child.op.empty() && (c_precedence(child.op) < c_precedence(e.op) ||
                                (right && c_precedence(child.op) == c_precedence(e.op)));
      return needed || child.parenthesized ? "(" + t + ")" : t;
    };
    return side(*e.left, false) + " " + e.op + " " + side(*e.right, true);
  }

  std::unique_ptr<Expr> number() {
    auto e = std::make_unique<Expr>();
    const int64_t v = r_.below(12);
    e->leaf = std::to_string(v);
    e->value = {v, v};
    return e;
  }

  // A call: of an earlier function (or this one's own name is never used,
  // since recursion is not bounded here), of a later one, or with another
  // number of arguments, which the translation turns into 0.
  std::unique_ptr<Expr> call() {
    auto e = std::make_unique<Expr>();
    const bool repaired = functions_.empty() || r_.chance(15);
    const Function* f = repaired ? nullptr : &functions_[r_.below(functions_.size())];
    const std::string name = f != nullptr ? f->name : "later" + std::to_string(r_.below(3));
    const int arity = f != nullptr ? f->params : static_cast<int>(r_.below(3));
    std::string text = name + "(";
    for (int k = 0; k < arity; ++k) {
      if (k > 0) text += ", ";
      std::vector<const Readable*> small;
      for (const Readable& v : readable_)
        if (v.value.within(kArgumentBound)) small.push_back(&v);
      if (small.empty() || r_.chance(30)) {
        text += std::to_string(r_.below(10));
        continue;
      }
      const std::string& argument = small[r_.below(small.size())]->name;
      if (loop_depth_ > 0) read_in_loop_.insert(argument);
      text += argument;
    }
    e->leaf = text + ")";
    e->value = f != nullptr ? f->result : Interval{0, 0};
    return e;
  }

  std::unique_ptr<Expr> leaf() {
    if (readable_.empty() || r_.chance(20)) return r_.chance(25) ? call() : number();
    if (r_.chance(15)) return call();
    const Readable& v = readable_[r_.below(readable_.size())];
    if (loop_depth_ > 0) read_in_loop_.insert(v.name);
    auto e = std::make_unique<Expr>();
    e->leaf = v.name;
    e->value = v.value;
    return e;
  }

  std::unique_ptr<Expr> expression(int depth) {
    if (depth == 0 || r_.chance(35)) return leaf();
    auto e = std::make_unique<Expr>();
    e->op = operators_[r_.below(operators_.size())];
    e->left = expression(depth - 1);
    e->right = expression(depth - 1);
    e->value = combine(e->op, e->left->value, e->right->value);
    e->parenthesized = r_.chance(10);
    if (!e->value.within(kValueBound)) return r_.chance(50) ? std::move(e->left) : number();
    return e;
  }

  void set(const std::string& name, Interval value) {
    for (Readable& v : readable_)
      if (v.name == name) {
        v.value = value;
        return;
      }
    readable_.push_back({name, value});
  }

  void forget(const std::string& name) {
    std::erase_if(readable_, [&](const Readable& v) { return v.name == name; });
  }

  // v = EXPR, or one of the repairs that still assign.
  void assignment(const std::vector<std::string>& targets, const std::string& indent) {
    auto e = expression(3);
    std::string target = targets[r_.below(targets.size())];
    std::string op = " = ";
    if (r_.chance(6) && loop_depth_ == 0)
      target = "new" + std::to_string(fresh_++);  // declared by a repair
    else if (r_.chance(8))
      op = " == ";  // read as '=' by a repair
    put(indent + target + op + write(*e) + ";\n");
    if (loop_depth_ == 0) {
      set(target, e->value);
      return;
    }
    auto [at, added] = dirty_.emplace(target, e->value);
    if (!added)
      at->second = {std::min(at->second.lo, e->value.lo), std::max(at->second.hi, e->value.hi)};
  }

  // v = v + EXPR inside a loop, the expression the same on every pass.
  bool accumulation(const std::string& indent) {
    std::vector<const Readable*> candidates;
    for (const Readable& v : readable_)
      if (outer_set_.count(v.name) != 0 && read_in_loop_.count(v.name) == 0)
        candidates.push_back(&v);
    if (candidates.empty()) return false;
    const Readable chosen = *candidates[r_.below(candidates.size())];
    forget(chosen.name);
    outer_set_.erase(chosen.name);
    auto e = expression(2);
    const char op = r_.chance(50) ? '+' : '-';
    const Interval step = op == '+' ? e->value : Interval{-e->value.hi, -e->value.lo};
    const Interval total = {chosen.value.lo + passes_ * std::min<int64_t>(step.lo, 0),
                            chosen.value.hi + passes_ * std::max<int64_t>(step.hi, 0)};
    if (!total.within(kValueBound)) {
      readable_.push_back(chosen);  // left as it was; it may still be read
      return false;
    }
    put(indent + chosen.name + " = " + chosen.name + " " + op + " " +
        (!e->op.empty() ? "(" + write(*e) + ")" : write(*e)) + ";\n");
    dirty_[chosen.name] = total;
    return true;
  }

  void loop(const std::vector<std::string>& targets, const std::string& indent) {
    const std::string counter = "c" + std::to_string(loop_depth_);
    const int64_t start = r_.below(3), bound = start + 1 + r_.below(3);
    std::string condition;
    int64_t count;
    switch (r_.below(6)) {
      case 0:
        condition = counter + " < " + std::to_string(bound);
        count = bound - start;
        break;
      case 1:
        condition = counter + " <= " + std::to_string(bound);
        count = bound - start + 1;
        break;
      case 2:
        condition = std::to_string(bound) + " > " + counter;
        count = bound - start;
        break;
      case 3:
        condition = std::to_string(bound) + " >= " + counter;
        count = bound - start + 1;
        break;
      case 4:
        condition = counter + " != " + std::to_string(bound);
        count = bound - start;
        break;
      default:
        condition = counter + " = " + std::to_string(start);
        count = 1;
        break;
    }
    if (loop_depth_ == 0) {
      outer_set_.clear();
      read_in_loop_.clear();
      for (const Readable& v : readable_) outer_set_.insert(v.name);
    }
    put(indent + counter + " = " + std::to_string(start) + ";\n");
    put(indent + "while (" + condition + ") do\n" + indent + "begin\n");
    put(indent + "  " + counter + " = " + counter + " + 1;\n");
    const int64_t outer_passes = passes_;
    passes_ *= count;
    ++loop_depth_;
    readable_.push_back({counter, {start, bound + 1}});
    const size_t body = 1 + r_.below(3);
    std::vector<std::string> inner_targets;
    for (const std::string& t : targets)
      if (t[0] != 'c') inner_targets.push_back(t);
    for (size_t i = 0; i < body; ++i) statement(inner_targets, indent + "  ");
    forget(counter);
    --loop_depth_;
    passes_ = outer_passes;
    put(indent + "end;\n");
    if (loop_depth_ == 0) {
      for (const auto& [name, value] : dirty_) set(name, value);
      dirty_.clear();
    }
  }

  void statement(const std::vector<std::string>& targets, const std::string& indent) {
    // Inside a loop, only a variable that nothing in the loop reads is
    // assigned, so every pass reads what the first one did.
    std::vector<std::string> open;
    for (const std::string& t : targets) {
      const bool readable = std::any_of(readable_.begin(), readable_.end(),
                                        [&](const Readable& v) { return v.name == t; });
      if (loop_depth_ == 0 || (!readable && read_in_loop_.count(t) == 0)) open.push_back(t);
    }
    if (loop_depth_ > 0 && r_.chance(30) && accumulation(indent)) return;
    if (loop_depth_ < 2 && r_.chance(20)) return loop(targets, indent);
    if (r_.chance(7) && !readable_.empty()) {
      // An isolated expression, without a call that could be repaired:
      // its comment would nest another.
      const Readable& v = readable_[r_.below(readable_.size())];
      put(indent + v.name + " + " + std::to_string(r_.below(9)) + ";\n");
      return;
    }
    if (open.empty()) {
      if (loop_depth_ == 0) return;
      put(indent + "c" + std::to_string(loop_depth_ - 1) + " + 1;\n");  // isolated
      return;
    }
    assignment(open, indent);
  }

  void function(int index) {
    const std::string name = function_name(index);
    const int params = static_cast<int>(r_.below(4));
    const int vars = 1 + static_cast<int>(r_.below(3));
    readable_.clear();
    dirty_.clear();
    fresh_ = 0;
    put("function " + name + " ( input");
    for (int k = 0; k < params; ++k) {
      put(std::string(k > 0 ? ", " : " ") + "p" + std::to_string(k));
      readable_.push_back({"p" + std::to_string(k), {-kArgumentBound, kArgumentBound}});
    }
    put(" )\nbegin\n  var c0, c1");
    std::vector<std::string> targets;
    for (int k = 0; k < vars; ++k) {
      targets.push_back("v" + std::to_string(k));
      put(", " + targets.back());
    }
    if (params > 0 && r_.chance(10)) put(", p0");  // Var already defined in parameter
    put(";\n");
    // The first statement sets a variable from the parameters and numbers.
    const size_t statements = 1 + r_.below(6);
    for (size_t i = 0; i < statements; ++i) statement(targets, "  ");
    std::vector<const Readable*> outputs;
    for (const Readable& v : readable_)
      if (v.name[0] == 'v' || v.name[0] == 'n') outputs.push_back(&v);
    Function f{name, params, {0, 0}};
    if (outputs.empty() || r_.chance(5)) {
      put("  output undeclared;\nend\n\n");  // Output not declared: 0
    } else {
      const Readable& out = *outputs[r_.below(outputs.size())];
      f.result = out.value;
      put("  output " + out.name + ";\nend\n\n");
    }
    functions_.push_back(f);
  }

  robust::Random& r_;
  const std::vector<std::string> operators_;
  std::string text_;
  std::vector<Function> functions_;
  std::vector<Readable> readable_;
  std::map<std::string, Interval> dirty_;  // assigned inside the loops being written
  std::set<std::string> outer_set_;        // readable before the outermost loop
  std::set<std::string> read_in_loop_;     // read inside the outermost loop so far
  int64_t passes_ = 1;
  int loop_depth_ = 0;
  int fresh_ = 0;
};

}  // namespace runnable
