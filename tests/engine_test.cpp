/*
 * Runs the parser engine over scripts of space-separated words instead of real source and checks
 * what it does, step by step. A Script serves as token source, action table, error sink and
 * allocator at once, and each of those hooks appends to one shared trace, so the relative order of
 * reads, reductions and reports becomes a string that can be compared. The table-driven cases
 * compare the end of that trace: one table covers the grammar and its errors, the other the growth
 * and limit of the parser's stacks. A separate action function checks that semantic values reach
 * the rules that use them. The last two tests leave the script behind and check the comment text
 * that diagnostics produce.
 */
#include "parser/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "parser/grammar.h"
#include "parser/translation_parse.h"
#include "scanner/scanner.h"
#include "scanner/token_rules.h"
#include "tests/support.h"
#include "translate/translation.h"

namespace {

// Token codes for the words of a script: the spelling of a fixed token
// (keywords, operators, punctuation), "#n" for the raw code n, numbers, any
// other single character as its own code, and any other word as a name.
int code_of(const std::string& word) {
  // Fixed spellings must be tried first: a keyword such as main would otherwise fall through to
  // ID, and '=' would be returned as a plain character without consulting the table.
  for (const TokenRule& row : kTokenRules)
    if (support::is_fixed(row) && word == row.shown) return row.token;
  // Lets a script hand the engine codes that have no spelling: "#-3" gives -3, and "#0" gives 0,
  // the same code that the end of the script returns.
  if (word[0] == '#') return std::atoi(word.c_str() + 1);
  if (std::isdigit(static_cast<unsigned char>(word[0]))) return NUM;
  if (word.size() == 1 && !std::isalpha(static_cast<unsigned char>(word[0]))) return word[0];
  return ID;
}

// The names under which the traces below show reductions, each given to a
// rule by its production.
const std::pair<const char*, const char*> kRuleNames[] = {
    {"set_main", "set_main ->"},
    {"program", "program -> KW_MAIN KW_FUNCTION '=' ID ';' set_main function_list"},
    {"end_function", "end_function ->"},
    {"functions", "function_list -> function_def end_function function_list"},
    {"no_functions", "function_list ->"},
    {"begin_function", "begin_function ->"},
    {"set_output", "set_output ->"},
    {"function_def",
     "function_def -> KW_FUNCTION ID begin_function '(' KW_INPUT param_part ')' KW_BEGIN body "
     "KW_OUTPUT ID ';' set_output KW_END"},
    {"params", "param_part -> param_list"},
    {"no_params", "param_part ->"},
    {"param_list", "param_list -> ID ',' param_list"},
    {"last_param", "param_list -> ID"},
    {"body", "body -> KW_VAR var_list ';' stmt_list"},
    {"var_list", "var_list -> ID ',' var_list"},
    {"last_var", "var_list -> ID"},
    {"stmt_list", "stmt_list -> stmt ';' stmt_list"},
    {"last_stmt", "stmt_list -> stmt ';'"},
    {"simple_stmt", "stmt -> simple_stmt"},
    {"while_stmt", "stmt -> while_stmt"},
    {"assign", "simple_stmt -> ID '=' expr"},
    {"isolated", "simple_stmt -> expr"},
    {"doubled_assign", "simple_stmt -> ID '=' '=' expr"},
    {"minus", "expr -> expr '-' expr"},
    {"parens", "expr -> '(' expr ')'"},
    {"times", "expr -> expr '*' expr"},
    {"name", "expr -> ID"},
    {"call_expr", "expr -> call"},
    {"number", "expr -> NUM"},
    {"call", "call -> ID '(' arg_part ')'"},
    {"args", "arg_part -> arg_list"},
    {"no_args", "arg_part ->"},
    {"number_args", "arg_list -> NUM ',' arg_list"},
    {"last_name_arg", "arg_list -> ID"},
    {"loop", "while_stmt -> KW_WHILE '(' expr relop expr ')' KW_DO KW_BEGIN loop_body KW_END"},
    {"eq", "relop -> '='"},
    {"last_loop_stmt", "loop_body -> stmt ';'"},
};

// "{name}" for a rule that kRuleNames names, "{rule N}" for any other.
std::string shown_rule(int rule) {
  // Built on the first call and kept, so each production is looked up once although a deep parse
  // shows thousands of reductions.
  static const std::map<int, std::string> kShown = [] {
    std::map<int, std::string> shown;
    for (auto [name, production] : kRuleNames)
      shown[support::rule_of(production)] = std::string("{") + name + "}";
    return shown;
  }();
  // A rule without a name still gets a readable entry, but its number depends on the grammar. The
  // cases with '<' or '>' loops therefore start their expected tail after the comparison has been
  // reduced.
  auto found = kShown.find(rule);
  return found != kShown.end() ? found->second : "{rule " + std::to_string(rule) + "}";
}

// A token source over a script of words, recording each token read, each
// reduction ("{name}") and each report ("[parse error]"); after the script it
// returns 0 and records "<end>". Names carry their text as the value and
// numbers their int, other tokens leave the value as it was, as the
// scanner's value does.
struct Script {
  std::deque<std::string> words;  // stable addresses for the name texts
  // Index of the word to read next. It stops at words.size(), so a further read would give the end
  // code again.
  size_t next = 0;
  // Shared with the engine, which gets its address through hooks(). read() fills it before it
  // returns the token's code.
  SemanticValue value{};
  std::vector<std::string> trace;
  std::vector<size_t> allocations;  // the capacities asked for
  // When set, allocate() returns null, which the engine reports as a stack overflow with result 2.
  // The request is still recorded first, so a test can tell a refused request from none at all.
  bool refuse_storage = false;

  // Words are split at white space only, so scripts must put blanks around every token: "a=1"
  // would arrive as one word and be taken for a name.
  explicit Script(const std::string& source) {
    std::istringstream in(source);
    for (std::string word; in >> word;) words.push_back(word);
  }

  // Records the word before its code is returned, so a token that causes an error is in the trace
  // ahead of the reductions and the report that follow it.
  static int read(void* context) {
    auto* s = static_cast<Script*>(context);
    if (s->next == s->words.size()) {
      s->trace.push_back("<end>");
      return 0;
    }
    const std::string& word = s->words[s->next++];
    s->trace.push_back(word);
    int code = code_of(word);
    // The value only points into words, so a name stays readable for as long as this Script
    // exists.
    if (code == ID) s->value.id = word.c_str();
    if (code == NUM) s->value.num = std::atoi(word.c_str());
    return code;
  }
  // Leaves the result untouched. The place of the entry in the trace is what matters: in "1
  // {number} output" the number was reduced before the next token was read, in "a - {name}" the
  // name only after it.
  static void reduce(void* context, int rule, const SemanticValue*, const SourceSpan*,
                     SemanticValue*) {
    static_cast<Script*>(context)->trace.push_back(shown_rule(rule));
  }
  static void report(void* context, int result, const SourceSpan&) {
    static_cast<Script*>(context)->trace.push_back(std::string("[") + parse_result_text(result) +
                                                   "]");
  }
  static void* allocate(void* context, std::size_t bytes) {
    auto* s = static_cast<Script*>(context);
    // Turns the byte count back into a number of stack entries, counting one source span, one
    // value and one 16-bit state for each. Integer division drops a remainder smaller than one
    // entry.
    s->allocations.push_back(bytes /
                             (sizeof(SourceSpan) + sizeof(SemanticValue) + sizeof(int16_t)));
    return s->refuse_storage ? nullptr : std::malloc(bytes);
  }

  using Reduce = void (*)(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*);
  // The hooks hold the addresses of this object and of its value, so the Script must neither move
  // nor go away before run_parser returns. Tests that look at values pass their own on_reduce;
  // reads and reports still go to this Script.
  ParseHooks hooks(Reduce on_reduce = reduce) {
    return {this, read, &value, nullptr, on_reduce, report, allocate};
  }
  // The whole trace, ending with " => " and the parse's result.
  std::string run() {
    // The parse has to finish before the trace is joined. A Script is good for one run, since a
    // second would start at the end of the words and append to the old trace.
    int result = run_parser(hooks());
    std::string text;
    for (const std::string& entry : trace) text += entry + " ";
    return text + "=> " + std::to_string(result);
  }
};

// A complete program by itself, as the HeaderAlone case shows. The strings here end in a blank so
// that more words can be appended. They must stay defined in this order and above the case tables,
// because each is built at start-up from the ones before it.
const std::string kHeader = "main function = m ; ";
const std::string kFunctionStart = kHeader + "function f ( input ) begin var a ; ";

// The caller supplies the ';' after each statement. in_function("a = 1 ;") gives a whole program
// whose function f declares a, assigns it and outputs it.
std::string in_function(const std::string& statements) {
  return kFunctionStart + statements + " output a ; end";
}

// One source and the trace it must end with. Cases that stop at an error can leave the rest of the
// function out, since nothing after the offending token is read.
struct ParseCase {
  const char* name;
  std::string source;
  std::string trace_tail;  // the end of the trace, result included
};

// How every in_function source ends once its statements are reduced.
const std::string kThenAccepted =
    " output {last_stmt} {body} a ; {set_output} end {function_def} {end_function} <end> "
    "{no_functions} {functions} {program} => 0";

class ParseOrder : public testing::TestWithParam<ParseCase> {};

// Compares only the end of the trace, so that a case can leave out the steps that lead up to its
// point of interest.
TEST_P(ParseOrder, ReducesReadsAndStopsInOrder) {
  Script script(GetParam().source);
  std::string trace = script.run();
  const std::string& tail = GetParam().trace_tail;
  // The blank in front makes the tail start at a whole word; without it "a ;" would also match the
  // end of a longer name. The equality covers tails that are the whole trace, as for the empty
  // source.
  EXPECT_TRUE(trace == tail || trace.ends_with(" " + tail)) << trace;
  // Guards the table itself: a tail of just "0" would otherwise match every accepted parse.
  EXPECT_TRUE(tail.find(" => ") != std::string::npos) << "a tail ends with the result";
}

// Results are 0 for accepted and 1 for a parse error. Reductions between the last word and "[parse
// error]" are those the engine still made before it found that the token did not fit. In
// OperatorsShareOneLevel {minus} comes before {times}, so a - a * 2 groups as (a - a) * 2. A name
// waits for the next token because '(' would make it a call; a number does not wait.
const ParseCase kParseCases[] = {
    {"EmptySource", "", "<end> [parse error] => 1"},
    {"HeaderAlone", kHeader, "main function = m ; {set_main} <end> {no_functions} {program} => 0"},
    {"WholeFunctionWithActionPointsBeforeTheNextRead", in_function("a = 1 ;"),
     "main function = m ; {set_main} function f {begin_function} ( input ) {no_params} begin var a "
     "; {last_var} a = 1 {number} ; {assign} {simple_stmt} "
     "output {last_stmt} {body} a ; {set_output} end {function_def} {end_function} <end> "
     "{no_functions} {functions} {program} => 0"},
    {"TwoFunctionsReduceTheListLastFirst",
     in_function("a = 1 ;") + " function g ( input ) begin var b ; b ; output b ; end",
     "end {function_def} {end_function} function g {begin_function} ( input ) {no_params} begin "
     "var b ; {last_var} b ; {name} {isolated} {simple_stmt} output {last_stmt} {body} b "
     "; {set_output} end {function_def} {end_function} <end> {no_functions} {functions} "
     "{functions} {program} => 0"},
    {"SemicolonAfterLastEnd", in_function("a = 1 ;") + " ;",
     "end {function_def} {end_function} ; {no_functions} {functions} {program} [parse error] => 1"},
    {"NameAfterLastEnd", in_function("a = 1 ;") + " x",
     "end {function_def} {end_function} x {no_functions} {functions} {program} [parse error] => 1"},
    {"ComparisonOutsideLoop", kFunctionStart + "a = a < 1 ;",
     "< {name} {assign} {simple_stmt} [parse error] => 1"},
    {"OperatorsShareOneLevel", in_function("a = a - a * 2 ;"),
     "= a - {name} a * {name} {minus} 2 {number} {times} ; {assign} {simple_stmt}" + kThenAccepted},
    {"OperatorsAssociateLeft", in_function("a = 1 - 2 - 3 ;"),
     "1 {number} - 2 {number} {minus} - 3 {number} {minus} ; {assign} {simple_stmt}" +
         kThenAccepted},
    {"DoubledEqualsIsAnAssignment", in_function("a = = 1 ;"),
     "a = = 1 {number} ; {doubled_assign} {simple_stmt}" + kThenAccepted},
    {"ParenthesesBeforeEqualsAreAnExpression", kFunctionStart + "( a ) = 1 ;",
     "( a ) {name} {parens} = {isolated} {simple_stmt} [parse error] => 1"},
    {"NoUnaryMinus", kFunctionStart + "a = - 1 ;", "a = - [parse error] => 1"},
    {"MissingSemicolonBetweenStatements", kFunctionStart + "a = 1 output a ; end",
     "1 {number} output {assign} {simple_stmt} [parse error] => 1"},
    {"UndefinedTerminalAfterReductions", kFunctionStart + "a = 1 $ ;",
     "1 {number} $ {assign} {simple_stmt} [parse error] => 1"},
    {"EndCodeAfterProgramAccepts", kHeader + "#-3 function",
     "; {set_main} #-3 {no_functions} {program} => 0"},
    {"EndCodeInsideProgramIsAnError", "main function = #0 m", "= #0 [parse error] => 1"},
    {"StatementAfterOutput", kFunctionStart + "a = 1 ; output a ; a = 1 ;",
     "a ; {set_output} a [parse error] => 1"},
    {"OutputNeedsAName", kFunctionStart + "a = 1 ; output 1 ; end",
     "output {last_stmt} {body} 1 [parse error] => 1"},
    {"NoStatements", kFunctionStart + "output a ; end", "; {last_var} output [parse error] => 1"},
    {"NoVariables", kHeader + "function f ( input ) begin a = 1 ;", "begin a [parse error] => 1"},
    {"ParenthesesWithoutInput", kHeader + "function f ( ) begin", "( ) [parse error] => 1"},
    {"KeywordAsFunctionName", kHeader + "function main ( input )",
     "function main [parse error] => 1"},
    {"ListsReduceLastItemFirst",
     kHeader + "function f ( input x , y ) begin var a , b ; a = 1 ; b = 2 ; output a ; end",
     "y ) {last_param} {param_list} {params} begin var a , b ; {last_var} {var_list} a = 1 "
     "{number} ; {assign} {simple_stmt} b = 2 {number} ; {assign} {simple_stmt} output "
     "{last_stmt} {stmt_list} {body} a ; {set_output} end {function_def} {end_function} <end> "
     "{no_functions} {functions} {program} => 0"},
    {"CallWithoutArguments", in_function("f ( ) ;"),
     "f ( ) {no_args} {call} {call_expr} ; {isolated} {simple_stmt}" + kThenAccepted},
    {"CallArguments", in_function("a = f ( 1 , b ) ;"),
     "b ) {last_name_arg} {number_args} {args} {call} {call_expr} ; {assign} {simple_stmt}" +
         kThenAccepted},
    {"ExpressionAmongArguments", kFunctionStart + "f ( a + 1 ) ;",
     "f ( a + {last_name_arg} {args} [parse error] => 1"},
    {"CallAmongArguments", kFunctionStart + "f ( g ( 1 ) ) ;",
     "f ( g ( {last_name_arg} {args} [parse error] => 1"},
    {"LoopWithEquality", in_function("while ( a = 1 ) do begin a = 2 ; end ;"),
     "while ( a = {name} {eq} 1 {number} ) do begin a = 2 {number} ; {assign} {simple_stmt} end "
     "{last_loop_stmt} {loop} {while_stmt} ;" +
         kThenAccepted},
    {"NestedLoops",
     in_function("while ( a < 1 ) do begin while ( a > 2 ) do begin a ; end ; end ;"),
     "a ; {name} {isolated} {simple_stmt} end {last_loop_stmt} {loop} {while_stmt} ; end "
     "{last_loop_stmt} {loop} {while_stmt} ;" +
         kThenAccepted},
    {"DoubledEqualsInCondition", kFunctionStart + "while ( a = = 1 )",
     "a = {name} {eq} = [parse error] => 1"},
    {"ConditionWithoutComparison", kFunctionStart + "while ( a ) do",
     "( a ) {name} [parse error] => 1"},
    {"EmptyLoop", kFunctionStart + "while ( a < 1 ) do begin end ;",
     "do begin end [parse error] => 1"},
};

// The case name becomes part of the test name, so it must be unique in its table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, ParseOrder, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Actions find their symbols' values at fixed depths below the top, start
// from the first symbol's value, and their results reach the rule that
// uses them.
std::vector<std::string> seen_values;

// Writes to the global seen_values and ignores its context, so a test must clear that list before
// it parses. top points at the value of the last symbol on the stack, and earlier symbols lie at
// negative indexes.
void record_values(void*, int rule, const SemanticValue* top, const SourceSpan*,
                   SemanticValue* result) {
  static const int kSetMain = support::rule_of("set_main ->");
  static const int kBeginFunction = support::rule_of("begin_function ->");
  static const int kSetOutput = support::rule_of("set_output ->");
  static const int kLastParam = support::rule_of("param_list -> ID");
  static const int kNumber = support::rule_of("expr -> NUM");
  static const int kAssign = support::rule_of("simple_stmt -> ID '=' expr");
  // The first symbol of a rule with n symbols lies at top[1 - n]: for ID '=' expr that is top[-2],
  // the name. An empty rule has no first symbol, so its result is not checked.
  int length = grammar::kRuleShape.length[rule];
  // Compares the bytes of the whole value, because which member is in use depends on the symbol.
  // This must run before the actions below, as the one for numbers overwrites the result.
  if (length > 0 && std::memcmp(result, &top[1 - length], sizeof *result) != 0)
    seen_values.push_back(shown_rule(rule) + " not preset");
  // set_main and set_output are empty rules that run just after ';', so the ';' is at top[0] and
  // the name one below it. begin_function runs directly after the name and finds it at top[0].
  if (rule == kSetMain) seen_values.push_back(std::string("main ") + top[-1].id);
  if (rule == kBeginFunction) seen_values.push_back(std::string("function ") + top[0].id);
  if (rule == kSetOutput) seen_values.push_back(std::string("output ") + top[-1].id);
  if (rule == kLastParam) seen_values.push_back(std::string("param ") + top[0].id);
  // Changes the number so that the assignment can prove where its value came from: 7 becomes 107
  // only if the engine hands this result on to the rule that uses the expression.
  if (rule == kNumber) result->num = 100 + top[0].num;
  if (rule == kAssign)
    seen_values.push_back(std::string(top[-2].id) + " = " + std::to_string(top[0].num));
}

// The list is matched exactly, so a single "not preset" entry, a missing action or a changed order
// fails the test.
TEST(EngineValues, ActionsReadTheirSymbolsAndPassResultsOn) {
  Script script(kHeader + "function f ( input p ) begin var v ; v = 7 ; output v ; end");
  seen_values.clear();
  EXPECT_EQ(run_parser(script.hooks(record_values)), kParseAccepted);
  EXPECT_THAT(seen_values,
              testing::ElementsAre("main m", "function f", "param p", "v = 107", "output v"));
}

// nested(2, false) ends in "a = ( ( 1" and stops there; nested(2, true) closes both parentheses
// and completes the function.
std::string nested(int opening, bool closed) {
  std::string expr;
  for (int k = 0; k < opening; ++k) expr += " (";
  expr += " 1";
  if (!closed) return kFunctionStart + "a =" + expr;
  for (int k = 0; k < opening; ++k) expr += " )";
  return in_function("a =" + expr + " ;");
}

// Gives count copies of "a = 1 ;". The statement list is reduced only from its end, so the entries
// of all statements pile up on the stack until 'output' is read.
std::string statements(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "a = 1 ; ";
  return in_function(text);
}

// The end of the trace of statements(count) once it is accepted.
std::string statements_accepted(int count) {
  std::string tail = "output {last_stmt} ";
  // Starts at 1 because {last_stmt} already accounts for one statement: 100 statements give 99
  // {stmt_list} entries.
  for (int k = 1; k < count; ++k) tail += "{stmt_list} ";
  return tail +
         "{body} a ; {set_output} end {function_def} {end_function} <end> {no_functions} "
         "{functions} {program} => 0";
}

// Like ParseCase, with the storage requests checked as well. An empty capacities string means that
// the engine must not have asked for storage.
struct DepthCase {
  const char* name;
  std::string source;
  bool refuse_storage;
  std::string trace_tail;
  const char* capacities;  // asked for, in order
};

class StackDepth : public testing::TestWithParam<DepthCase> {};

// The header and "function f ( input ) begin var a ; a =" hold 20 entries
// and each '(' adds one; the push that fills the 10000th entry overflows. A
// waiting statement holds two entries, so the 91st statement's '=' fills the
// 200th entry of the first stacks.
TEST_P(StackDepth, GrowsByDoublingUpToTheLimit) {
  const DepthCase& c = GetParam();
  Script script(c.source);
  script.refuse_storage = c.refuse_storage;
  std::string trace = script.run();
  // A failure prints only the last 300 characters, as the trace of a deeply nested source runs to
  // tens of thousands.
  EXPECT_TRUE(trace.ends_with(" " + c.trace_tail))
      << trace.substr(trace.size() - std::min<size_t>(300, trace.size()));
  std::string capacities;
  for (size_t capacity : script.allocations) capacities += std::to_string(capacity) + " ";
  EXPECT_EQ(capacities, c.capacities);
}

// Each request doubles the one before, starting from the 200 entries the engine begins with. After
// 6400 doubling would give 12800, so the limit of 10000 is asked for instead.
const char* const kAllGrowth = "400 800 1600 3200 6400 10000 ";

// With 20 entries before the first '(', 9980 of them reach 10000 at the last '('. One fewer leaves
// that entry to the number, two fewer to the first ')'. With 9977 the peak is 20 + 9977 + 2 =
// 9999, which fits. For statements the base is 18: after 90 of them 198 entries are in use, and
// the next "a =" makes 200.
const DepthCase kDepthCases[] = {
    {"OpeningFillsTheLastEntry", nested(9980, false), false, "( ( [parser stack overflow] => 2",
     kAllGrowth},
    {"NumberFillsTheLastEntry", nested(9979, false), false, "( 1 [parser stack overflow] => 2",
     kAllGrowth},
    {"ClosingFillsTheLastEntry", nested(9978, true), false,
     "( 1 {number} ) [parser stack overflow] => 2", kAllGrowth},
    {"DeepestNestingParses", nested(9977, true), false,
     "<end> {no_functions} {functions} {program} => 0", kAllGrowth},
    {"HundredStatements", statements(100), false, statements_accepted(100), "400 "},
    {"NinetyStatementsNeedNoStorage", statements(90), true, statements_accepted(90), ""},
    {"NoStorageEndsAsOverflow", statements(91), true,
     "{simple_stmt} a = [parser stack overflow] => 2", "400 "},
};

INSTANTIATE_TEST_SUITE_P(Cases, StackDepth, testing::ValuesIn(kDepthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two reports in a row show that the second comment begins right after the first one's closing
// mark, with no newline or blank between them.
TEST(Report, WritesOneCommentWithNothingAfterIt) {
  vostrel::Reporter reporter;
  reporter.report({vostrel::DiagnosticKind::isolated_expression,
                   vostrel::Severity::warning,
                   "Isolated expression",
                   {},
                   kStartOfSource,
                   {},
                   {}});
  reporter.report({vostrel::DiagnosticKind::syntax_error,
                   vostrel::Severity::error,
                   "parse error",
                   {},
                   kStartOfSource,
                   {},
                   {}});
  EXPECT_EQ(reporter.comments.text, "/*Isolated expression\n\t\t*//*parse error\n\t\t*/");
  // Warnings and errors both count.
  EXPECT_EQ(reporter.commented, 2);
}

// Takes the same path as the EmptySource case, but through the real scanner and reporter. The text
// must be given to the scanner before parse() is called.
TEST(Parse, ReportsAnEmptySourceAsAComment) {
  auto t = Translation::create();
  t->scanner.read_text("");
  int result = parse(*t, nullptr);
  EXPECT_EQ(t->reporter.comments.text, "/*parse error\n\t\t*/");
  EXPECT_EQ(result, kParseError);
}

}  // namespace
