// The function table: fixed records filled by copy, searched linearly from
// record 0 and entry 0 upward with exact, case-sensitive comparison.
//
// Every copy goes through copy_or_stop, which measures the text against its
// field first; a text that does not fit is a translation limit, which stops
// the translation before "output.c" is opened, so no field is ever overrun or
// cut short.
// A list that is already full refuses with 0 before anything is measured.
#include "translate/function_table.h"

#include <cstring>
#include <string>

#include "diagnostics/report.h"

bool copy_or_stop(char* field, int size, const char* text, const char* what,
                  vostrel::Reporter* reporter) {
  const size_t length = std::strlen(text);
  if (length >= static_cast<size_t>(size)) {
    if (reporter != nullptr)
      reporter->fail(
          vostrel::DiagnosticKind::translation_limit,
          vostrel::limit_message(std::string(what) + " longer than ", size - 1, " bytes"));
    return false;
  }
  std::memcpy(field, text, length + 1);
  return true;
}

namespace {

// Names are short and mostly differ early, and a full list is searched at
// each of its declarations: a loop in place costs less than a call for each.
bool same_name(const char* a, const char* b) {
  while (*a == *b && *a != '\0') ++a, ++b;
  return *a == *b;
}

template <int kEntries, int kSize>
bool holds(const char (&entries)[kEntries][kSize], int32_t count, const char* name) {
  for (int32_t k = 0; k < count; ++k)
    if (same_name(entries[k], name)) return true;
  return false;
}

// A text too long for an entry is a translation limit: nothing is added.
template <int kEntries, int kSize>
int append(char (&entries)[kEntries][kSize], int32_t& count, const char* text, const char* what,
           vostrel::Reporter* reporter) {
  if (count >= kEntries) return 0;
  if (!copy_or_stop(entries[count], kSize, text, what, reporter)) return 0;
  ++count;
  return 1;
}

}  // namespace

NameKind FunctionTable::lookup_name(int function, const char* name) const {
  const FunctionRecord& record = records[function];
  if (holds(record.params, record.param_count, name)) return NameKind::parameter;
  if (holds(record.vars, record.var_count, name)) return NameKind::variable;
  return NameKind::none;
}

int FunctionTable::find_function(const char* name, int arg_count) const {
  for (int32_t i = 0; i < function_count; ++i)
    if (std::strcmp(records[i].name, name) == 0 && records[i].param_count == arg_count) return i;
  return -1;
}

int FunctionTable::index_of(const char* name) const {
  for (int32_t i = 0; i < function_count; ++i)
    if (std::strcmp(records[i].name, name) == 0) return i;
  return -1;
}

// The name may be the scanner's identifier text: it is copied here, so the
// caller may empty the identifier table afterwards. A record is filled only
// once in a run, but after a reset it may hold an earlier run's lists.
int FunctionTable::declare_function(const char* name) {
  if (is_declared(name)) return 0;
  if (function_count >= kMaxFunctions) {
    if (reporter != nullptr)
      reporter->fail(vostrel::DiagnosticKind::translation_limit,
                     vostrel::limit_message("more than ", kMaxFunctions, " functions"));
    return 0;
  }
  FunctionRecord& record = records[function_count];
  if (!copy_or_stop(record.name, kFunctionNameSize, name, "function name", reporter)) return 0;
  record.param_count = record.var_count = record.stmt_count = 0;
  record.output_text[0] = '\0';
  ++function_count;
  return 1;
}

void FunctionTable::make_last_current() {
  current_function = function_count - 1;
}

void FunctionTable::clear_params(int function) {
  records[function].param_count = 0;
}

void FunctionTable::reset() {
  function_count = 0;
  current_function = 0;
  records[0].param_count = records[0].var_count = records[0].stmt_count = 0;
  records[0].output_text[0] = '\0';
}

int FunctionTable::add_param(int function, const char* name) {
  FunctionRecord& record = records[function];
  return append(record.params, record.param_count, name, "parameter name", reporter);
}

int FunctionTable::add_var(int function, const char* name) {
  FunctionRecord& record = records[function];
  return append(record.vars, record.var_count, name, "variable name", reporter);
}

int FunctionTable::add_statement(int function, const char* text) {
  FunctionRecord& record = records[function];
  return append(record.stmts, record.stmt_count, text, "statement text", reporter);
}

void FunctionTable::set_output_text(int function, const char* text) {
  copy_or_stop(records[function].output_text, kOutputTextSize, text, "output name", reporter);
}
