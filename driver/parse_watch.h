// What a translation shows of its parse when the options ask for it: the
// trace of every step on standard error (--trace) and the parse tree as a
// Graphviz graph on standard output (--graph=tree); and what --run and
// --line-directives need of it, the source places of the C text. Without
// these options nothing is installed, and the parse engine runs as it
// always does.
#pragma once

#include <memory>

#include "driver/options.h"

namespace vostrel_run {
struct SourcePositions;
}

class ParseWatch {
 public:
  // Installs the observers the options ask for as the parse observer.
  explicit ParseWatch(const Options& options);
  ~ParseWatch();
  ParseWatch(const ParseWatch&) = delete;
  ParseWatch& operator=(const ParseWatch&) = delete;

  // After the parse: prints the parse tree when it was asked for.
  void finish();

  // The places the recorder kept; null when no option needs them.
  const vostrel_run::SourcePositions* positions() const;

 private:
  struct Observers;
  std::unique_ptr<Observers> observers_;
};
