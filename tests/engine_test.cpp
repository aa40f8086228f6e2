#include "parser/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/channel.h"
#include "parser/grammar.h"
#include "scanner/scanner.h"

namespace {

// Token codes for the words of a script: keywords, operators, numbers,
// "#n" for the raw code n, and any other word as a name.
int code_of(const std::string& word) {
  static const std::pair<const char*, int> kWords[] = {{"begin", KW_BEGIN},
                                                       {"end", KW_END},
                                                       {"input", KW_INPUT},
                                                       {"output", KW_OUTPUT},
                                                       {"while", KW_WHILE},
                                                       {"do", KW_DO},
                                                       {"function", KW_FUNCTION},
                                                       {"main", KW_MAIN},
                                                       {"var", KW_VAR},
                                                       {">=", GE_OP},
                                                       {"<=", LE_OP},
                                                       {">", GT_OP},
                                                       {"<", LT_OP},
                                                       {"!=", NE_OP}};
  for (auto [text, code] : kWords)
    if (word == text) return code;
  if (word[0] == '#') return std::atoi(word.c_str() + 1);
  if (word[0] >= '0' && word[0] <= '9') return NUM;
  if (word.size() == 1 && std::strchr("=+-*();,$", word[0])) return word[0];
  return ID;
}

// A token source over a script of words, recording each token read, each
// reduction ("r27") and each report ("[parse error]"); after the script it
// returns 0 and records "<end>". Names carry their text as the value and
// numbers their int, other tokens leave the value as it was, as yylval does.
struct Script {
  std::deque<std::string> words;  // stable addresses for the name texts
  size_t next = 0;
  SemanticValue value{};
  std::vector<std::string> trace;
  std::vector<size_t> allocations;  // the capacities asked for
  bool refuse_storage = false;

  explicit Script(const std::string& source) {
    std::istringstream in(source);
    for (std::string word; in >> word;) words.push_back(word);
  }

  static int read(void* context) {
    auto* s = static_cast<Script*>(context);
    if (s->next == s->words.size()) {
      s->trace.push_back("<end>");
      return 0;
    }
    const std::string& word = s->words[s->next++];
    s->trace.push_back(word);
    int code = code_of(word);
    if (code == ID) s->value.id = word.c_str();
    if (code == NUM) s->value.num = std::atoi(word.c_str());
    return code;
  }
  static void reduce(void* context, int rule, const SemanticValue*, const SourceSpan*,
                     SemanticValue*) {
    static_cast<Script*>(context)->trace.push_back("r" + std::to_string(rule));
  }
  static void report(void* context, const char* message, const SourceSpan&) {
    static_cast<Script*>(context)->trace.push_back(std::string("[") + message + "]");
  }
  static void* allocate(void* context, std::size_t bytes) {
    auto* s = static_cast<Script*>(context);
    s->allocations.push_back(bytes /
                             (sizeof(SourceSpan) + sizeof(SemanticValue) + sizeof(int16_t)));
    return s->refuse_storage ? nullptr : std::malloc(bytes);
  }

  using Reduce = void (*)(void*, int, const SemanticValue*, const SourceSpan*, SemanticValue*);
  ParseHooks hooks(Reduce on_reduce = reduce) {
    return {this, read, &value, nullptr, on_reduce, report, allocate};
  }
  // The whole trace, ending with " => " and the parse's result.
  std::string run() {
    int result = run_parser(hooks());
    std::string text;
    for (const std::string& entry : trace) text += entry + " ";
    return text + "=> " + std::to_string(result);
  }
};

const std::string kHeader = "main function = m ; ";
const std::string kFunctionStart = kHeader + "function f ( input ) begin var a ; ";

std::string in_function(const std::string& statements) {
  return kFunctionStart + statements + " output a ; end";
}

struct ParseCase {
  const char* name;
  std::string source;
  std::string trace_tail;  // the end of the trace, result included
};

// How every in_function source ends once its statements are reduced.
const std::string kThenAccepted = " output r17 r13 a ; r7 end r8 r3 <end> r5 r4 r2 => 0";

class ParseOrder : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseOrder, ReducesReadsAndStopsInOrder) {
  Script script(GetParam().source);
  std::string trace = script.run();
  const std::string& tail = GetParam().trace_tail;
  EXPECT_TRUE(trace == tail || trace.ends_with(" " + tail)) << trace;
  EXPECT_TRUE(tail.find(" => ") != std::string::npos) << "a tail ends with the result";
}

const ParseCase kParseCases[] = {
    {"EmptySource", "", "<end> [parse error] => 1"},
    {"HeaderAlone", kHeader, "main function = m ; r1 <end> r5 r2 => 0"},
    {"WholeFunctionWithActionPointsBeforeTheNextRead", in_function("a = 1 ;"),
     "main function = m ; r1 function f r6 ( input ) r10 begin var a ; r15 a = 1 r29 ; r20 r18 "
     "output r17 r13 a ; r7 end r8 r3 <end> r5 r4 r2 => 0"},
    {"TwoFunctionsReduceTheListLastFirst",
     in_function("a = 1 ;") + " function g ( input ) begin var b ; b ; output b ; end",
     "end r8 r3 function g r6 ( input ) r10 begin var b ; r15 b ; r27 r21 r18 output r17 r13 b "
     "; r7 end r8 r3 <end> r5 r4 r4 r2 => 0"},
    {"SemicolonAfterLastEnd", in_function("a = 1 ;") + " ;",
     "end r8 r3 ; r5 r4 r2 [parse error] => 1"},
    {"NameAfterLastEnd", in_function("a = 1 ;") + " x", "end r8 r3 x r5 r4 r2 [parse error] => 1"},
    {"ComparisonOutsideLoop", kFunctionStart + "a = a < 1 ;", "< r27 r20 r18 [parse error] => 1"},
    {"OperatorsShareOneLevel", in_function("a = a - a * 2 ;"),
     "= a - r27 a * r27 r24 2 r29 r26 ; r20 r18" + kThenAccepted},
    {"OperatorsAssociateLeft", in_function("a = 1 - 2 - 3 ;"),
     "1 r29 - 2 r29 r24 - 3 r29 r24 ; r20 r18" + kThenAccepted},
    {"DoubledEqualsIsAnAssignment", in_function("a = = 1 ;"),
     "a = = 1 r29 ; r22 r18" + kThenAccepted},
    {"ParenthesesBeforeEqualsAreAnExpression", kFunctionStart + "( a ) = 1 ;",
     "( a ) r27 r25 = r21 r18 [parse error] => 1"},
    {"NoUnaryMinus", kFunctionStart + "a = - 1 ;", "a = - [parse error] => 1"},
    {"MissingSemicolonBetweenStatements", kFunctionStart + "a = 1 output a ; end",
     "1 r29 output r20 r18 [parse error] => 1"},
    {"UndefinedTerminalAfterReductions", kFunctionStart + "a = 1 $ ;",
     "1 r29 $ r20 r18 [parse error] => 1"},
    {"EndCodeAfterProgramAccepts", kHeader + "#-3 function", "; r1 #-3 r5 r2 => 0"},
    {"EndCodeInsideProgramIsAnError", "main function = #0 m", "= #0 [parse error] => 1"},
    {"StatementAfterOutput", kFunctionStart + "a = 1 ; output a ; a = 1 ;",
     "a ; r7 a [parse error] => 1"},
    {"OutputNeedsAName", kFunctionStart + "a = 1 ; output 1 ; end",
     "output r17 r13 1 [parse error] => 1"},
    {"NoStatements", kFunctionStart + "output a ; end", "; r15 output [parse error] => 1"},
    {"NoVariables", kHeader + "function f ( input ) begin a = 1 ;", "begin a [parse error] => 1"},
    {"ParenthesesWithoutInput", kHeader + "function f ( ) begin", "( ) [parse error] => 1"},
    {"KeywordAsFunctionName", kHeader + "function main ( input )",
     "function main [parse error] => 1"},
    {"ListsReduceLastItemFirst",
     kHeader + "function f ( input x , y ) begin var a , b ; a = 1 ; b = 2 ; output a ; end",
     "y ) r12 r11 r9 begin var a , b ; r15 r14 a = 1 r29 ; r20 r18 b = 2 r29 ; r20 r18 output "
     "r17 r16 r13 a ; r7 end r8 r3 <end> r5 r4 r2 => 0"},
    {"CallWithoutArguments", in_function("f ( ) ;"), "f ( ) r32 r30 r28 ; r21 r18" + kThenAccepted},
    {"CallArguments", in_function("a = f ( 1 , b ) ;"),
     "b ) r36 r33 r31 r30 r28 ; r20 r18" + kThenAccepted},
    {"ExpressionAmongArguments", kFunctionStart + "f ( a + 1 ) ;",
     "f ( a + r36 r31 [parse error] => 1"},
    {"CallAmongArguments", kFunctionStart + "f ( g ( 1 ) ) ;",
     "f ( g ( r36 r31 [parse error] => 1"},
    {"LoopWithEquality", in_function("while ( a = 1 ) do begin a = 2 ; end ;"),
     "while ( a = r27 r43 1 r29 ) do begin a = 2 r29 ; r20 r18 end r45 r37 r19 ;" + kThenAccepted},
    {"NestedLoops",
     in_function("while ( a < 1 ) do begin while ( a > 2 ) do begin a ; end ; end ;"),
     "a ; r27 r21 r18 end r45 r37 r19 ; end r45 r37 r19 ;" + kThenAccepted},
    {"DoubledEqualsInCondition", kFunctionStart + "while ( a = = 1 )",
     "a = r27 r43 = [parse error] => 1"},
    {"ConditionWithoutComparison", kFunctionStart + "while ( a ) do",
     "( a ) r27 [parse error] => 1"},
    {"EmptyLoop", kFunctionStart + "while ( a < 1 ) do begin end ;",
     "do begin end [parse error] => 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseOrder, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Actions find their symbols' values at fixed depths below the top, start
// from the first symbol's value, and their results reach the rule that
// uses them.
std::vector<std::string> seen_values;

void record_values(void*, int rule, const SemanticValue* top, const SourceSpan*,
                   SemanticValue* result) {
  int length = grammar::kRuleShape.length[rule];
  if (length > 0 && std::memcmp(result, &top[1 - length], sizeof *result) != 0)
    seen_values.push_back("r" + std::to_string(rule) + " not preset");
  switch (rule) {
    case 1:
      seen_values.push_back(std::string("main ") + top[-1].id);
      break;
    case 6:
      seen_values.push_back(std::string("function ") + top[0].id);
      break;
    case 7:
      seen_values.push_back(std::string("output ") + top[-1].id);
      break;
    case 12:
      seen_values.push_back(std::string("param ") + top[0].id);
      break;
    case 29:
      result->num = 100 + top[0].num;
      break;
    case 20:
      seen_values.push_back(std::string(top[-2].id) + " = " + std::to_string(top[0].num));
      break;
  }
}

TEST(EngineValues, ActionsReadTheirSymbolsAndPassResultsOn) {
  Script script(kHeader + "function f ( input p ) begin var v ; v = 7 ; output v ; end");
  seen_values.clear();
  EXPECT_EQ(run_parser(script.hooks(record_values)), kParseAccepted);
  EXPECT_THAT(seen_values,
              testing::ElementsAre("main m", "function f", "param p", "v = 107", "output v"));
}

std::string nested(int opening, bool closed) {
  std::string expr;
  for (int k = 0; k < opening; ++k) expr += " (";
  expr += " 1";
  if (!closed) return kFunctionStart + "a =" + expr;
  for (int k = 0; k < opening; ++k) expr += " )";
  return in_function("a =" + expr + " ;");
}

std::string statements(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "a = 1 ; ";
  return in_function(text);
}

// The end of the trace of statements(count) once it is accepted.
std::string statements_accepted(int count) {
  std::string tail = "output r17 ";
  for (int k = 1; k < count; ++k) tail += "r16 ";
  return tail + "r13 a ; r7 end r8 r3 <end> r5 r4 r2 => 0";
}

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
  EXPECT_TRUE(trace.ends_with(" " + c.trace_tail))
      << trace.substr(trace.size() - std::min<size_t>(300, trace.size()));
  std::string capacities;
  for (size_t capacity : script.allocations) capacities += std::to_string(capacity) + " ";
  EXPECT_EQ(capacities, c.capacities);
}

const char* const kAllGrowth = "400 800 1600 3200 6400 10000 ";

const DepthCase kDepthCases[] = {
    {"OpeningFillsTheLastEntry", nested(9980, false), false, "( ( [parser stack overflow] => 2",
     kAllGrowth},
    {"NumberFillsTheLastEntry", nested(9979, false), false, "( 1 [parser stack overflow] => 2",
     kAllGrowth},
    {"ClosingFillsTheLastEntry", nested(9978, true), false,
     "( 1 r29 ) [parser stack overflow] => 2", kAllGrowth},
    {"DeepestNestingParses", nested(9977, true), false, "<end> r5 r4 r2 => 0", kAllGrowth},
    {"HundredStatements", statements(100), false, statements_accepted(100), "400 "},
    {"NinetyStatementsNeedNoStorage", statements(90), true, statements_accepted(90), ""},
    {"NoStorageEndsAsOverflow", statements(91), true, "r18 a = [parser stack overflow] => 2",
     "400 "},
};

INSTANTIATE_TEST_SUITE_P(Cases, StackDepth, testing::ValuesIn(kDepthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Yyerror, WritesOneCommentWithNothingAfterIt) {
  testing::internal::CaptureStdout();
  yyerror("Isolated expression");
  yyerror("parse error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "/*Isolated expression\n\t\t*//*parse error\n\t\t*/");
}

TEST(Yyparse, ReportsAnEmptySourceOnStandardOutput) {
  yyin = std::tmpfile();
  ASSERT_NE(yyin, nullptr);
  testing::internal::CaptureStdout();
  int result = yyparse();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "/*parse error\n\t\t*/");
  EXPECT_EQ(result, kParseError);
}

}  // namespace
