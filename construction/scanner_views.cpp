// The token automaton as a report and as a graph. The report lists every
// move of every state but two kinds that would only repeat themselves: moves
// to the dead state, and the moves of class 0 (NUL) to the end-of-buffer
// state, which every live state has. The graph leaves out the same moves and
// those two states.
#include "construction/scanner_views.h"

#include <string>

#include "diagnostics/escape.h"
#include "parser/grammar.h"

namespace {

// Built from a count and a character, the string holds one byte even for NUL, which a C string
// would lose.
std::string shown_byte(int byte) {
  return escaped(std::string(1, static_cast<char>(byte)), kByteSpelling);
}

// The bytes of the set as runs: "0-9 A-Z \x5f".
std::string shown_bytes(const ByteSet& bytes) {
  std::string out;
  for (int first = 0; first < 256; ++first) {
    if (!bytes.has(first)) continue;
    int last = first;
    while (last < 255 && bytes.has(last + 1)) ++last;
    if (!out.empty()) out += ' ';
    out += shown_byte(first);
    // A run of three or more is joined by a dash, a run of two by a space: for bytes 48 to 57,
    // first is 48 and last is 57, so the run reads 0-9, while 48 and 49 alone read 0 1.
    if (last > first) {
      out += last > first + 1 ? '-' : ' ';
      out += shown_byte(last);
    }
    // The loop's own ++first then steps to a byte already known to be outside the set, or to 256.
    first = last;
  }
  return out;
}

// Turns byte_class round, from byte to class into class to bytes, by trying all 256 bytes; a
// number that no byte maps to gives an empty set.
ByteSet members(const Automaton& a, int byte_class) {
  ByteSet set;
  for (int b = 0; b < 256; ++b)
    if (a.byte_class[b] == byte_class) set.add(b);
  return set;
}

// What a match of the rule gives the parser.
std::string outcome(const TokenRule& rule) {
  switch (rule.action) {
    case RuleAction::skip:
      return "skipped";
    case RuleAction::other_byte:
      return "the byte's own code";
    case RuleAction::return_token:
    case RuleAction::identifier:
    case RuleAction::number:
      break;
  }
  return std::string("token ") + grammar::symbol_name(grammar::token_class(rule.token));
}

std::string rule_name(const TokenRule& rule) {
  if (rule.action == RuleAction::return_token) return std::string("'") + rule.shown + "'";
  return rule.shown;
}

// Rule numbers in accept count from 1, so rule 3 is rules[2], and kNoAccept has to be ruled out
// before the subtraction.
std::string accepted(const Automaton& a, int s, std::span<const TokenRule> rules) {
  if (a.accept[s] == kNoAccept) return "accepts nothing";
  int r = a.accept[s];
  return "accepts rule " + std::to_string(r) + ", " + rule_name(rules[r - 1]);
}

// Class 0 is hidden only on its way to the end-of-buffer state: if it led elsewhere, or another
// class led there, the move would be listed.
bool is_listed_move(int state, int byte_class, int target) {
  return target != kDeadState && !(byte_class == kNulClass && target == kEndOfBufferState) &&
         state != kDeadState;
}

// "on class 4", or "on classes 2 3" and "on classes 11 16-29 31-35" for
// runs of three and more.
void append_moves(const Automaton& a, int s, std::string& out) {
  // Going by target first gathers the classes that lead to one state on one line; a target with no
  // listed move gets no line.
  for (int target = 0; target < a.state_count; ++target) {
    auto leads = [&](int c) {
      // The bound is tested first because the search for a run asks about last + 1, which can be
      // class_count, and move must not be called with that.
      return c < a.class_count && a.move(s, c) == target && is_listed_move(s, c, target);
    };
    std::string classes;
    int count = 0;
    for (int c = 0; c < a.class_count; ++c) {
      if (!leads(c)) continue;
      int last = c;
      while (leads(last + 1)) ++last;
      classes += ' ';
      classes += std::to_string(c);
      if (last > c) {
        classes += last > c + 1 ? '-' : ' ';
        classes += std::to_string(last);
      }
      // Classes are counted, not runs, so a lone run such as 16-29 adds 14 and the line says
      // "classes".
      count += last - c + 1;
      c = last;
    }
    if (count > 0)
      out += "    to state " + std::to_string(target) + (count > 1 ? " on classes" : " on class") +
             classes + "\n";
  }
}

std::string state_title(const Automaton& a, int s, std::span<const TokenRule> rules) {
  if (s == kDeadState) return "dead: no byte leads on from it";
  if (s == kEndOfBufferState) return "end of buffer: the data ended, or a NUL byte was read";
  std::string title = s == kStartState ? "start, " : "";
  return title + accepted(a, s, rules);
}

// A dot string: quotes and backslashes escaped, a newline as dot's \n.
std::string dot_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The newline is handled apart because its backslash must stay single, while a backslash from
    // the text, as in \x5f, is doubled so that dot shows it.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string scanner_report(const Automaton& a, std::span<const TokenRule> rules) {
  std::string out =
      "token rules, by priority (the longest match wins; of two as long, the lower rule):\n";
  for (size_t r = 0; r < rules.size(); ++r)
    out += "  rule " + std::to_string(r + 1) + ": " + rule_name(rules[r]) + ", " +
           outcome(rules[r]) + "\n";
  out += "\nbyte classes:\n";
  for (int c = 0; c < a.class_count; ++c) {
    out += "  class " + std::to_string(c) + ": " + shown_bytes(members(a, c));
    if (c == kNulClass)
      out +=
          " (inside the data a NUL byte moves as class " + std::to_string(a.data_nul_class) + ")";
    out += "\n";
  }
  out +=
      "\nstates, after minimisation (not listed: moves to the dead state, and the moves of\n"
      "class 0 to the end-of-buffer state, which every live state has):\n";
  for (int s = 0; s < a.state_count; ++s) {
    out += "  state " + std::to_string(s) + ": " + state_title(a, s, rules) + "\n";
    append_moves(a, s, out);
  }
  return out;
}

std::string scanner_graph(const Automaton& a, std::span<const TokenRule> rules) {
  std::string out =
      "digraph scanner_automaton {\n"
      "  rankdir=LR;\n"
      "  fontname=\"Helvetica\";\n"
      "  label=\"Not drawn: the dead state 0, the end-of-buffer state 1 and the moves to them\";\n"
      "  node [shape=circle, fontname=\"Helvetica\"];\n"
      "  edge [fontname=\"Helvetica\"];\n";
  // Beginning at kStartState leaves out the dead and end-of-buffer states, which relies on both
  // being numbered below it. The same holds for the targets of the edges.
  for (int s = kStartState; s < a.state_count; ++s) {
    std::string label = std::to_string(s);
    if (s == kStartState) label += "\nstart";
    if (a.accept[s] != kNoAccept) {
      label += '\n';
      label += rule_name(rules[a.accept[s] - 1]);
    }
    out += "  s" + std::to_string(s) + " [label=\"" + dot_text(label) + "\"" +
           (a.accept[s] != kNoAccept ? ", shape=doublecircle" : "") + "];\n";
  }
  for (int s = kStartState; s < a.state_count; ++s)
    for (int target = kStartState; target < a.state_count; ++target) {
      // The bytes of all classes between the two states are merged before they are spelled, so
      // runs join across classes: if one class holds 0-4 and another 5-9, the edge reads 0-9.
      ByteSet bytes;
      for (int c = 0; c < a.class_count; ++c)
        if (a.move(s, c) == target) bytes = bytes | members(a, c);
      if (bytes.empty()) continue;
      out += "  s" + std::to_string(s) + " -> s" + std::to_string(target) + " [label=\"" +
             dot_text(shown_bytes(bytes)) + "\"];\n";
    }
  out += "}\n";
  return out;
}
