// The translator's whole record of the source program's functions. The rule
// actions fill it while the parse runs; the C writer reads it afterwards.
// Lists are stored in the order they are added, which for the grammar's
// right-recursive lists is reverse source order; readers walk them backwards.
// A text that does not fit its field is a translation limit: the operations
// end the run through fatal_error rather than cut the text or overrun the
// field. A refusal (full list, taken name) is an ordinary result of 0.
#pragma once

#include <cstdint>

inline constexpr int kMaxFunctions = 100;
inline constexpr int kMaxParams = 100;
inline constexpr int kMaxVars = 100;
inline constexpr int kMaxStatements = 100;
inline constexpr int kFunctionNameSize = 100;  // 99 bytes and a NUL
inline constexpr int kNameSize = 104;          // 103 bytes and a NUL
inline constexpr int kStatementSize = 1000;    // 999 bytes and a NUL
inline constexpr int kOutputTextSize = 100;    // 99 bytes and a NUL
inline constexpr int kMainNameSize = 100;      // 99 bytes and a NUL

struct FunctionRecord {
  char name[kFunctionNameSize];
  int32_t param_count;
  char params[kMaxParams][kNameSize];
  int32_t var_count;
  char vars[kMaxVars][kNameSize];
  int32_t stmt_count;
  char stmts[kMaxStatements][kStatementSize];
  char output_text[kOutputTextSize];
};

struct FunctionTable {
  FunctionRecord records[kMaxFunctions];
  int32_t function_count;
  int32_t current_function;

  // 1 parameter, 2 variable, 0 neither; parameters are searched first.
  int lookup_name(int function, const char* name) const;
  // Index of the first record with this name and parameter count, or -1.
  int find_function(const char* name, int arg_count) const;
  // 0 if the name is taken; otherwise fills the next record with the name
  // and empty lists and returns 1. A 101st distinct name ends the run. The
  // caller decides whether the new record becomes current.
  int declare_function(const char* name);
  // Makes the record declared last the one the actions fill.
  void make_last_current();
  // Empties a record's parameter list, as an empty parameter part does.
  void clear_params(int function);
  // 0 when the list is full (nothing changes), 1 after appending.
  int add_param(int function, const char* name);
  int add_var(int function, const char* name);
  int add_statement(int function, const char* text);
  // Replaces the output text of a record.
  void set_output_text(int function, const char* text);

  // True when a record in use has this name.
  bool is_declared(const char* name) const;

  // Back to the state at program start: no records in use, record 0 current.
  void reset();
};

// 100 records (about 12 MB of zeroed static storage); filled during the parse,
// read by the writer, never reset.
extern FunctionTable function_table;
// The name the header gives the main function; "undefined" until set_main.
extern char main_name[kMainNameSize];
// Index of the record named main_name; -1 until the writer finds it.
extern int32_t main_index;

// The operations on the program's one table.
int lookup_name(int function, const char* name);
int find_function(const char* name, int arg_count);
int declare_function(const char* name);
int add_param(int function, const char* name);
int add_var(int function, const char* name);
int add_statement(int function, const char* text);
void set_output_text(int function, const char* text);
// Copies the main function's name into main_name.
void set_main_name(const char* name);
