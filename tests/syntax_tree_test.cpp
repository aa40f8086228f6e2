// The syntax tree against two independent accounts. Its shape: every node is
// its rule's right side, the leaves are the scanner's tokens, each span runs
// from its first token to its last. What it says of the C program: the
// layout read off the tree (names, numbers, punctuation, repair comments,
// line breaks) is the C text that the actions wrote, read here by a small C
// tokenizer of the test's own, for every statement of the sample, of each
// end-to-end case and of generated programs full of repairs. And what it says
// of each name and repair, on a table of small sources.
#include "parser/syntax_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/run/c_layout.h"
#include "parser/engine.h"
#include "parser/expected_tokens.h"
#include "parser/grammar.h"
#include "parser/translation_parse.h"
#include "scanner/scanner.h"
#include "tests/robust_outcome.h"
#include "tests/run_program.h"
#include "translate/function_table.h"
#include "translate/translation.h"

namespace {

namespace fs = std::filesystem;
using syntax::Node;
using syntax::SyntaxTree;

struct Parsed {
  std::unique_ptr<Translation> t;
  std::unique_ptr<syntax::SyntaxTreeBuilder> builder;
  int result = -1;
  const SyntaxTree& tree() const { return builder->tree(); }
};

Parsed parse_source(const std::string& source) {
  Parsed p;
  p.t = Translation::create();
  p.t->scanner.read_text(source);
  p.builder = std::make_unique<syntax::SyntaxTreeBuilder>(*p.t);
  p.result = parse(*p.t, p.builder.get());
  return p;
}

// The sample, and the source of each end-to-end case that reads one.
std::vector<std::string> case_sources() {
  const fs::path root = VOSTREL_SOURCE_DIR;
  std::vector<std::string> sources = {robust::read_file(root / "samples" / "fennick.src")};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root / "tests" / "golden")) {
    for (const char* name : {"input.src", "stdin"})
      if (fs::exists(entry.path() / name)) files.push_back(entry.path() / name);
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) sources.push_back(robust::read_file(file));
  return sources;
}

// The scanner's tokens of a source, as "SPELLING@OFFSET", up to the parse's
// last shifted token.
std::vector<std::string> leaves_of(const SyntaxTree& tree) {
  std::vector<std::string> leaves;
  std::vector<int32_t> pending(tree.roots().rbegin(), tree.roots().rend());
  while (!pending.empty()) {
    const Node& n = tree.node(pending.back());
    pending.pop_back();
    if (n.rule == 0) leaves.push_back(n.text + "@" + std::to_string(n.span.offset));
    const auto children = tree.children(n);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return leaves;
}

std::vector<std::string> tokens_of(const std::string& source, size_t count) {
  auto t = Translation::create();
  t->scanner.read_text(source);
  std::vector<std::string> tokens;
  while (tokens.size() < count) {
    const int code = t->scanner.lex();
    if (code <= 0) break;
    tokens.push_back(std::string(t->scanner.text, static_cast<size_t>(t->scanner.leng)) + "@" +
                     std::to_string(t->scanner.location.offset));
  }
  return tokens;
}

TEST(SyntaxTree, IsTheParseItselfWithTheScannersTokensAsLeaves) {
  for (const std::string& source : case_sources()) {
    const Parsed p = parse_source(source);
    if (p.result == kParseStopped) continue;
    const SyntaxTree& tree = p.tree();
    EXPECT_EQ(tree.result(), p.result);
    if (p.result == kParseAccepted) {
      ASSERT_EQ(tree.roots().size(), 1u) << source;
      EXPECT_EQ(tree.node(tree.roots()[0]).symbol, grammar::program);
    }
    for (int32_t i = 0; i < tree.size(); ++i) {
      const Node& n = tree.node(i);
      if (n.rule == 0) continue;
      const grammar::RuleRow& row = grammar::kRules[n.rule - 1];
      ASSERT_EQ(n.symbol, row.lhs);
      ASSERT_EQ(n.child_count, grammar::rhs_length(row));
      for (int k = 0; k < n.child_count; ++k) {
        EXPECT_EQ(tree.child(n, k).symbol, row.rhs[k]) << source;
        EXPECT_LT(tree.children(n)[k], i) << "a child made after its parent";
      }
      if (n.child_count > 0) {
        EXPECT_EQ(n.span.offset, tree.child(n, 0).span.offset);
        EXPECT_EQ(n.span.end_offset, tree.child(n, n.child_count - 1).span.end_offset);
      }
    }
    const std::vector<std::string> leaves = leaves_of(tree);
    EXPECT_EQ(leaves, tokens_of(source, leaves.size())) << source;
  }
}

// The C text of a statement as a C compiler's tokenizer reads it, each token
// as the layout names it: a name or punctuation as itself, a number as "#"
// and its value, a comment as "/**/" (with what it hides: the tokenizer
// skips it whole), a line break as "\n".
std::vector<std::string> c_tokens(const std::string& text) {
  std::vector<std::string> tokens;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == ' ') {
      ++at;
    } else if (c == '\n') {
      tokens.emplace_back("\n");
      ++at;
    } else if (text.compare(at, 2, "/*") == 0) {
      const size_t end = text.find("*/", at + 2);
      tokens.emplace_back("/**/");
      at = end == std::string::npos ? text.size() : end + 2;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && at + 1 < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[at + 1])))) {
      size_t end = at + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      tokens.push_back("#" + text.substr(at, end - at));
      at = end;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = at + 1;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
      tokens.push_back(text.substr(at, end - at));
      at = end;
    } else {
      const size_t length = text.compare(at, 2, ">=") == 0 || text.compare(at, 2, "<=") == 0 ||
                                    text.compare(at, 2, "!=") == 0 || text.compare(at, 2, "==") == 0
                                ? 2
                                : 1;
      tokens.push_back(text.substr(at, length));
      at += length;
    }
  }
  return tokens;
}

// The layout's pieces as the tokenizer above names what C reads: the pieces
// an isolated expression hides, up to the comment that ends C's early, fold
// into that comment.
std::vector<std::string> layout_tokens(const SyntaxTree& tree, const Node& statement) {
  std::vector<vostrel_run::Piece> pieces;
  vostrel_run::statement_pieces(tree, statement, pieces);
  std::vector<std::string> tokens;
  bool in_hidden = false;
  for (const vostrel_run::Piece& piece : pieces) {
    if (piece.hidden) {
      if (!in_hidden) tokens.emplace_back("/**/");
      in_hidden = piece.kind != vostrel_run::PieceKind::comment;
      continue;
    }
    if (in_hidden) {  // an isolated expression without a repair comment ends here
      in_hidden = false;
    }
    switch (piece.kind) {
      case vostrel_run::PieceKind::name:
      case vostrel_run::PieceKind::punct:
        tokens.emplace_back(piece.text);
        break;
      case vostrel_run::PieceKind::number:
        tokens.push_back("#" + std::to_string(piece.value));
        break;
      case vostrel_run::PieceKind::comment:
        if (tokens.empty() || tokens.back() != "/**/") tokens.emplace_back("/**/");
        break;
      case vostrel_run::PieceKind::newline:
        tokens.emplace_back("\n");
        break;
    }
  }
  return tokens;
}

// Adjacent comments read as one: "/*a*//*b*/" is two comments to C, and the
// layout cannot tell where an isolated expression's comment ends inside
// another; neither matters to what C reads.
std::vector<std::string> merged_comments(std::vector<std::string> tokens) {
  std::vector<std::string> merged;
  for (std::string& token : tokens)
    if (!(token == "/**/" && !merged.empty() && merged.back() == "/**/"))
      merged.push_back(std::move(token));
  return merged;
}

void expect_layout_is_the_c_text(const std::string& source) {
  const Parsed p = parse_source(source);
  if (p.result != kParseAccepted) return;
  const FunctionTable& table = p.t->functions;
  const SyntaxTree& tree = p.tree();
  ASSERT_GE(tree.functions().size(), static_cast<size_t>(table.function_count));
  for (int f = 0; f < table.function_count; ++f) {
    const FunctionRecord& record = table.records[f];
    const syntax::FunctionNodes& nodes = tree.functions()[static_cast<size_t>(f)];
    ASSERT_EQ(nodes.statements.size(), static_cast<size_t>(record.stmt_count)) << source;
    for (int32_t k = 0; k < record.stmt_count; ++k) {
      const Node& statement = tree.node(nodes.statements[static_cast<size_t>(k)]);
      EXPECT_EQ(merged_comments(layout_tokens(tree, tree.child(statement, 0))),
                merged_comments(c_tokens(record.stmts[k])))
          << source << "\nstatement: " << record.stmts[k];
    }
    ASSERT_GE(nodes.output, 0);
    const Node& output = tree.node(nodes.output);
    if (output.kind == syntax::NameKind::none)
      EXPECT_EQ(std::string(record.output_text).substr(0, 3), "0/*") << source;
    else
      EXPECT_EQ(record.output_text, output.text) << source;
  }
}

TEST(SyntaxTree, LaysOutEveryStatementAsTheActionsWroteItsCText) {
  for (const std::string& source : case_sources()) expect_layout_is_the_c_text(source);
  robust::Random random(2911);
  runnable::Generator generator(random);
  for (int i = 0; i < 300; ++i) expect_layout_is_the_c_text(generator.program().source);
}

// Each name leaf as "NAME:ROLE:KIND@DECLARATION-OFFSET" (declaration -1 for
// none), each repair as "REPAIR@OFFSET", in source order.
std::string annotations(const std::string& source) {
  const Parsed p = parse_source(source);
  const SyntaxTree& tree = p.tree();
  static const char* const kRoles[] = {"",     "function", "parameter", "variable",
                                       "read", "assigned", "called",    "output"};
  static const char* const kKinds[] = {"none", "parameter", "variable", "function"};
  static const char* const kRepairs[] = {"",          "declared", "doubled", "commented",
                                         "call-zero", "out-zero", "merged",  "dropped"};
  std::vector<std::pair<int64_t, std::string>> seen;
  for (int32_t i = 0; i < tree.size(); ++i) {
    const Node& n = tree.node(i);
    if (n.role != syntax::NameRole::none) {
      const bool declared = n.kind != syntax::NameKind::none;
      seen.emplace_back(n.span.offset, n.text + ":" + kRoles[static_cast<int>(n.role)] + ":" +
                                           kKinds[static_cast<int>(n.kind)] + "@" +
                                           std::to_string(declared ? n.declaration.offset : -1));
    }
    if (n.repair != syntax::Repair::none)
      seen.emplace_back(n.span.offset, std::string(kRepairs[static_cast<int>(n.repair)]) + "@" +
                                           std::to_string(n.span.offset));
  }
  std::stable_sort(seen.begin(), seen.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [offset, text] : seen) out += (out.empty() ? "" : " ") + text;
  return out;
}

struct NameCase {
  const char* what;
  std::string source;  // after "main function = f;\n"
  std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.what;
}

class SyntaxTreeNames : public testing::TestWithParam<NameCase> {};

TEST_P(SyntaxTreeNames, ResolveAndRepairAsTheActionsDid) {
  // Offsets count from the first function's text, after the header.
  const std::string header = "main function = f;\n";
  std::string got = annotations(header + GetParam().source);
  // Shift the offsets back by the header's length, for tables that read.
  std::string shifted;
  for (size_t at = 0; at < got.size();) {
    const size_t sign = got.find('@', at);
    if (sign == std::string::npos) {
      shifted += got.substr(at);
      break;
    }
    size_t end = sign + 1;
    while (end < got.size() && got[end] != ' ') ++end;
    const int64_t offset = std::stoll(got.substr(sign + 1, end - sign - 1));
    shifted += got.substr(at, sign + 1 - at) +
               std::to_string(offset < 0 ? offset : offset - static_cast<int64_t>(header.size()));
    at = end;
  }
  EXPECT_EQ(shifted, GetParam().expected) << GetParam().source;
}

const NameCase kNameCases[] = {
    {"parameters, variables, reads, assignment and output resolve to their lists",
     "function f(input a) begin var x; x = a; output x; end",
     "f:function:function@9 a:parameter:parameter@17 x:variable:variable@30 "
     "x:assigned:variable@30 a:read:parameter@17 x:output:variable@30"},
    {"an undeclared name is declared by its first use, which later uses name",
     "function f(input a) begin var x; y = a; x = y; output x; end",
     "f:function:function@9 a:parameter:parameter@17 x:variable:variable@30 "
     "y:assigned:variable@33 declared@33 a:read:parameter@17 x:assigned:variable@30 "
     "y:read:variable@33 x:output:variable@30"},
    {"'==' is read as '=', and an isolated expression is commented out",
     "function f(input a) begin var x; x == a; a + 1; output x; end",
     "f:function:function@9 a:parameter:parameter@17 x:variable:variable@30 "
     "x:assigned:variable@30 doubled@33 a:read:parameter@17 a:read:parameter@17 commented@41 "
     "x:output:variable@30"},
    {"a call of a function defined before names its head; any other call is 0",
     "function g(input b) begin var y; y = b; output y; end\n"
     "function f(input a) begin var x; x = g(a) + h(a); output z; end",
     "g:function:function@9 b:parameter:parameter@17 y:variable:variable@30 "
     "y:assigned:variable@30 b:read:parameter@17 y:output:variable@30 "
     "f:function:function@63 a:parameter:parameter@71 x:variable:variable@84 "
     "x:assigned:variable@84 g:called:function@9 a:read:parameter@71 "
     "h:called:none@-1 call-zero@98 a:read:parameter@71 z:output:none@-1 out-zero@113"},
    {"a variable named like a parameter is dropped and names the parameter",
     "function f(input a) begin var a; a = 1; output a; end",
     "f:function:function@9 a:parameter:parameter@17 a:variable:parameter@17 dropped@30 "
     "a:assigned:parameter@17 a:output:parameter@17"},
    {"a definition whose name is taken joins the earlier one",
     "function f(input a) begin var x; x = a; output x; end\n"
     "function f(input b) begin var y; y = b; output y; end",
     "f:function:function@9 a:parameter:parameter@17 x:variable:variable@30 "
     "x:assigned:variable@30 a:read:parameter@17 x:output:variable@30 "
     "f:function:function@9 merged@64 b:parameter:parameter@71 y:variable:variable@84 "
     "y:assigned:variable@84 b:read:parameter@71 y:output:variable@84"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SyntaxTreeNames, testing::ValuesIn(kNameCases));

// A reading that recovers from syntax errors: each error node as
// "SYMBOL@LINE:COLUMN" (a token put in as the messages name it), and each
// syntax error reported as "LINE:COLUMN".
struct Recovered {
  std::string errors;
  std::string reported;
  bool whole = false;
};

Recovered read_whole(const std::string& source) {
  Parsed p;
  p.t = Translation::create();
  p.t->reporter.settings.all_diagnostics = true;
  p.t->reporter.comments.discard = true;
  p.t->scanner.read_text(source);
  p.builder = std::make_unique<syntax::SyntaxTreeBuilder>(*p.t);
  p.result = parse(*p.t, p.builder.get(), true);
  const SyntaxTree& tree = p.tree();
  Recovered r;
  const auto at = [](const SourceSpan& s) {
    return std::to_string(s.line) + ":" + std::to_string(s.column);
  };
  for (int32_t e : tree.errors()) {
    const Node& n = tree.node(e);
    const std::string what =
        n.symbol < grammar::kTerminalCount
            ? expected_tokens::terminal_text(n.symbol)
            : std::string(grammar::kNonterminals[n.symbol - grammar::kTerminalCount].name);
    r.errors += (r.errors.empty() ? "" : " ") + what + "@" + at(n.span);
  }
  for (const vostrel::Diagnostic& d : p.t->reporter.diagnostics)
    if (d.kind == vostrel::DiagnosticKind::syntax_error)
      r.reported += (r.reported.empty() ? "" : " ") + at(d.span);
  r.whole = tree.whole();
  EXPECT_EQ(p.result, kParseError);
  return r;
}

struct RecoveryCase {
  const char* what;
  std::string source;
  Recovered expected;
};

void PrintTo(const RecoveryCase& c, std::ostream* os) {
  *os << c.what;
}

class SyntaxTreeRecovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(SyntaxTreeRecovery, GoesOnAfterEachMistake) {
  const Recovered got = read_whole(GetParam().source);
  const Recovered& expected = GetParam().expected;
  EXPECT_EQ(got.errors, expected.errors);
  EXPECT_EQ(got.reported, expected.reported);
  EXPECT_EQ(got.whole, expected.whole);
}

const RecoveryCase kRecoveryCases[] = {
    {"three mistakes in three functions: three errors, each at its place",
     "main function = f;\n"
     "function f(input a) begin var x; x = a\n output x; end\n"
     "function g(input a) begin var x; x = a + ; output x; end\n"
     "function h(input a) begin var x; x = (a; output x; end\n",
     {"';'@2:39 stmt@4:34 ')'@5:40", "2:39 4:42 5:40", true}},
    {"a misspelt keyword: the statement is given up, and the error at its 'end' is the same one",
     "main function = f;\nfunction f(input a) begin var x; x = a; outptu x;\nend\n",
     {"stmt@2:41 function_def@2:1", "2:41", true}},
    {"a header the grammar refuses: nothing takes what follows",
     "main function f;\nfunction f(input a) begin var x; x = a; output x; end\n",
     {"", "1:15", false}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SyntaxTreeRecovery, testing::ValuesIn(kRecoveryCases));

}  // namespace
