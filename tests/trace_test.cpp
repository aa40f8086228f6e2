// The parse trace against an independent account of the same parse. For the
// sample and every end-to-end case's source, vostrel runs with --trace, and
// the steps it lists must be those of an LR parse driven here by the
// construction's own tables (not the compiled arrays, not the engine) over
// the tokens of a scanner run in this process: the same tokens at the same
// places, the same shifts and reductions in the same order, the stack growing
// at the same depths, the same end. The rule actions run in the order of the
// reductions, and the expected outputs of the cases pin what they do, so a
// trace that agrees here tells the order the actions really ran in. Its
// diagnostic lines must be the comments of standard output, in order.
#include "parser/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "construction/lalr.h"
#include "construction/source_grammar.h"
#include "parser/grammar.h"
#include "scanner/identifier_table.h"
#include "scanner/scanner.h"
#include "tests/robust_outcome.h"

namespace {

namespace fs = std::filesystem;

struct SourceCase {
  std::string name;
  fs::path dir;     // holds input.src, or input.sh that writes it
  fs::path source;  // a file to read directly, when set
};

void PrintTo(const SourceCase& c, std::ostream* os) {
  *os << c.name;
}

// The sample, then each end-to-end case that has a source of its own.
std::vector<SourceCase> source_cases() {
  const fs::path root = VOSTREL_SOURCE_DIR;
  std::vector<SourceCase> cases = {{"sample", {}, root / "samples" / "fennick.src"}};
  std::vector<fs::path> dirs;
  for (const auto& entry : fs::directory_iterator(root / "tests" / "golden")) {
    if (fs::exists(entry.path() / "input.src") || fs::exists(entry.path() / "input.sh"))
      dirs.push_back(entry.path());
  }
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) cases.push_back({dir.filename().string(), dir, {}});
  return cases;
}

std::string source_of(const SourceCase& c) {
  if (!c.source.empty()) return robust::read_file(c.source);
  if (fs::exists(c.dir / "input.src")) return robust::read_file(c.dir / "input.src");
  const fs::path written = fs::path(testing::TempDir()) / ("trace_" + c.name + ".src");
  const std::string command =
      "bash '" + (c.dir / "input.sh").string() + "' > '" + written.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string bytes = robust::read_file(written);
  fs::remove(written);
  return bytes;
}

// A step in a form both accounts can give: "token LINE:COLUMN NAME",
// "shift N", "reduce N", "grow N", or the end as the trace words it.
using Steps = std::vector<std::string>;

struct Trace {
  Steps steps;
  std::vector<std::string> spellings;  // per token step, as written between quotes
  std::vector<std::string> diagnostics;
  std::vector<std::string> unreadable;  // lines of no known form
};

bool starts_with(const std::string& line, const char* prefix, std::string& rest) {
  const std::string p = prefix;
  if (line.compare(0, p.size(), p) != 0) return false;
  rest = line.substr(p.size());
  return true;
}

void read_token_line(const std::string& rest, Trace& t) {
  std::istringstream words(rest);
  std::string place, name;
  words >> place >> name;
  t.steps.push_back("token " + place + " " + name);
  // After the place and the name, which hold no blank: ' SPELLING'.
  const size_t blank = rest.find(' ', rest.find(' ') + 1);
  t.spellings.push_back(
      blank == std::string::npos ? "" : rest.substr(blank + 2, rest.size() - blank - 3));
}

Trace read_trace(const std::string& text) {
  Trace t;
  std::istringstream lines(text);
  std::string line, rest;
  while (std::getline(lines, line)) {
    if (starts_with(line, "token ", rest))
      read_token_line(rest, t);
    else if (starts_with(line, "shift to state ", rest))
      t.steps.push_back("shift " + rest);
    else if (starts_with(line, "reduce rule ", rest))
      t.steps.push_back("reduce " + rest.substr(0, rest.find(':')));
    else if (starts_with(line, "stack grows to ", rest))
      t.steps.push_back("grow " + rest.substr(0, rest.find(' ')));
    else if (starts_with(line, "diagnostic: ", rest))
      t.diagnostics.push_back(rest);
    else if (line == "accept" || line == "parse error" || line == "parser stack overflow")
      t.steps.push_back(line);
    else
      t.unreadable.push_back(line);
  }
  return t;
}

// The tokens of the source, read by a scanner of this process. Its
// identifier table is emptied after every token, since no rule action does.
struct TokenReader {
  std::unique_ptr<IdentifierTable> table = std::make_unique<IdentifierTable>();
  Scanner scanner;
  std::vector<std::string> spellings;

  explicit TokenReader(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    scanner.in = file;
    scanner.identifiers = table.get();
  }
  ~TokenReader() {
    scanner.release();
    std::fclose(scanner.in);
  }

  // The terminal, and the token's step.
  int read(Steps& steps) {
    const int code = scanner.lex();
    const int terminal = grammar::token_class(code);
    const SourceSpan& at = scanner.location;
    const char* name =
        terminal == grammar::kUndefinedTerminal ? "$other" : grammar::symbol_name(terminal);
    steps.push_back("token " + std::to_string(at.line) + ":" + std::to_string(at.column) + " " +
                    name);
    spellings.emplace_back(scanner.text, at.end_offset > at.offset ? scanner.leng : 0);
    table->clear();
    return terminal;
  }
};

// An LR parse by the construction's tables, stopped after `limit` steps so
// that it never reads past the point where a fatal error ended the run.
struct Simulation {
  const LalrTables& tables;
  TokenReader& reader;
  size_t limit;
  Steps steps;
  std::vector<int> stack = {0};
  int capacity = kInitialStackCapacity;

  bool full() const { return steps.size() >= limit; }

  // False when the stacks overflow.
  bool push(int state) {
    stack.push_back(state);
    if (static_cast<int>(stack.size()) < capacity) return true;
    if (capacity == kMaxStackCapacity) return false;
    capacity = std::min(2 * capacity, kMaxStackCapacity);
    steps.push_back("grow " + std::to_string(capacity));
    return true;
  }

  bool reduce(int rule) {
    steps.push_back("reduce " + std::to_string(rule));
    const LalrRule& r = tables.rules[rule];
    stack.resize(stack.size() - r.rhs.size());
    return push(tables.goto_at(stack.back(), r.lhs));
  }

  void run() {
    int lookahead = -1;
    while (!full()) {
      const int state = stack.back();
      if (tables.reduce_only[state]) {
        if (!reduce(tables.default_rule[state])) return stop("parser stack overflow");
        continue;
      }
      if (lookahead < 0) lookahead = reader.read(steps);
      if (full()) return;
      const int entry = lookahead == grammar::kUndefinedTerminal
                            ? kErrorEntry
                            : tables.action_at(state, lookahead);
      if (entry == kAcceptEntry) return stop("accept");
      if (entry > 0) {
        steps.push_back("shift " + std::to_string(entry));
        if (lookahead != grammar::end_of_input) lookahead = -1;
        if (!push(entry)) return stop("parser stack overflow");
        continue;
      }
      const int rule = entry < 0 ? -entry : tables.default_rule[state];
      if (rule == 0) return stop("parse error");
      if (!reduce(rule)) return stop("parser stack overflow");
    }
  }
  void stop(const char* end) { steps.push_back(end); }
};

// A spelling the trace shows as it stands.
bool plain(const std::string& text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7e || c == '\'' || c == '\\') return false;
  return true;
}

class TraceAgreement : public testing::TestWithParam<SourceCase> {};

TEST_P(TraceAgreement, StepsAreThoseOfTheConstructionsParse) {
  const std::string source = source_of(GetParam());
  robust::Invocation how;
  how.source = source;
  how.arguments = std::vector<std::string>{"--trace", "-o", "/dev/null", "input.src"};
  const robust::Outcome run = robust::run_vostrel(VOSTREL_PROGRAM, how);
  ASSERT_FALSE(run.hung);
  // A fatal error ends the run, and the trace, with its message.
  const bool fatal = run.exit_status == 2;
  std::string err = run.err;
  if (fatal) err.erase(err.rfind('\n', err.size() - 2) + 1);
  const Trace trace = read_trace(err);
  EXPECT_TRUE(trace.unreadable.empty()) << trace.unreadable.front();

  static const LalrTables tables = build_lalr_tables(source_grammar());
  TokenReader reader(source);
  Simulation parse{tables, reader, trace.steps.size() + (fatal ? 0 : 1), {}};
  parse.run();
  if (fatal && parse.steps.size() > trace.steps.size()) parse.steps.resize(trace.steps.size());
  ASSERT_EQ(trace.steps.size(), parse.steps.size());
  for (size_t k = 0; k < trace.steps.size(); ++k)
    ASSERT_EQ(trace.steps[k], parse.steps[k]) << "step " << k;

  ASSERT_EQ(trace.spellings.size(), reader.spellings.size());
  for (size_t k = 0; k < trace.spellings.size(); ++k) {
    if (!plain(reader.spellings[k])) continue;
    EXPECT_EQ(trace.spellings[k], reader.spellings[k]) << "token " << k;
  }
  EXPECT_EQ(robust::diagnostics_of(run.out), trace.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(Sources, TraceAgreement, testing::ValuesIn(source_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
