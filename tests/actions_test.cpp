// Drives the rule actions directly with a small value stack, on a fresh
// translation. The fixture declares one function f with parameter
// p and variable v, the way the parse leaves it before f's statements.
#include "translate/actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "parser/grammar.h"
#include "scanner/identifier_table.h"
#include "tests/support.h"
#include "translate/function_table.h"
#include "translate/text_pool.h"
#include "translate/translation.h"

namespace {

// One symbol of a right side: an identifier, a number, a text (with its
// argument count), or a token that carries no value.
struct Sym {
  // The kind decides which of the other fields value_of reads: str for an identifier or a text,
  // num for a number, none of them for a token. The helpers below fill the unused fields with
  // nullptr or 0.
  enum class Kind { identifier, number, text, token } kind;
  const char* str;
  int32_t num;
  // Copied into TextRecord::count. It matters for argument texts, where it must agree with the
  // arguments written in the string, because the call rule compares this number with a function's
  // parameter count and does not get it from the text.
  int32_t count;
};
Sym id(const char* name) {
  return {Sym::Kind::identifier, name, 0, 0};
}
Sym num(int32_t value) {
  return {Sym::Kind::number, nullptr, value, 0};
}
Sym text(const char* str, int32_t count = 0) {
  return {Sym::Kind::text, str, 0, count};
}
Sym tok() {
  return {Sym::Kind::token, nullptr, 0, 0};
}

// The comments written for each message, in order.
std::string comments(const std::vector<std::string>& messages) {
  // The blocks follow one another without a separator, and an empty list gives an empty string.
  // Comparing diagnostics() with comments({}) therefore checks that nothing was reported.
  std::string out;
  for (const std::string& message : messages) out += "/*" + message + "\n\t\t*/";
  return out;
}

// The repair text an expression or argument puts directly before the name, with no line break. Its
// wording says "assignment" in both places; the reported message is what tells an expression from
// a function call.
const char* const kUsedRepair = "/*Undeclared ID used in assignment, declared by parser*/";
// Unlike kUsedRepair this ends in a newline, so the repaired assignment starts on a line of its
// own: the comment, then "t = p".
const char* const kAssignedRepair =
    "/*Undeclared ID used in assignment, declaration added by parser*/\n";
// The whole call is replaced by this text. Neither the called name nor its arguments survive, so
// "g(1)" and "f(p, 2)" give the same result.
const char* const kUndeclaredCall = "0/*Undeclared function in function call*/";

class ActionsTest : public testing::Test {
 protected:
  // Puts f at index 0 with one parameter and one variable, which is why the tests expect a
  // repaired variable at vars[1] and a count of 2. The grammar test at the end also calls this by
  // hand to start each rule on a new translation, so it must not depend on being run once.
  void SetUp() override {
    t = Translation::create();
    t->functions.declare_function("f");
    t->functions.add_param(0, "p");
    t->functions.add_var(0, "v");
  }

  // The diagnostics written since the last call.
  std::string diagnostics() {
    // A moved-from string is valid but its content is unspecified, so the clear() that follows is
    // what makes the next call start empty. Because the call consumes what it returns, tests also
    // use it just to discard earlier reports.
    std::string out = std::move(t->reporter.comments.text);
    t->reporter.comments.text.clear();
    return out;
  }

  // Replaced by each SetUp, so pointers and references into the old translation, such as a
  // result's text or a record, end with it.
  std::unique_ptr<Translation> t;

  // Symbol i of a right side stands on line 1 from column 10 i + 1, three
  // bytes long.
  static std::vector<SourceSpan> spans_for(std::size_t count) {
    std::vector<SourceSpan> spans(count);
    for (std::size_t i = 0; i < count; ++i) {
      // For i = 1 the column is 11, and the span runs from offset 10 to 13 and from column 11 to
      // 14. Slot 0 lies beneath the right side, so the first symbol of a rule is the one at column
      // 11, not at column 1.
      auto column = static_cast<int32_t>(10 * i + 1);
      spans[i] = {column - 1, column + 2, 1, column, 1, column + 3};
    }
    return spans;
  }

  // Reduces by `rule` with the right side on top of the value stack, checks
  // that the right side's texts are left as they were, and returns the result.
  SemanticValue reduce(int rule, const std::vector<Sym>& rhs, SemanticValue* preset = nullptr) {
    // One slot more than the right side, so the symbols sit at 1 to n and stack.back() exists even
    // for an empty rule. Slot 0 stands for whatever the parser holds below.
    std::vector<SemanticValue> stack(rhs.size() + 1);
    for (std::size_t i = 0; i < rhs.size(); ++i) stack[i + 1] = value_of(rhs[i]);
    // The result starts as the value of the first symbol, or zero for an empty right side, before
    // the action runs. A rule whose action writes nothing therefore returns this value, and preset
    // hands a copy to a caller that wants to detect that.
    SemanticValue result = rhs.empty() ? SemanticValue{} : stack[1];
    if (preset != nullptr) *preset = result;
    std::vector<SourceSpan> spans = spans_for(stack.size());
    // Rule numbers start at 1: kRules is indexed by rule - 1, but kRuleShape.op by the rule number
    // itself. The action gets pointers to the topmost value and span, plus the right side's length
    // to find the first symbol from there.
    run_action(*t, grammar::kRules[rule - 1].action, grammar::kRuleShape.op[rule],
               grammar::rhs_length(grammar::kRules[rule - 1]), &stack.back(), &spans.back(),
               &result);
    for (std::size_t i = 0; i < rhs.size(); ++i) {
      // Only texts are compared, since they are the values held through a pointer that an action
      // could write through. An action that appended to its left operand in place, for example,
      // would be caught here.
      if (rhs[i].kind == Sym::Kind::text) {
        EXPECT_STREQ(stack[i + 1].text->text, rhs[i].str) << "right side changed";
      }
    }
    return result;
  }

  // Runs an action point with the symbols before the point on the stack,
  // the one directly before it on top.
  SemanticValue reduce_point(int rule, const std::vector<Sym>& before) {
    // The rule itself is empty, so its length is passed as 0 and the given symbols lie below the
    // point, not in a right side. The order matters: begin_function finds its name on top, while
    // set_main and set_output find theirs one below, under a token. The result starts at zero and
    // not at a symbol's value.
    std::vector<SemanticValue> stack(before.size() + 1);
    for (std::size_t i = 0; i < before.size(); ++i) stack[i + 1] = value_of(before[i]);
    SemanticValue result{};
    std::vector<SourceSpan> spans = spans_for(stack.size());
    run_action(*t, grammar::kRules[rule - 1].action, grammar::kRuleShape.op[rule],
               grammar::rhs_length(grammar::kRules[rule - 1]), &stack.back(), &spans.back(),
               &result);
    return result;
  }

  // Reads the result through its text pointer, so it fits only rules that build a C text. List
  // rules such as stmt_list build none and must go through reduce(). The returned string is a
  // copy, independent of the text pool.
  std::string text_of(const char* production, const std::vector<Sym>& rhs) {
    return reduce(production, rhs).text->text;
  }

  // The same, the rule named by its production ("expr -> ID").
  SemanticValue reduce(const char* production, const std::vector<Sym>& rhs) {
    return reduce(support::rule_of(production), rhs);
  }
  SemanticValue reduce_point(const char* production, const std::vector<Sym>& before) {
    return reduce_point(support::rule_of(production), before);
  }

  // Refers to the live record, so each call sees what earlier reductions changed.
  const FunctionRecord& record(int i) const { return t->functions.records[i]; }

 private:
  // Sets the one union member that matches the kind; the action must read that same member. An
  // identifier is passed as the caller's own pointer, without entering it in the identifier table,
  // which is why tests on emptying the table call install() themselves.
  SemanticValue value_of(const Sym& sym) {
    SemanticValue value{};
    switch (sym.kind) {
      case Sym::Kind::identifier:
        value.id = sym.str;
        break;
      case Sym::Kind::number:
        value.num = sym.num;
        break;
      case Sym::Kind::text: {
        auto& stored = stored_.emplace_back(std::make_unique<TextRecord>());
        stored->count = sym.count;
        // strcpy checks no length, so a symbol's string must fit the record's text buffer with its
        // terminating zero.
        std::strcpy(stored->text, sym.str);
        value.text = stored.get();
        break;
      }
      case Sym::Kind::token:
        // No expected text contains -7, so a token's value that found its way into a generated
        // text would fail the comparison.
        value.num = -7;
        break;
    }
    return value;
  }

  // Owns the right side texts until the test ends. Each record is allocated on its own, so the
  // pointers on the value stack stay valid when the vector grows. The records are outside the
  // translation's pool, so texts.last_taken counts only what the actions take.
  std::vector<std::unique_ptr<TextRecord>> stored_;
};

// ---------------------------------------------------------------------------
// The C text of each rule that builds one.

struct TextCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and made of
  // letters, digits or underscores.
  const char* name;
  const char* rule;  // the production
  std::vector<Sym> rhs;
  const char* text;
  int32_t count;  // checked for argument rules only, -1 elsewhere
  // The reports expected in order, without the comment marks that comments() adds. Empty means the
  // rule must report nothing.
  std::vector<std::string> messages;
};

class TextRuleTest : public ActionsTest, public testing::WithParamInterface<TextCase> {};

TEST_P(TextRuleTest, BuildsItsTextInAFreshRecordAndReports) {
  const TextCase& c = GetParam();
  SemanticValue result = reduce(c.rule, c.rhs);
  // The translation is new and the operands come from stored_, so the first record an action takes
  // is number 1. A second record taken for scratch work would make this 2. The pointer is then
  // checked with ASSERT, because the lines below read through it.
  EXPECT_EQ(t->texts.last_taken, 1) << "one fresh record per text";
  ASSERT_EQ(result.text, &t->texts.records[1]);
  EXPECT_STREQ(result.text->text, c.text);
  if (c.count >= 0) {
    EXPECT_EQ(result.text->count, c.count);
  }
  EXPECT_EQ(diagnostics(), comments(c.messages));
}

// A loop body that holds an inner loop. The inner text already ends in "}\n" and the body rule
// adds ";\n", which gives the line with a lone semicolon. The While case expects this text
// unchanged between its own braces.
const char* const kWhileBody = "p = p - 1;\nwhile (v > 0)\n{\nv = v - 1;\n}\n;\n";

// Operands are joined as they stand: Times turns "p - v" and "2" into "p - v * 2", since only the
// parentheses rule adds parentheses. NumberWrapped writes the smallest int32_t as -2147483647 - 1
// because the literal 2147483648 does not fit an int. Each case runs on a new translation, so an
// undeclared name here is always at its first use.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextRuleTest,
    testing::Values(
        TextCase{"StmtFromSimple", "stmt -> simple_stmt", {text("p = 1")}, "p = 1", -1, {}},
        TextCase{"StmtFromWhile",
                 "stmt -> while_stmt",
                 {text("while (p < 1)\n{\np;\n}\n")},
                 "while (p < 1)\n{\np;\n}\n",
                 -1,
                 {}},
        TextCase{"AssignToParam",
                 "simple_stmt -> ID '=' expr",
                 {id("p"), tok(), text("v * 2")},
                 "p = v * 2",
                 -1,
                 {}},
        TextCase{"AssignToVar",
                 "simple_stmt -> ID '=' expr",
                 {id("v"), tok(), text("1")},
                 "v = 1",
                 -1,
                 {}},
        TextCase{"AssignToUndeclared",
                 "simple_stmt -> ID '=' expr",
                 {id("t"), tok(), text("p")},
                 "/*Undeclared ID used in assignment, declaration added by parser*/\nt = p",
                 -1,
                 {"Undeclared ID used in assignment"}},
        TextCase{"IsolatedExpression",
                 "simple_stmt -> expr",
                 {text("p + 1")},
                 "/*Isolated expression: must be evaluated in a statement*/\n/*p + 1*/",
                 -1,
                 {"Isolated expression"}},
        TextCase{"IsolatedExpressionHoldingARepairIsWrappedUnchanged",
                 "simple_stmt -> expr",
                 {text("0/*Undeclared function in function call*/")},
                 "/*Isolated expression: must be evaluated in a statement*/\n"
                 "/*0/*Undeclared function in function call*/*/",
                 -1,
                 {"Isolated expression"}},
        TextCase{"DoubledEqualsWithoutBlanks",
                 "simple_stmt -> ID '=' '=' expr",
                 {id("v"), tok(), tok(), text("p + 1")},
                 "/*Invalid assignment using ==, corrected by parser*/\nv=p + 1",
                 -1,
                 {"Invalid assignment"}},
        TextCase{"DoubledEqualsToUndeclaredIsNotRepaired",
                 "simple_stmt -> ID '=' '=' expr",
                 {id("t"), tok(), tok(), text("1")},
                 "/*Invalid assignment using ==, corrected by parser*/\nt=1",
                 -1,
                 {"Invalid assignment"}},
        TextCase{"Plus",
                 "expr -> expr '+' expr",
                 {text("p"), tok(), text("(v - 1)")},
                 "p + (v - 1)",
                 -1,
                 {}},
        TextCase{"Minus",
                 "expr -> expr '-' expr",
                 {text("p - v"), tok(), text("1")},
                 "p - v - 1",
                 -1,
                 {}},
        TextCase{"Parentheses",
                 "expr -> '(' expr ')'",
                 {tok(), text("p + v"), tok()},
                 "(p + v)",
                 -1,
                 {}},
        TextCase{"Times",
                 "expr -> expr '*' expr",
                 {text("p - v"), tok(), text("2")},
                 "p - v * 2",
                 -1,
                 {}},
        TextCase{"IdentifierParam", "expr -> ID", {id("p")}, "p", -1, {}},
        TextCase{"IdentifierVar", "expr -> ID", {id("v")}, "v", -1, {}},
        TextCase{"IdentifierUndeclared",
                 "expr -> ID",
                 {id("u")},
                 "/*Undeclared ID used in assignment, declared by parser*/u",
                 -1,
                 {"Undeclared ID used in expression"}},
        TextCase{"IdentifierInOtherCaseIsUndeclared",
                 "expr -> ID",
                 {id("P")},
                 "/*Undeclared ID used in assignment, declared by parser*/P",
                 -1,
                 {"Undeclared ID used in expression"}},
        TextCase{"ExprFromCall", "expr -> call", {text("f(1)")}, "f(1)", -1, {}},
        TextCase{"Number", "expr -> NUM", {num(7)}, "7", -1, {}},
        TextCase{"NumberZero", "expr -> NUM", {num(0)}, "0", -1, {}},
        TextCase{"NumberWrapped", "expr -> NUM", {num(-2147483647 - 1)}, "-2147483648", -1, {}},
        TextCase{"CallOfItselfWithItsParameterCount",
                 "call -> ID '(' arg_part ')'",
                 {id("f"), tok(), text("v", 1), tok()},
                 "f(v)",
                 -1,
                 {}},
        TextCase{"CallWithTooFewArguments",
                 "call -> ID '(' arg_part ')'",
                 {id("f"), tok(), text("", 0), tok()},
                 kUndeclaredCall,
                 -1,
                 {"Undeclared function in function call"}},
        TextCase{"CallWithTooManyArgumentsDropsThem",
                 "call -> ID '(' arg_part ')'",
                 {id("f"), tok(), text("p, 2", 2), tok()},
                 kUndeclaredCall,
                 -1,
                 {"Undeclared function in function call"}},
        TextCase{"CallOfUnknownName",
                 "call -> ID '(' arg_part ')'",
                 {id("g"), tok(), text("1", 1), tok()},
                 kUndeclaredCall,
                 -1,
                 {"Undeclared function in function call"}},
        TextCase{"ArgumentPartKeepsCount",
                 "arg_part -> arg_list",
                 {text("1, p, 3", 3)},
                 "1, p, 3",
                 3,
                 {}},
        TextCase{"ArgumentPartEmpty", "arg_part ->", {}, "", 0, {}},
        TextCase{"NumberBeforeArguments",
                 "arg_list -> NUM ',' arg_list",
                 {num(7), tok(), text("p, 2", 2)},
                 "7, p, 2",
                 3,
                 {}},
        TextCase{"LastNumber", "arg_list -> NUM", {num(5)}, "5", 1, {}},
        TextCase{"IdentifierBeforeArguments",
                 "arg_list -> ID ',' arg_list",
                 {id("v"), tok(), text("1", 1)},
                 "v, 1",
                 2,
                 {}},
        TextCase{"UndeclaredBeforeArguments",
                 "arg_list -> ID ',' arg_list",
                 {id("w"), tok(), text("1", 1)},
                 "/*Undeclared ID used in assignment, declared by parser*/w, 1",
                 2,
                 {"Undeclared ID used in function call"}},
        TextCase{"LastIdentifier", "arg_list -> ID", {id("p")}, "p", 1, {}},
        TextCase{"LastUndeclared",
                 "arg_list -> ID",
                 {id("w")},
                 "/*Undeclared ID used in assignment, declared by parser*/w",
                 1,
                 {"Undeclared ID used in function call"}},
        TextCase{"While",
                 "while_stmt -> KW_WHILE '(' expr relop expr ')' KW_DO KW_BEGIN loop_body KW_END",
                 {tok(), tok(), text("p"), text(" == "), text("1"), tok(), tok(), tok(),
                  text(kWhileBody), tok()},
                 "while (p == 1)\n{\np = p - 1;\nwhile (v > 0)\n{\nv = v - 1;\n}\n;\n}\n",
                 -1,
                 {}},
        TextCase{"GreaterOrEqual", "relop -> GE_OP", {tok()}, " >= ", -1, {}},
        TextCase{"LessOrEqual", "relop -> LE_OP", {tok()}, " <= ", -1, {}},
        TextCase{"NotEqual", "relop -> NE_OP", {tok()}, " != ", -1, {}},
        TextCase{"Greater", "relop -> GT_OP", {tok()}, " > ", -1, {}},
        TextCase{"Less", "relop -> LT_OP", {tok()}, " < ", -1, {}},
        TextCase{"SingleEqualsIsEquality", "relop -> '='", {tok()}, " == ", -1, {}},
        TextCase{"LoopStatementBeforeOthers",
                 "loop_body -> stmt ';' loop_body",
                 {text("p = 1"), tok(), text("v = 2;\n")},
                 "p = 1;\nv = 2;\n",
                 -1,
                 {}},
        TextCase{"InnerLoopGetsItsOwnSemicolon",
                 "loop_body -> stmt ';'",
                 {text("while (v > 0)\n{\nv = v - 1;\n}\n"), tok()},
                 "while (v > 0)\n{\nv = v - 1;\n}\n;\n",
                 -1,
                 {}}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Undeclared identifiers: declared by their first use, reported once.

TEST_F(ActionsTest, UndeclaredIdentifierIsDeclaredAndReportedAtItsFirstUseOnly) {
  // The first use adds u to f's variables and puts the repair comment before it. The next three,
  // through an argument, an assignment and another expression, find it there and return the bare
  // name, so one repair serves all three kinds of use.
  EXPECT_EQ(text_of("expr -> ID", {id("u")}), std::string(kUsedRepair) + "u");
  EXPECT_EQ(text_of("arg_list -> ID", {id("u")}), "u");
  EXPECT_EQ(text_of("simple_stmt -> ID '=' expr", {id("u"), tok(), text("1")}), "u = 1");
  EXPECT_EQ(text_of("expr -> ID", {id("u")}), "u");
  EXPECT_EQ(diagnostics(), comments({"Undeclared ID used in expression"}));
  // The fixture's v and the added u. ASSERT stops the test before vars[1] is read if u was not
  // added.
  ASSERT_EQ(record(0).var_count, 2);
  EXPECT_STREQ(record(0).vars[1], "u");
}

TEST_F(ActionsTest, RepairsAddVariablesInTheOrderTheyHappen) {
  // Each of the three contexts repairs a different name, so each reports its own message. The
  // names go behind v in the order of the reductions, at indexes 1, 2 and 3.
  reduce("simple_stmt -> ID '=' expr", {id("t"), tok(), text("1")});
  reduce("arg_list -> ID", {id("w")});
  reduce("expr -> ID", {id("c")});
  ASSERT_EQ(record(0).var_count, 4);
  EXPECT_STREQ(record(0).vars[1], "t");
  EXPECT_STREQ(record(0).vars[2], "w");
  EXPECT_STREQ(record(0).vars[3], "c");
  EXPECT_EQ(diagnostics(),
            comments({"Undeclared ID used in assignment", "Undeclared ID used in function call",
                      "Undeclared ID used in expression"}));
}

// c = c + 1 with c undeclared: the right side is reduced first, so the
// repair happens there and the assigned c is then found.
TEST_F(ActionsTest, AssignmentOfItselfIsRepairedOnceInTheExpression) {
  SemanticValue c = reduce("expr -> ID", {id("c")});
  SemanticValue one = reduce("expr -> NUM", {num(1)});
  // The texts are fed from one reduction into the next, as the parser would do. The repair comment
  // is part of c's text, so it travels through the sum and ends up after the equals sign of the
  // finished assignment.
  SemanticValue sum =
      reduce("expr -> expr '+' expr", {text(c.text->text), tok(), text(one.text->text)});
  EXPECT_EQ(text_of("simple_stmt -> ID '=' expr", {id("c"), tok(), text(sum.text->text)}),
            std::string("c = ") + kUsedRepair + "c + 1");
  EXPECT_EQ(diagnostics(), comments({"Undeclared ID used in expression"}));
}

TEST_F(ActionsTest, DoubledEqualsNeitherLooksUpNorDeclaresItsIdentifier) {
  reduce("simple_stmt -> ID '=' '=' expr", {id("t"), tok(), tok(), text("1")});
  // Still only v: the rule with the doubled equals sign left t undeclared. The expression below is
  // therefore t's first use as far as the variable list knows, and it gets the repair and the
  // report.
  EXPECT_EQ(record(0).var_count, 1);
  EXPECT_EQ(text_of("expr -> ID", {id("t")}), std::string(kUsedRepair) + "t");
  EXPECT_EQ(diagnostics(), comments({"Invalid assignment", "Undeclared ID used in expression"}));
}

TEST_F(ActionsTest, WithAFullVariableListEveryUseIsRepairedAndReportedAgain) {
  // The fixture's v takes the first place, so starting at 1 fills the list to exactly kMaxVars.
  // The repeated name is accepted by add_var, and u is nowhere in the list. As the repair cannot
  // store u, the lookup fails at every use, and no message about the full list is added.
  for (int i = 1; i < kMaxVars; ++i) t->functions.add_var(0, "v");
  EXPECT_EQ(text_of("expr -> ID", {id("u")}), std::string(kUsedRepair) + "u");
  EXPECT_EQ(text_of("simple_stmt -> ID '=' expr", {id("u"), tok(), text("1")}),
            std::string(kAssignedRepair) + "u = 1");
  EXPECT_EQ(text_of("arg_list -> ID ',' arg_list", {id("u"), tok(), text("1", 1)}),
            std::string(kUsedRepair) + "u, 1");
  EXPECT_EQ(record(0).var_count, kMaxVars);
  EXPECT_EQ(diagnostics(),
            comments({"Undeclared ID used in expression", "Undeclared ID used in assignment",
                      "Undeclared ID used in function call"}));
}

TEST_F(ActionsTest, CallMatchesNameAndParameterCountOfADeclaredFunction) {
  t->functions.declare_function("g");
  // With g current, the call to f shows that the search covers the other declared functions too. f
  // matches with its one parameter and g with none, while h is unknown and becomes the 0 repair.
  t->functions.current_function = 1;
  EXPECT_EQ(text_of("call -> ID '(' arg_part ')'", {id("f"), tok(), text("2", 1), tok()}), "f(2)");
  EXPECT_EQ(text_of("call -> ID '(' arg_part ')'", {id("g"), tok(), text("", 0), tok()}), "g()");
  EXPECT_EQ(text_of("call -> ID '(' arg_part ')'", {id("h"), tok(), text("", 0), tok()}),
            kUndeclaredCall);
  EXPECT_EQ(diagnostics(), comments({"Undeclared function in function call"}));
}

// ---------------------------------------------------------------------------
// Declarations and the current record.

TEST_F(ActionsTest, SetMainCopiesTheNameAndEmptiesTheIdentifierTable) {
  // The name is text held in the identifier table that the action empties, so the action has to
  // copy it before emptying. main_name is checked after the reduction for that reason.
  const char* name = t->identifiers.install("start");
  t->identifiers.install("x");
  reduce_point("set_main ->", {id(name), tok()});
  EXPECT_STREQ(t->main_name, "start");
  EXPECT_EQ(t->identifiers.last_used, 0);
  EXPECT_EQ(t->texts.last_taken, 0);
  EXPECT_EQ(diagnostics(), "");
}

TEST_F(ActionsTest, EndFunctionEmptiesTheIdentifierTable) {
  t->identifiers.install("x");
  // The rule needs no symbol, so the stack holds just the slot below. Its visible effect is the
  // table's last_used going from 1 back to 0.
  reduce_point("end_function ->", {});
  EXPECT_EQ(t->identifiers.last_used, 0);
}

TEST_F(ActionsTest, BeginFunctionDeclaresAndMakesTheNewRecordCurrent) {
  const char* name = t->identifiers.install("g");
  t->identifiers.install("y");
  // f holds index 0, so the new function gets index 1 and the count becomes 2. Only name is
  // passed; y is in the table to show that the whole table is emptied and not just the function's
  // name.
  reduce_point("begin_function ->", {tok(), id(name)});
  EXPECT_EQ(t->functions.function_count, 2);
  EXPECT_EQ(t->functions.current_function, 1);
  EXPECT_STREQ(record(1).name, "g");
  EXPECT_EQ(t->identifiers.last_used, 0);
  EXPECT_EQ(t->texts.last_taken, 1) << "a declaration takes one record";
  EXPECT_EQ(diagnostics(), "");
}

// A refused definition merges into the record that was current before it.
TEST_F(ActionsTest, DuplicateFunctionIsRefusedAndMergesIntoTheCurrentRecord) {
  // Two functions are needed to tell the cases apart: f at 0 owns the name, g at 1 is current. The
  // refused second f must leave g current and not switch back to record 0.
  t->functions.declare_function("g");
  t->functions.current_function = 1;
  t->identifiers.install("x");
  reduce_point("begin_function ->", {tok(), id("f")});
  EXPECT_EQ(t->functions.function_count, 2);
  EXPECT_EQ(t->functions.current_function, 1);
  EXPECT_EQ(t->identifiers.last_used, 1) << "a refused name empties nothing";
  EXPECT_EQ(t->texts.last_taken, 1) << "a refused declaration takes its record too";

  // What follows the refused header lands in g: q becomes its first parameter and is then found as
  // its output. f keeps its single parameter p.
  reduce("param_list -> ID", {id("q")});
  reduce_point("set_output ->", {tok(), id("q"), tok()});
  EXPECT_STREQ(record(1).params[0], "q");
  EXPECT_STREQ(record(1).output_text, "q");
  EXPECT_EQ(record(0).param_count, 1);
  EXPECT_EQ(diagnostics(), comments({"Cannot declare function, function name already used."}));
}

TEST_F(ActionsTest, EmptyParameterPartSetsTheCurrentCountToZero) {
  // The fixture's p makes the count 1 beforehand, so the test shows that the action writes 0 and
  // does not merely leave the count alone.
  reduce_point("param_part ->", {});
  EXPECT_EQ(record(0).param_count, 0);
}

struct OutputCase {
  const char* name;
  const char* output;
  // What output_text must hold afterwards: the name itself if it is a parameter or variable of the
  // current function, otherwise the 0 repair.
  const char* text;
  std::vector<std::string> messages;
};

class OutputTest : public ActionsTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(OutputTest, StoresTheNameOrTheZeroRepair) {
  reduce("expr -> ID", {id("r")});  // r declared by a repair
  // Discards the report of r's repair, so the comparison below covers set_output alone.
  diagnostics();
  reduce_point("set_output ->", {tok(), id(GetParam().output), tok()});
  EXPECT_STREQ(record(0).output_text, GetParam().text);
  EXPECT_EQ(diagnostics(), comments(GetParam().messages));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputTest,
    testing::Values(
        OutputCase{"Parameter", "p", "p", {}}, OutputCase{"Variable", "v", "v", {}},
        OutputCase{"DeclaredByARepair", "r", "r", {}},
        OutputCase{"Undeclared", "z", "0/*output not defined, use 0*/", {"Output not declared"}}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, VariableNamedLikeAParameterIsReportedAndNotAdded) {
  // f starts with one variable, and p clashes with its parameter, so the count stays 1 with a
  // report. The second v is compared with the parameters only and is added, which brings the count
  // to 2.
  reduce("var_list -> ID", {id("p")});
  reduce("var_list -> ID ',' var_list", {id("v"), tok(), text("")});
  ASSERT_EQ(record(0).var_count, 2) << "a second v is added without a report";
  EXPECT_STREQ(record(0).vars[1], "v");
  EXPECT_EQ(diagnostics(), comments({"Var already defined in parameter"}));
}

TEST_F(ActionsTest, StatementsAreAddedAsTheListIsReduced) {
  // The list rule recurses on its right, so the parser reduces the last statement first. For the
  // source "v = 1; v = 2;" the record holds "v = 2" at index 0 and "v = 1" at index 1, the reverse
  // of the source order.
  reduce("stmt_list -> stmt ';'", {text("v = 2"), tok()});
  reduce("stmt_list -> stmt ';' stmt_list", {text("v = 1"), tok(), text("")});
  ASSERT_EQ(record(0).stmt_count, 2);
  EXPECT_STREQ(record(0).stmts[0], "v = 2");
  EXPECT_STREQ(record(0).stmts[1], "v = 1");
  EXPECT_EQ(t->texts.last_taken, 0) << "list rules build no text";
  EXPECT_EQ(diagnostics(), "");
}

// Each list rule, once its list holds 100 entries, drops the item and reports.
struct FullListCase {
  const char* name;
  const char* rule;  // the production
  std::vector<Sym> rhs;
  // A pointer to member, so one test body can set and read whichever of the three counters the
  // case is about.
  int32_t FunctionRecord::*count;
  const char* message;
};

class FullListTest : public ActionsTest, public testing::WithParamInterface<FullListCase> {};

// The located report of the last repair: where, what, and its note.
std::string last_located(const Translation& t) {
  // Needs at least one recorded diagnostic that has a note, since back() and notes[0] are not
  // checked. The result has the form "1:11 message / note".
  const vostrel::Diagnostic& d = t.reporter.diagnostics.back();
  return std::to_string(d.span.line) + ":" + std::to_string(d.span.column) + " " +
         vostrel::located_message(d) + " / " + d.notes[0].message;
}

TEST_P(FullListTest, DropsTheItemAndReports) {
  const FullListCase& c = GetParam();
  // Only the counter is set; the 99 entries are not filled in. The first reduction is then the
  // 100th entry and is accepted in silence, and the second is the one refused.
  t->functions.records[0].*c.count = 99;
  reduce(c.rule, c.rhs);
  EXPECT_EQ(record(0).*c.count, 100);
  EXPECT_EQ(diagnostics(), "");
  // Switched on only around the refused reduction, whose located report last_located() reads from
  // the reporter.
  t->reporter.settings.all_diagnostics = true;
  reduce(c.rule, c.rhs);
  t->reporter.settings.all_diagnostics = false;
  EXPECT_EQ(record(0).*c.count, 100);
  EXPECT_EQ(diagnostics(), comments({c.message}));
  // The refused item, the first symbol of the rule, is what the report
  // points at; the note says the first items of the source are dropped.
  const std::string located = last_located(*t);
  // The 5 is the length of "1:11 ". Column 11 is where spans_for puts the first symbol of a right
  // side, so this pins the report to the refused item.
  EXPECT_EQ(located.substr(0, 5 + std::strlen(c.message)), "1:11 " + std::string(c.message));
  EXPECT_NE(located.find("dropped"), std::string::npos) << located;
}

// Each list appears twice, because the rule for the last item and the recursive rule each add an
// item and so each must respect the limit.
INSTANTIATE_TEST_SUITE_P(Lists, FullListTest,
                         testing::Values(FullListCase{"Parameter",
                                                      "param_list -> ID ',' param_list",
                                                      {id("q"), tok(), text("")},
                                                      &FunctionRecord::param_count,
                                                      "Max number of parameter reached"},
                                         FullListCase{"LastParameter",
                                                      "param_list -> ID",
                                                      {id("q")},
                                                      &FunctionRecord::param_count,
                                                      "Max number of parameter reached"},
                                         FullListCase{"Variable",
                                                      "var_list -> ID ',' var_list",
                                                      {id("w"), tok(), text("")},
                                                      &FunctionRecord::var_count,
                                                      "Max number of var reached"},
                                         FullListCase{"LastVariable",
                                                      "var_list -> ID",
                                                      {id("w")},
                                                      &FunctionRecord::var_count,
                                                      "Max number of var reached"},
                                         FullListCase{"Statement",
                                                      "stmt_list -> stmt ';' stmt_list",
                                                      {text("v = 1"), tok(), text("")},
                                                      &FunctionRecord::stmt_count,
                                                      "Max number of statement reached"},
                                         FullListCase{"LastStatement",
                                                      "stmt_list -> stmt ';'",
                                                      {text("v = 1"), tok()},
                                                      &FunctionRecord::stmt_count,
                                                      "Max number of statement reached"}),
                         [](const testing::TestParamInfo<FullListCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The rules given an action are exactly those the grammar marks as having one:
// reducing by any other rule changes nothing at all.

// Everything an action can change, in one comparable text.
std::string fingerprint(const Translation& t) {
  // Record 0 is the current one in a new translation, so an added item shows in its counts and a
  // new function in function_count. Diagnostics and the result value are not included; the caller
  // compares them separately.
  const FunctionRecord& f = t.functions.records[0];
  return std::to_string(t.functions.function_count) + "," +
         std::to_string(t.functions.current_function) + "," + std::to_string(f.param_count) + "," +
         std::to_string(f.var_count) + "," + std::to_string(f.stmt_count) + "," + f.output_text +
         "," + t.main_name + "," + std::to_string(t.identifiers.last_used) + "," +
         std::to_string(t.texts.last_taken);
}

// A right side built from the grammar's own row, each symbol with the value
// its kind carries. An empty rule gets identifiers before its point.
std::vector<Sym> right_side_of(int rule) {
  const grammar::RuleRow& row = grammar::kRules[rule - 1];
  // Two identifiers, because the action points look at different depths: begin_function at the top
  // symbol, set_main and set_output at the one below. Either way they find a valid name.
  if (grammar::rhs_length(row) == 0) return {id("x"), id("x")};
  std::vector<Sym> rhs;
  for (int k = 0; k < grammar::rhs_length(row); ++k) {
    if (row.rhs[k] == grammar::id)
      rhs.push_back(id("x"));
    else if (row.rhs[k] == grammar::num)
      rhs.push_back(num(1));
    else if (row.rhs[k] >= grammar::kTerminalCount)
      rhs.push_back(text("1", 1));
    else
      rhs.push_back(tok());
  }
  return rhs;
}

TEST_F(ActionsTest, RulesWithAnEffectAreExactlyThoseTheGrammarGivesAnAction) {
  for (int rule = 1; rule <= grammar::kRuleCount; ++rule) {
    SCOPED_TRACE(support::production_of(rule));
    // Every rule needs a new translation: a name declared or a function added by one rule would
    // otherwise change what the next one does.
    SetUp();
    // One entry makes the emptying of the table visible as last_used going from 1 to 0. For
    // end_function nothing else would show in the fingerprint.
    t->identifiers.install("x");
    const std::string before = fingerprint(*t);
    SemanticValue preset{};
    const SemanticValue result = reduce(rule, right_side_of(rule), &preset);
    // Three separate signs of an effect: changed state, a report, or a result that differs from
    // the value set before the action. memcmp compares the whole union, since which member is in
    // use depends on the rule.
    const bool changed = fingerprint(*t) != before || !diagnostics().empty() ||
                         std::memcmp(&result, &preset, sizeof result) != 0;
    // Checks both directions: a rule marked with an action must change something, and one marked
    // none must change nothing.
    EXPECT_EQ(changed, grammar::kRules[rule - 1].action != Action::none);
  }
}

// ---------------------------------------------------------------------------
// Translation limits: never a cut text, never beyond the pool. The limit
// stops the translation with its message; the process goes on.

TEST_F(ActionsTest, TextOf999BytesFitsAndOneMoreStopsTheTranslation) {
  // The joined text adds the three bytes of " + ": 496 + 3 + 500 = 999, the longest that fits.
  // With 501 on the right it would be 1000, and the translation stops.
  const std::string left(496, 'a');
  const std::string right(500, 'b');
  EXPECT_EQ(
      text_of("expr -> expr '+' expr", {text(left.c_str()), tok(), text(right.c_str())}).size(),
      999u);
  const std::string longer(501, 'b');
  EXPECT_FALSE(t->reporter.stopped);
  reduce("expr -> expr '+' expr", {text(left.c_str()), tok(), text(longer.c_str())});
  EXPECT_TRUE(t->reporter.stopped);
  EXPECT_EQ(t->reporter.failure(), "translation limit exceeded: text longer than 999 bytes");
}

TEST_F(ActionsTest, ActionNeedingA1000thRecordStopsTheTranslation) {
  // Records are taken from number 1, so the last usable one is kTextRecords - 1, which is 999.
  // Starting from 998, the first number takes record 999 and the second finds none left.
  t->texts.last_taken = kTextRecords - 2;
  reduce("expr -> NUM", {num(1)});
  EXPECT_FALSE(t->reporter.stopped);
  reduce("expr -> NUM", {num(2)});
  EXPECT_TRUE(t->reporter.stopped);
  EXPECT_EQ(t->reporter.failure(), "translation limit exceeded: more than 999 text records");
}

}  // namespace
