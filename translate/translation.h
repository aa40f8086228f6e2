// One translation: everything that translating one source needs, in one
// object. Nothing of a translation is process-wide, so translations run one
// after another or side by side in threads, each in its own object.
//
// The function table alone is about 12 MB: a translation lives on the heap
// (create), and its tables are not zeroed, only made empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "diagnostics/position.h"
#include "diagnostics/report.h"
#include "scanner/identifier_table.h"
#include "scanner/scanner.h"
#include "translate/actions.h"
#include "translate/function_table.h"
#include "translate/hints.h"
#include "translate/read_before_set.h"
#include "translate/text_pool.h"

struct Translation {
  Translation();
  ~Translation();
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  // A new translation on the heap; null when there is no memory for it.
  static std::unique_ptr<Translation> create();

  vostrel::Reporter reporter;
  IdentifierTable identifiers;
  Scanner scanner;
  FunctionTable functions;
  TextPool texts;
  // What the located reports need beyond the comments: the places of the
  // functions and the calls made before a definition, and the reads and
  // assignments of the function being parsed.
  Hints hints;
  ReadBeforeSet reads;
  // What the action run last made beside its text.
  ActionRecord made;

  // The name the header gives the main function; "undefined" until set.
  char main_name[kMainNameSize];
  // Index of the record named main_name; -1 until the writer finds it.
  int32_t main_index = -1;
  // Where the header names it, and its line while it was still at hand, for
  // the warning that needs the whole program.
  SourceSpan main_name_span = kStartOfSource;
  std::string main_name_line;
  bool main_name_line_kept = false;

  // Copies the main function's name; a name longer than 99 bytes is a
  // translation limit.
  void set_main_name(const char* name);
};
