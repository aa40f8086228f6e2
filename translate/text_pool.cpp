// The pool hands out records strictly in order and never takes one back, so
// a record's text stays valid for the whole run and no storage is searched.
// Texts are joined by measuring every part first and copying only when the
// whole fits: a C text is either complete or not written at all.
#include "translate/text_pool.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/report.h"

// The capacities the design gives, which the limit messages and the README
// spell out: 1000 records of 1000 bytes, record 0 the scratch, so 999 texts
// of at most 999 bytes.
static_assert(kTextRecords == 1000 && kTextSize == 1000);

TextRecord* TextPool::take() {
  if (last_taken >= kTextRecords - 1) return nullptr;
  return &records[++last_taken];
}

TextRecord* TextPool::take_or_stop(vostrel::Reporter& reporter) {
  TextRecord* record = take();
  if (record != nullptr) return record;
  reporter.fail(vostrel::DiagnosticKind::translation_limit,
                vostrel::limit_message("more than ", kTextRecords - 1, " text records"));
  return &records[0];
}

int set_text(TextRecord* record, std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (length >= sizeof record->text) return 0;
  char* end = record->text;
  for (std::string_view part : parts) {
    if (part.empty()) continue;  // an empty view may hold no pointer at all
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  *end = '\0';
  return 1;
}

const char* TextPool::decimal_text(int32_t value) {
  std::snprintf(number_text, sizeof number_text, "%d", static_cast<int>(value));
  return number_text;
}
