// Every --graph output is a graph that Graphviz draws without a complaint,
// diagnostics comments and all. A parse tree holds the source's tokens as
// leaves, left to right, exactly the tokens the parse shifted (the trace of
// the same run tells which), under the root "program" when the parse was
// accepted and "incomplete" when it stopped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/robust_outcome.h"

namespace {

namespace fs = std::filesystem;

struct GraphCase {
  const char* name;
  const char* kind;
  std::string source = "";
};

void PrintTo(const GraphCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kProgram =
    "main function = f;\n"
    "function f ( input a )\n"
    "begin var x; x = a + y; output x; end\n";

const GraphCase kCases[] = {
    {"scanner", "scanner"},
    {"parser", "parser"},
    {"tree_of_the_sample", "tree",
     robust::read_file(fs::path(VOSTREL_SOURCE_DIR) / "samples" / "fennick.src")},
    {"tree_with_a_diagnostic", "tree", kProgram},
    {"tree_cut_by_a_parse_error", "tree", kProgram.substr(0, kProgram.find("output"))},
    {"tree_of_an_empty_source", "tree", ""},
    {"tree_with_quotes_and_backslashes", "tree", "main function = f; \"\\"},
};

// Graphviz's complaints about the text; empty when it drew the graph.
std::string dot_complaints(const std::string& graph) {
  // Tests may run side by side, each in a process of its own.
  const fs::path dir = fs::path(testing::TempDir());
  const std::string stem = "graph_test_" + std::to_string(getpid());
  const fs::path in = dir / (stem + ".dot"), complaints = dir / (stem + ".err");
  robust::write_file(in, graph);
  const std::string command = std::string(VOSTREL_TEST_DOT) + " -Tsvg -o /dev/null '" +
                              in.string() + "' 2> '" + complaints.string() + "'";
  const int status = std::system(command.c_str());
  std::string said = robust::read_file(complaints);
  if (status != 0 && said.empty()) said = "dot failed with status " + std::to_string(status);
  fs::remove(in);
  fs::remove(complaints);
  return said;
}

robust::Outcome run(const GraphCase& c, bool trace) {
  robust::Invocation how;
  how.source = c.source;
  std::vector<std::string> args = {std::string("--graph=") + c.kind};
  if (std::string(c.kind) == "tree") args.insert(args.end(), {"-o", "/dev/null", "input.src"});
  if (trace) args.insert(args.begin(), "--trace");
  how.arguments = args;
  return robust::run_vostrel(VOSTREL_PROGRAM, how);
}

// The spellings of the tokens that the trace shows shifted, in order.
std::vector<std::string> shifted_tokens(const std::string& trace) {
  static const std::regex token("token \\S+ (\\S+)(?: '(.*)')?");
  std::vector<std::string> shifted;
  std::string pending;
  bool is_end = false;
  std::istringstream lines(trace);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, token)) {
      pending = m[2];
      is_end = m[1] == "$end";
    } else if (line.starts_with("shift ") && !is_end) {
      shifted.push_back(pending);
    }
  }
  return shifted;
}

struct Tree {
  std::string root;
  std::vector<std::string> leaves;  // the labels of the token boxes, in order
};

std::string unescaped(const std::string& label) {
  std::string out;
  for (size_t k = 0; k < label.size(); ++k) {
    if (label[k] == '\\' && k + 1 < label.size()) ++k;
    out += label[k];
  }
  return out;
}

Tree read_tree(const std::string& graph) {
  static const std::regex node("  n(\\d+) \\[label=\"((?:[^\"\\\\]|\\\\.)*)\"(, shape=box)?.*");
  Tree tree;
  std::istringstream lines(graph);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_match(line, m, node)) continue;
    if (m[1] == "0") tree.root = m[2];
    if (m[3].matched) tree.leaves.push_back(unescaped(m[2]));
  }
  return tree;
}

std::vector<GraphCase> tree_cases() {
  std::vector<GraphCase> trees;
  for (const GraphCase& c : kCases)
    if (std::string(c.kind) == "tree") trees.push_back(c);
  return trees;
}

class Graph : public testing::TestWithParam<GraphCase> {};
class ParseTree : public testing::TestWithParam<GraphCase> {};

TEST_P(Graph, DotDrawsIt) {
  const robust::Outcome got = run(GetParam(), false);
  ASSERT_LE(got.exit_status, 1) << got.err;  // 1: the tree of a parse that stopped early
  EXPECT_NE(got.out.find("digraph"), std::string::npos);
  EXPECT_EQ(dot_complaints(got.out), "");
}

TEST_P(ParseTree, LeavesAreTheShiftedTokens) {
  const robust::Outcome got = run(GetParam(), true);
  const bool accepted = got.err.ends_with("\naccept\n");
  ASSERT_EQ(got.exit_status, accepted ? 0 : 1) << got.err;
  const Tree tree = read_tree(got.out);
  EXPECT_EQ(tree.leaves, shifted_tokens(got.err));
  EXPECT_EQ(tree.root, accepted ? "program" : "incomplete");
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Kinds, Graph, testing::ValuesIn(kCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(Sources, ParseTree, testing::ValuesIn(tree_cases()), kCaseName);

}  // namespace
