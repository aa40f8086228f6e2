// The notes that say how to fix what the actions repaired: a name in scope
// that an undeclared name resembles, the function a call may have meant,
// how many parameters a function takes and where it is defined, and, once
// a function is defined, the calls made before its definition.
//
// Everything here is kept only while the located reports listen; the
// comments never carry these notes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/position.h"
#include "translate/function_table.h"

class Hints {
 public:
  // Where the function of record `index` is defined (its name).
  void defined(int index, const SourceSpan& where);

  // "did you mean 'x'?", a note of `d` with its fix-it, for a name that
  // is neither a parameter nor a variable of `function`, when one of those
  // resembles it.
  void similar_name(const FunctionTable& table, int function, const char* name,
                    const SourceSpan& where, vostrel::Diagnostic& d) const;

  // The notes of `d`, a call that matched no function: another function
  // of this name and its parameter count, or one of this parameter count
  // that the name resembles. A name no function has yet is kept, with the call's
  // line, for `calls_before`.
  void unmatched_call(const FunctionTable& table, const char* name, int arguments,
                      const SourceSpan& where, const std::string* line, vostrel::Diagnostic& d);

  struct EarlyCall {
    std::string name;
    SourceSpan where;
    std::string line;
    bool line_kept;
  };
  // For a function just defined as `name`: the calls of it made before, in
  // the order of the calls; they are forgotten.
  std::vector<EarlyCall> take_calls_of(const char* name);
  // The note such a call gets, the function being defined at `where`.
  static std::string defined_after(std::string_view name, const SourceSpan& where);

 private:
  std::vector<SourceSpan> places_;
  std::vector<EarlyCall> early_calls_;

  std::string place_of(int index) const;
};

// "LINE:COLUMN" of a span.
std::string line_and_column(const SourceSpan& where);
