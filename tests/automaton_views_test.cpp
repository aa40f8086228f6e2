// The report and the parser graph that vostrel prints, read back as a user
// would read them, against the tables the translator runs on: the compiled
// parse tables and the token automaton. Everything the report lists must be
// in the tables and everything in the tables must be listed, so the report
// can be trusted as a description of the translator.
#include "parser/automaton_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "parser/grammar.h"
#include "parser/parse_tables.h"
#include "scanner/token_rules.h"

namespace {

using grammar::kNonterminalCount;
using grammar::kStateCount;
using grammar::kTerminalCount;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool is_heading(const std::vector<std::string>& lines, size_t k) {
  return k + 1 < lines.size() && lines[k + 1].starts_with("===");
}

// The lines under the heading, up to the next heading.
std::vector<std::string> section(const std::string& heading) {
  const std::vector<std::string> all = lines_of(automaton_views::kReport);
  size_t k = 0;
  while (k < all.size() && !(all[k] == heading && is_heading(all, k))) ++k;
  std::vector<std::string> lines;
  for (k += 2; k < all.size() && !is_heading(all, k); ++k) lines.push_back(all[k]);
  EXPECT_FALSE(lines.empty()) << "no section " << heading;
  return lines;
}

int symbol_named(const std::string& name) {
  for (int s = 0; s < grammar::kSymbolCount; ++s)
    if (name == grammar::symbol_name(s)) return s;
  ADD_FAILURE() << "no symbol named " << name;
  return 0;
}

// The tables as the report states them.
struct ReadTables {
  int action[kStateCount][kTerminalCount] = {};
  int goto_state[kStateCount][kNonterminalCount] = {};
  int default_rule[kStateCount] = {};
  bool reduce_only[kStateCount] = {};
  int states = 0;
  int conflicts = 0;
  std::vector<std::string> unread;
};

void read_state_line(const std::string& line, int state, ReadTables& t) {
  static const std::regex shift("  on (\\S+) shift to state (\\d+)"),
      reduce("  on (\\S+) reduce by rule (\\d+)"), accept("  on \\$end accept"),
      otherwise("  otherwise reduce by rule (\\d+)"),
      only("  reduce by rule (\\d+) without reading a token"), go("  on (\\S+) go to state (\\d+)"),
      conflict("  conflict on .*");
  std::smatch m;
  if (std::regex_match(line, m, shift)) {
    t.action[state][symbol_named(m[1])] = std::stoi(m[2]);
  } else if (std::regex_match(line, m, reduce)) {
    t.action[state][symbol_named(m[1])] = -std::stoi(m[2]);
  } else if (std::regex_match(line, m, accept)) {
    t.action[state][grammar::end_of_input] = parse_tables::kAccept;
  } else if (std::regex_match(line, m, otherwise)) {
    t.default_rule[state] = std::stoi(m[1]);
  } else if (std::regex_match(line, m, only)) {
    t.default_rule[state] = std::stoi(m[1]);
    t.reduce_only[state] = true;
  } else if (std::regex_match(line, m, go)) {
    t.goto_state[state][symbol_named(m[1]) - kTerminalCount] = std::stoi(m[2]);
  } else if (std::regex_match(line, conflict)) {
    ++t.conflicts;
  } else if (!line.starts_with("  kernel:") && !line.starts_with("    ") && !line.empty()) {
    t.unread.push_back(line);
  }
}

ReadTables read_lalr_section() {
  ReadTables t;
  static const std::regex state_line("state (\\d+)( \\(reduce-only\\))?");
  int state = -1;
  std::smatch m;
  for (const std::string& line : section("LALR(1) automaton")) {
    if (std::regex_match(line, m, state_line)) {
      state = std::stoi(m[1]);
      EXPECT_EQ(state, t.states++) << "states listed in order";
      EXPECT_EQ(m[2].matched, parse_tables::kReduceOnly[state]) << line;
    } else if (state >= 0 && state < kStateCount) {
      read_state_line(line, state, t);
    }
  }
  return t;
}

TEST(Report, ListsExactlyTheCompiledParseTables) {
  const ReadTables t = read_lalr_section();
  EXPECT_EQ(t.states, kStateCount);
  EXPECT_EQ(t.conflicts, grammar::kPrecedenceConflicts);
  EXPECT_TRUE(t.unread.empty()) << t.unread.front();
  int reduce_only = 0;
  for (int s = 0; s < kStateCount; ++s) {
    SCOPED_TRACE("state " + std::to_string(s));
    for (int a = 0; a < kTerminalCount; ++a)
      EXPECT_EQ(t.action[s][a], parse_tables::kAction[s][a]) << grammar::symbol_name(a);
    for (int n = 0; n < kNonterminalCount; ++n)
      EXPECT_EQ(t.goto_state[s][n], parse_tables::kGoto[s][n])
          << grammar::symbol_name(kTerminalCount + n);
    EXPECT_EQ(t.default_rule[s], parse_tables::kDefaultRule[s]);
    EXPECT_EQ(t.reduce_only[s], parse_tables::kReduceOnly[s]);
    reduce_only += t.reduce_only[s];
  }
  EXPECT_EQ(reduce_only, grammar::kReduceOnlyStates);
}

TEST(Report, TotalsAreTheFiguresTheBuildChecks) {
  std::map<std::string, int> totals;
  static const std::regex total("  (.+): (\\d+)");
  std::smatch m;
  for (const std::string& line : lines_of(automaton_views::kReport)) {
    if (line.empty() && !totals.empty()) break;
    if (std::regex_match(line, m, total)) totals[m[1]] = std::stoi(m[2]);
  }
  EXPECT_EQ(totals,
            (std::map<std::string, int>{
                {"byte classes", kByteClassCount},
                {"scanner states", kAutomatonStateCount},
                {"LALR(1) states", kStateCount},
                {"reduce-only states", grammar::kReduceOnlyStates},
                {"shift/reduce conflicts settled by precedence", grammar::kPrecedenceConflicts},
            }));
}

// "\x09", "a" or "a-z" and "\x01-\x08" back to bytes.
int byte_of(const std::string& shown, size_t& at) {
  if (shown.compare(at, 2, "\\x") == 0) {
    at += 4;
    return std::stoi(shown.substr(at - 2, 2), nullptr, 16);
  }
  return static_cast<unsigned char>(shown[at++]);
}

std::vector<int> bytes_shown(const std::string& shown) {
  std::vector<int> bytes;
  size_t at = 0;
  while (at < shown.size()) {
    int first = byte_of(shown, at), last = first;
    if (at < shown.size() && shown[at] == '-') last = byte_of(shown, ++at);
    for (int b = first; b <= last; ++b) bytes.push_back(b);
    ++at;  // the blank between runs
  }
  return bytes;
}

std::vector<int> class_numbers(const std::string& list) {
  std::vector<int> classes;
  std::istringstream in(list);
  for (std::string word; in >> word;) {
    size_t dash = word.find('-');
    int first = std::stoi(word),
        last = dash == std::string::npos ? first : std::stoi(word.substr(dash + 1));
    for (int c = first; c <= last; ++c) classes.push_back(c);
  }
  return classes;
}

TEST(Report, ListsExactlyTheTokenAutomaton) {
  const Automaton& a = kTokenAutomaton;
  static const std::regex class_line("  class (\\d+): (\\S+(?: \\S+)*?)(?: \\(.*\\))?"),
      state_line("  state (\\d+): .*?(?:accepts rule (\\d+), .*)?"),
      move("    to state (\\d+) on class(?:es)? ([\\d -]+)");
  int byte_class[256], classes = 0, state = -1, states = 0;
  std::fill(std::begin(byte_class), std::end(byte_class), -1);
  std::vector<std::vector<int>> moves(a.state_count, std::vector<int>(a.class_count, -1));
  std::smatch m;
  for (const std::string& line : section("scanner automaton")) {
    if (std::regex_match(line, m, class_line)) {
      for (int b : bytes_shown(m[2])) byte_class[b] = std::stoi(m[1]);
      ++classes;
    } else if (std::regex_match(line, m, state_line)) {
      state = std::stoi(m[1]);
      ++states;
      EXPECT_EQ(m[2].matched ? std::stoi(m[2]) : kNoAccept,
                a.accept[state] == kEndOfBufferAccept ? kNoAccept : a.accept[state])
          << line;
    } else if (std::regex_match(line, m, move)) {
      for (int c : class_numbers(m[2])) moves[state][c] = std::stoi(m[1]);
    }
  }
  EXPECT_EQ(classes, kByteClassCount);
  EXPECT_EQ(states, kAutomatonStateCount);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(byte_class[b], a.byte_class[b]) << "byte " << b;
  // A move not listed leads to the dead state, or on class 0 to the end of
  // the buffer.
  for (int s = 0; s < a.state_count; ++s)
    for (int c = 0; c < a.class_count; ++c) {
      int unlisted = c == kNulClass && s != kDeadState ? kEndOfBufferState : kDeadState;
      if (s == kEndOfBufferState) unlisted = kDeadState;
      EXPECT_EQ(moves[s][c] < 0 ? unlisted : moves[s][c], a.move(s, c))
          << "state " << s << " class " << c;
    }
}

// The parser graph: one node per state, and one edge per shift and goto.
TEST(ParserGraph, DrawsEveryStateAndEveryMove) {
  static const std::regex node("  s(\\d+) \\[label=\"state (\\d+)\\\\l.*"),
      edge("  s(\\d+) -> s(\\d+) \\[label=\"([^\"]+)\".*\\];");
  int nodes = 0;
  int action[kStateCount][kTerminalCount] = {};
  int goto_state[kStateCount][kNonterminalCount] = {};
  std::smatch m;
  for (const std::string& line : lines_of(automaton_views::kParserGraph)) {
    if (std::regex_match(line, m, node)) {
      EXPECT_EQ(m[1], m[2]);
      ++nodes;
    } else if (std::regex_match(line, m, edge)) {
      int from = std::stoi(m[1]), to = std::stoi(m[2]), symbol = symbol_named(m[3]);
      if (symbol < kTerminalCount)
        action[from][symbol] = to;
      else
        goto_state[from][symbol - kTerminalCount] = to;
    }
  }
  EXPECT_EQ(nodes, kStateCount);
  for (int s = 0; s < kStateCount; ++s) {
    for (int a = 0; a < kTerminalCount; ++a) {
      int entry = parse_tables::kAction[s][a];
      // The accepting state's $end "shift" is drawn; accepting is not a move.
      EXPECT_EQ(action[s][a], entry > 0 ? entry : 0) << "state " << s << " on " << a;
    }
    for (int n = 0; n < kNonterminalCount; ++n)
      EXPECT_EQ(goto_state[s][n], parse_tables::kGoto[s][n]) << "state " << s << " goto " << n;
  }
}

}  // namespace
