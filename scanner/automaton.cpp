// A readable listing of a built automaton: which bytes form each class, and
// for each state what it accepts and where each class leads.
#include "scanner/automaton.h"

namespace {

void print_byte(int byte, std::FILE* out) {
  if (byte > 32 && byte < 127)
    std::fprintf(out, "%c", byte);
  else
    std::fprintf(out, "\\x%02x", byte);
}

void dump_classes(const Automaton& automaton, std::FILE* out) {
  std::fprintf(out, "classes %d (a NUL in the data moves as class %d)\n", automaton.class_count,
               automaton.data_nul_class);
  for (int c = 0; c < automaton.class_count; ++c) {
    std::fprintf(out, "  class %d:", c);
    for (int first = 0; first < 256; ++first) {
      if (automaton.byte_class[first] != c) continue;
      int last = first;
      while (last < 255 && automaton.byte_class[last + 1] == c) ++last;
      std::fprintf(out, " ");
      print_byte(first, out);
      if (last > first) {
        std::fprintf(out, "-");
        print_byte(last, out);
      }
      first = last;
    }
    std::fprintf(out, "\n");
  }
}

const char* kind_name(StateKind kind) {
  switch (kind) {
    case StateKind::matching:
      return "matching";
    case StateKind::looping:
      return "looping";
    case StateKind::stopping:
      return "stopping";
    case StateKind::at_end_of_buffer:
      return "end of buffer";
  }
  return "?";
}

void dump_states(const Automaton& automaton, std::FILE* out) {
  std::fprintf(out, "states %d\n", automaton.state_count);
  for (int s = 0; s < automaton.state_count; ++s) {
    std::fprintf(out, "  state %d: %s, accepts ", s, kind_name(automaton.kind[s]));
    if (automaton.accept[s] == kNoAccept)
      std::fprintf(out, "nothing");
    else if (automaton.accept[s] == kEndOfBufferAccept)
      std::fprintf(out, "end of buffer");
    else
      std::fprintf(out, "rule %d", automaton.accept[s]);
    std::fprintf(out, ", default %d;", automaton.default_state[s]);
    for (int c = 0; c < automaton.class_count; ++c) {
      int target = automaton.move(s, c);
      if (target != automaton.default_state[s]) std::fprintf(out, " %d->%d", c, target);
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace

void dump(const Automaton& automaton, std::FILE* out) {
  if (automaton.error) {
    std::fprintf(out, "construction failed: %s\n", automaton.error);
    return;
  }
  std::fprintf(out, "rules %d\n", automaton.rule_count);
  dump_classes(automaton, out);
  dump_states(automaton, out);
  std::fprintf(out, "packed entries %d\n", automaton.entry_count);
}
