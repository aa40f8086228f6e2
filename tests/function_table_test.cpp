/*
 * Checks the table of declared functions: looking names up inside one function, finding a function
 * by name and argument count, declaring, appending to the per-function lists, and resetting.
 * Functions are addressed by their index in declaration order, so the tests declare first and then
 * use 0, 1, 2 as record numbers. Most tests work on a bare table from fresh_table, filled through
 * declare. Those about text that is too long, or one function too many, create a whole Translation
 * instead, because the outcome is read from its reporter. Parameterized cases carry a label that
 * serves as both test name and printed value.
 */
#include "translate/function_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "translate/translation.h"

namespace {

// About 12 MB, so every test gets a zeroed table of its own on the heap.
std::unique_ptr<FunctionTable> fresh_table() {
  // make_unique value-initializes the table, which is what the tests rely on when they read a
  // record that was never declared.
  return std::make_unique<FunctionTable>();
}

// Declares `name` and adds its parameters and variables in the order given
// (the stored order); returns the record's index.
int declare(FunctionTable& table, const char* name, std::vector<const char*> params,
            std::vector<const char*> vars = {}) {
  // EXPECT does not leave the helper, so after a refused declaration the steps below still run,
  // against the record that was last before it.
  EXPECT_EQ(table.declare_function(name), 1) << name;
  // A new function takes the record just after the existing ones, so the last index is the count
  // less one: the second declaration gives 1.
  const int index = table.function_count - 1;
  for (const char* param : params) EXPECT_EQ(table.add_param(index, param), 1);
  for (const char* var : vars) EXPECT_EQ(table.add_var(index, var), 1);
  return index;
}

// One function's lists, the name looked up in it, and what the lookup must say the name is.
struct LookupCase {
  const char* label;
  std::vector<const char*> params;
  std::vector<const char*> vars;
  const char* name;
  NameKind expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in place of the
// struct's raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.label;
}

class LookupName : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupName, SearchesParametersBeforeVariables) {
  const LookupCase& c = GetParam();
  auto table = fresh_table();
  // The only function in a new table, hence record 0 in the lookup below.
  declare(*table, "f", c.params, c.vars);
  EXPECT_EQ(table->lookup_name(0, c.name), c.expected);
}

// The name in both lists settles the search order: it must come back as a parameter. Looking up
// "x" and then "xyz" against a stored "xy" rules out a comparison that stops at the end of the
// shorter string, in either direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupName,
    testing::Values(LookupCase{"Parameter", {"a", "b"}, {"x"}, "b", NameKind::parameter},
                    LookupCase{"Variable", {"a"}, {"x", "y"}, "y", NameKind::variable},
                    LookupCase{"BothParameterAndVariable", {"x"}, {"x"}, "x", NameKind::parameter},
                    LookupCase{"Undeclared", {"a"}, {"x"}, "z", NameKind::none},
                    LookupCase{"EmptyRecord", {}, {}, "a", NameKind::none},
                    LookupCase{"OtherLetterCase", {"a"}, {"x"}, "X", NameKind::none},
                    LookupCase{"PrefixOfAName", {"ab"}, {"xy"}, "x", NameKind::none},
                    LookupCase{"LongerThanAName", {"ab"}, {"xy"}, "xyz", NameKind::none},
                    LookupCase{"VariableStoredTwice", {}, {"x", "x"}, "x", NameKind::variable}),
    [](const auto& info) { return std::string(info.param.label); });

// The names of the two functions are disjoint, so a lookup that strayed into the other record
// would show up as something other than none.
TEST(LookupName, SeesOnlyTheGivenFunction) {
  auto table = fresh_table();
  declare(*table, "f", {"a"}, {"x"});
  declare(*table, "g", {"b"}, {"y"});
  EXPECT_EQ(table->lookup_name(1, "a"), NameKind::none);
  EXPECT_EQ(table->lookup_name(1, "x"), NameKind::none);
  EXPECT_EQ(table->lookup_name(1, "b"), NameKind::parameter);
  EXPECT_EQ(table->lookup_name(0, "y"), NameKind::none);
}

struct FindCase {
  const char* label;
  const char* name;
  int arg_count;
  // Index of the matching record, or -1 when no function has both this name and this count.
  int expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.label;
}

class FindFunction : public testing::TestWithParam<FindCase> {};

// f(a), g(), F(a, b): found only by exact name and exact parameter count.
TEST_P(FindFunction, MatchesNameAndParameterCount) {
  const FindCase& c = GetParam();
  auto table = fresh_table();
  // The order of these declarations fixes the expected indexes: f is 0, g is 1 and F is 2. With f
  // taking one parameter and F two, asking for F with one argument must give -1; a search that
  // ignored letter case would return 0.
  declare(*table, "f", {"a"});
  declare(*table, "g", {});
  declare(*table, "F", {"b", "a"});
  EXPECT_EQ(table->find_function(c.name, c.arg_count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindFunction,
                         testing::Values(FindCase{"OneParameter", "f", 1, 0},
                                         FindCase{"TooFewArguments", "f", 0, -1},
                                         FindCase{"TooManyArguments", "f", 2, -1},
                                         FindCase{"NoParameters", "g", 0, 1},
                                         FindCase{"CapitalName", "F", 2, 2},
                                         FindCase{"CapitalNameOtherCount", "F", 1, -1},
                                         FindCase{"NotDeclared", "h", 0, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

// A zeroed record has an empty name and no parameters, so looking for "" with 0 arguments would
// match record 0 if the search did not stop at function_count.
TEST(FindFunction, SeesNothingInAnEmptyTable) {
  auto table = fresh_table();
  EXPECT_EQ(table->find_function("", 0), -1);
  EXPECT_EQ(table->find_function("f", 0), -1);
}

TEST(DeclareFunction, FillsTheNextRecordWithEmptyLists) {
  auto table = fresh_table();
  declare(*table, "f", {});
  table->current_function = 0;
  // Dirties the record that the next declaration will take, so the checks below show that
  // declare_function clears it and does not count on zeroed memory.
  std::strcpy(table->records[1].output_text, "left over");
  table->records[1].var_count = 3;
  EXPECT_EQ(table->declare_function("g"), 1);
  EXPECT_EQ(table->function_count, 2);
  EXPECT_STREQ(table->records[1].name, "g");
  EXPECT_EQ(table->records[1].param_count, 0);
  EXPECT_EQ(table->records[1].var_count, 0);
  EXPECT_STREQ(table->records[1].output_text, "");
  EXPECT_EQ(table->current_function, 0);  // making it current is the caller's job
  // The last record is now 1, so this moves current_function from 0 to 1.
  table->make_last_current();
  EXPECT_EQ(table->current_function, 1);
}

// Unlike find_function, which needs the parameter count to match too, declaring compares the name
// alone: the second f has no parameters yet and is refused all the same.
TEST(DeclareFunction, RefusesATakenNameWhateverTheParameters) {
  auto table = fresh_table();
  declare(*table, "f", {"a"});
  EXPECT_EQ(table->declare_function("f"), 0);
  EXPECT_EQ(table->function_count, 1);
  EXPECT_EQ(table->records[0].param_count, 1);
  // The refused name must not have been written into the record after the last one.
  EXPECT_STREQ(table->records[1].name, "");
}

TEST(FunctionTable, ResetEmptiesTheTableForTheNextRun) {
  auto table = fresh_table();
  declare(*table, "f", {"a"}, {"x"});
  table->make_last_current();
  table->reset();
  EXPECT_EQ(table->function_count, 0);
  EXPECT_EQ(table->current_function, 0);
  EXPECT_EQ(table->find_function("f", 1), -1);
  // Takes record 0 again, where f had the variable x; the lookup below must not see that old entry
  // through the new function.
  declare(*table, "g", {});
  EXPECT_EQ(table->lookup_name(0, "x"), NameKind::none);
}

TEST(DeclareFunction, NamesDifferingInLetterCaseAreDistinct) {
  auto table = fresh_table();
  EXPECT_EQ(table->declare_function("f"), 1);
  EXPECT_EQ(table->declare_function("F"), 1);
  EXPECT_EQ(table->function_count, 2);
}

TEST(DeclareFunction, AHundredthFunctionFitsAndATakenNameIsStillRefusedAfterIt) {
  auto table = fresh_table();
  for (int i = 0; i < kMaxFunctions; ++i)
    ASSERT_EQ(table->declare_function(("f" + std::to_string(i)).c_str()), 1);
  // The loop declared f0 to f99, so this name sits in the last record and the check for taken
  // names has to reach that far. The table is also full here, and a full table returns 0 as well;
  // the last test in the file tells the two apart through the reporter.
  EXPECT_EQ(table->declare_function("f99"), 0);
  EXPECT_EQ(table->function_count, kMaxFunctions);
}

// The three lists behave alike; each case names one of them.
struct ListCase {
  const char* label;
  // Pointers to members let one test body drive add_param, add_var or add_statement together with
  // the matching count.
  int (FunctionTable::*add)(int, const char*);
  int32_t FunctionRecord::*count;
  // A plain function reads the entry, so the test need not know the type of each list's array; the
  // captureless lambdas in the case table convert to it.
  const char* (*entry)(const FunctionRecord&, int);
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.label;
}

class AddToList : public testing::TestWithParam<ListCase> {
 protected:
  // GoogleTest builds a new fixture object for each test, so no entries carry over from one to the
  // next.
  std::unique_ptr<FunctionTable> table = fresh_table();
  // unique_ptr has no ->* operator, hence get(); the parentheses are needed because a call binds
  // tighter than ->*.
  int add(int function, const char* text) { return (table.get()->*GetParam().add)(function, text); }
  int32_t count(int function) const { return table->records[function].*GetParam().count; }
  // Returned as std::string so that EXPECT_EQ compares the text and not the addresses.
  std::string entry(int function, int k) const {
    return GetParam().entry(table->records[function], k);
  }
};

// Function names must be unique, but list entries need not be: the second "x" is stored as a third
// entry. Adding to function 1 while function 0 stays empty also shows that the index is honoured.
TEST_P(AddToList, AppendsInOrderAndKeepsDuplicates) {
  declare(*table, "f", {});
  declare(*table, "g", {});
  EXPECT_EQ(add(1, "x"), 1);
  EXPECT_EQ(add(1, "y"), 1);
  EXPECT_EQ(add(1, "x"), 1);
  EXPECT_EQ(count(1), 3);
  EXPECT_EQ(entry(1, 0), "x");
  EXPECT_EQ(entry(1, 1), "y");
  EXPECT_EQ(entry(1, 2), "x");
  EXPECT_EQ(count(0), 0);
}

TEST_P(AddToList, TheHundredAndFirstEntryIsRefusedAndChangesNothing) {
  declare(*table, "f", {});
  for (int k = 0; k < 100; ++k) ASSERT_EQ(add(0, ("e" + std::to_string(k)).c_str()), 1);
  // The text is short, so only the count of entries, already 100, can be the reason for the
  // refusal.
  EXPECT_EQ(add(0, "late"), 0);
  // A full list refuses before it measures, so an oversized text is no limit here.
  EXPECT_EQ(add(0, std::string(2000, 'x').c_str()), 0);
  EXPECT_EQ(count(0), 100);
  // Reads back every entry, e0 to e99, since a write past the end or over an old entry would not
  // show in the count.
  for (int k = 0; k < 100; ++k) EXPECT_EQ(entry(0, k), "e" + std::to_string(k));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AddToList,
    testing::Values(
        ListCase{"Parameters", &FunctionTable::add_param, &FunctionRecord::param_count,
                 [](const FunctionRecord& r, int k) -> const char* { return r.params[k]; }},
        ListCase{"Variables", &FunctionTable::add_var, &FunctionRecord::var_count,
                 [](const FunctionRecord& r, int k) -> const char* { return r.vars[k]; }},
        ListCase{"Statements", &FunctionTable::add_statement, &FunctionRecord::stmt_count,
                 [](const FunctionRecord& r, int k) -> const char* { return r.stmts[k]; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AddToList, ReachesOnlyTheGivenRecord) {
  auto table = fresh_table();
  declare(*table, "f", {});
  declare(*table, "g", {});
  EXPECT_EQ(table->add_var(0, "x"), 1);
  EXPECT_EQ(table->lookup_name(0, "x"), NameKind::variable);
  EXPECT_EQ(table->lookup_name(1, "x"), NameKind::none);
}

TEST(SetOutputText, ReplacesTheText) {
  auto table = fresh_table();
  declare(*table, "f", {});
  table->set_output_text(0, "0/*output not defined, use 0*/");
  // The new text is much shorter than the old one, so an exact match shows that nothing of the old
  // text remains behind it.
  table->set_output_text(0, "r");
  EXPECT_STREQ(table->records[0].output_text, "r");
}

// Each case runs one copy into a fresh table: `size` bytes either fit the
// field or end the run with the named limit.
// Each copy tells whether the text landed whole where it belongs.
struct LimitCase {
  const char* label;
  bool (*copy)(Translation&, const char* text);
  // Length in bytes without the terminating NUL.
  int size;
  const char* message;  // empty when the text fits
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.label;
}

class TranslationLimit : public testing::TestWithParam<LimitCase> {};

// One past the limit, the translation stops with the limit's message and
// nothing of the text is stored.
TEST_P(TranslationLimit, FitsAtTheLimitAndStopsOnePast) {
  const LimitCase& c = GetParam();
  // A whole Translation is needed here: its table reports an exceeded limit to the reporter, where
  // the test can read it.
  auto t = Translation::create();
  const std::string text(c.size, 'n');
  const bool landed = c.copy(*t, text.c_str());
  if (*c.message == '\0') {
    EXPECT_TRUE(landed);
    EXPECT_FALSE(t->reporter.stopped);
  } else {
    EXPECT_FALSE(landed);
    EXPECT_TRUE(t->reporter.stopped);
    // failure() puts a common prefix before the limit's own message, so the cases list only the
    // part that differs.
    EXPECT_EQ(t->reporter.failure(), std::string("translation limit exceeded: ") + c.message);
  }
}

// Comparing lengths is enough here, because the test's text is one letter repeated.
bool copy_function_name(Translation& t, const char* text) {
  return t.functions.declare_function(text) == 1 &&
         std::strlen(t.functions.records[0].name) == std::strlen(text);
}
bool copy_parameter(Translation& t, const char* text) {
  // Record 0 must exist before anything is added to it; the short name "f" cannot itself reach a
  // limit.
  t.functions.declare_function("f");
  return t.functions.add_param(0, text) == 1 &&
         std::strcmp(t.functions.records[0].params[0], text) == 0;
}
bool copy_variable(Translation& t, const char* text) {
  t.functions.declare_function("f");
  return t.functions.add_var(0, text) == 1 &&
         std::strcmp(t.functions.records[0].vars[0], text) == 0;
}
bool copy_statement(Translation& t, const char* text) {
  t.functions.declare_function("f");
  return t.functions.add_statement(0, text) == 1 &&
         std::strcmp(t.functions.records[0].stmts[0], text) == 0;
}
// No result is used from set_output_text, so success is judged by the stored text alone: after a
// refusal the field differs from the text and this gives false.
bool copy_output(Translation& t, const char* text) {
  t.functions.declare_function("f");
  t.functions.set_output_text(0, text);
  return std::strcmp(t.functions.records[0].output_text, text) == 0;
}
// The main function's name is kept in the Translation itself and not in a function record, so
// nothing has to be declared first.
bool copy_main_name(Translation& t, const char* text) {
  t.set_main_name(text);
  return std::strcmp(t.main_name, text) == 0;
}

// The cases come in pairs on either side of a limit: 99 bytes of function name fit and 100 stop
// the translation, and likewise 103 and 104 for parameters and variables, 999 and 1000 for
// statements.
INSTANTIATE_TEST_SUITE_P(
    Fields, TranslationLimit,
    testing::Values(
        LimitCase{"FunctionName99", copy_function_name, 99, ""},
        LimitCase{"FunctionName100", copy_function_name, 100, "function name longer than 99 bytes"},
        LimitCase{"Parameter103", copy_parameter, 103, ""},
        LimitCase{"Parameter104", copy_parameter, 104, "parameter name longer than 103 bytes"},
        LimitCase{"Variable103", copy_variable, 103, ""},
        LimitCase{"Variable104", copy_variable, 104, "variable name longer than 103 bytes"},
        LimitCase{"Statement999", copy_statement, 999, ""},
        LimitCase{"Statement1000", copy_statement, 1000, "statement text longer than 999 bytes"},
        LimitCase{"Output99", copy_output, 99, ""},
        LimitCase{"Output100", copy_output, 100, "output name longer than 99 bytes"},
        LimitCase{"MainName99", copy_main_name, 99, ""},
        LimitCase{"MainName100", copy_main_name, 100, "main function name longer than 99 bytes"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TranslationLimit, AHundredAndFirstFunctionStopsTheTranslation) {
  auto t = Translation::create();
  for (int i = 0; i < kMaxFunctions; ++i)
    t->functions.declare_function(("f" + std::to_string(i)).c_str());
  // Filling the last record is still within the limit; only the next declaration stops the
  // translation.
  EXPECT_FALSE(t->reporter.stopped);
  // No function is called g, so this 0 comes from the full table and not from a taken name.
  EXPECT_EQ(t->functions.declare_function("g"), 0);
  EXPECT_EQ(t->functions.function_count, kMaxFunctions);
  EXPECT_TRUE(t->reporter.stopped);
  EXPECT_EQ(t->reporter.failure(), "translation limit exceeded: more than 100 functions");
}

}  // namespace
