// Which variables a function reads before anything can have assigned them,
// as C compilers warn with -Wuninitialized and -Wmaybe-uninitialized.
//
// The actions feed the reads and assignments of one function in the order
// the generated C evaluates them: the parser reduces the phrases inside a
// statement left to right as it reads them, so `x = x + 1` arrives as the
// read of x, then its assignment. A loop arrives once it is complete, after
// everything inside it, as the span from its `while` to its `end`; the
// events inside it are told apart by where they stand.
//
// Along every path a variable is either surely assigned, possibly assigned
// or not at all. A loop's condition and body are entered with everything the
// body assigns counted as possible (a second pass sees the first pass's
// assignments) and nothing of it as sure (there may be no pass), and the
// code after the loop sees the same. The condition's first test, though,
// always runs, and sees only what came before the loop: a name nothing
// assigned before it is surely read unassigned there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/position.h"

class ReadBeforeSet {
 public:
  struct Finding {
    std::string name;
    SourceSpan where;
    bool certain;  // no path assigns it first; otherwise some path does not
  };

  // Forgets the function before.
  void clear();
  void read(std::string_view name, const SourceSpan& where);
  void assign(std::string_view name, const SourceSpan& where);
  // `body` starts at the loop's `begin`: what stands before it is the
  // condition, which runs at least once.
  void loop(const SourceSpan& whole, const SourceSpan& body);

  // For each variable, its first read, in the order fed, that an assignment
  // does not reach on every path.
  std::vector<Finding> findings() const;

 private:
  struct Event {
    std::string name;
    SourceSpan where;
    bool is_read;
  };
  std::vector<Event> events_;
  // The events arranged by the loops they stand in, and the walk over them
  // (read_before_set.cpp).
  struct Node;
  struct Walk;
  struct Loop {
    SourceSpan whole;
    int64_t body_offset;
  };
  std::vector<Loop> loops_;
};
