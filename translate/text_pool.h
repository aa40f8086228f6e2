// Pooled text records: every rule that builds C text takes one fresh record.
// Records are handed out in order from the second one and never reused; the
// first is the scratch record that a text goes to once the pool is spent.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "diagnostics/report.h"

inline constexpr int kTextRecords = 1000;
inline constexpr int kTextSize = 1000;  // 999 bytes and a NUL
inline constexpr int kNumberTextSize = 100;

struct TextRecord {
  int32_t count;  // number of call arguments; meaningful for argument lists
  char text[kTextSize];
};

// 1000 records of 1000 bytes; at most 999 are handed out in one translation.
struct TextPool {
  TextRecord records[kTextRecords];
  int32_t last_taken = 0;
  // Scratch for the decimal text of a number; overwritten by each conversion.
  char number_text[kNumberTextSize];

  // The next record in pool order, or nullptr once the last one is taken.
  TextRecord* take();
  // The next record; once the pool is spent, the translation limit is
  // reported (which stops the translation) and the scratch record returned.
  TextRecord* take_or_stop(vostrel::Reporter& reporter);
  // Writes the decimal text of value into number_text and returns it.
  const char* decimal_text(int32_t value);
};

// Joins the parts into the record's text. Returns 0 and leaves the record as
// it was when they need more than 999 bytes; 1 after writing them.
int set_text(TextRecord* record, std::initializer_list<std::string_view> parts);
