// The translator's whole record of the source program's functions. The rule
// actions fill it while the parse runs; the C writer reads it afterwards.
// Lists are stored in the order they are added, which for the grammar's
// right-recursive lists is reverse source order; readers walk them backwards.
// A text that does not fit its field is a translation limit: the operations
// report it to the reporter, which stops the translation, rather than cut
// the text or overrun the field, and change nothing. A refusal (full list,
// taken name) is an ordinary result of 0.
#pragma once

#include <cstdint>

#include "diagnostics/report.h"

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

// What a name is in a function, as lookup_name finds it.
enum class NameKind : uint8_t { none, parameter, variable };

// About 12 MB: it lives on the heap, in its translation, which empties it
// with reset; the records themselves are not zeroed, each is filled when it
// is declared.
struct FunctionTable {
  FunctionRecord records[kMaxFunctions];
  int32_t function_count;
  int32_t current_function;
  vostrel::Reporter* reporter;  // told of translation limits; may be null

  // Parameters are searched first: a name that is both is a parameter.
  NameKind lookup_name(int function, const char* name) const;
  // Index of the first record with this name and parameter count, or -1.
  int find_function(const char* name, int arg_count) const;
  // 0 if the name is taken; otherwise fills the next record with the name
  // and empty lists and returns 1. A 101st distinct name is a translation
  // limit (and 0). The caller decides whether the new record becomes current.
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
  bool is_declared(const char* name) const { return index_of(name) >= 0; }
  // Index of the record in use with this name, or -1.
  int index_of(const char* name) const;

  // Back to the state of a new table: no records in use, record 0 current
  // with empty lists.
  void reset();
};

// Copies `text` into a field of `size` bytes; a text that does not fit is a
// translation limit, "`what` longer than N bytes" with N the field's
// capacity, reported to `reporter` (false).
bool copy_or_stop(char* field, int size, const char* text, const char* what,
                  vostrel::Reporter* reporter);
