// Pooled text records: every rule that builds C text takes one fresh record.
// Records are handed out in order from the second one and never reused.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

inline constexpr int kTextRecords = 1000;
inline constexpr int kTextSize = 1000;  // 999 bytes and a NUL
inline constexpr int kNumberTextSize = 100;

struct TextRecord {
  int32_t count;  // number of call arguments; meaningful for argument lists
  char text[kTextSize];
};

struct TextPool {
  TextRecord records[kTextRecords];
  int32_t last_taken;

  // The next record in pool order, or nullptr once the last one is taken.
  TextRecord* take();
  // Back to the state at program start: no record taken.
  void reset() { last_taken = 0; }
};

// 1000 records of 1000 bytes; at most 999 are handed out in one run.
extern TextPool text_pool;
// Scratch for the decimal text of a number; overwritten by each conversion.
extern char number_text[kNumberTextSize];

// The next record of the program's pool. A run that needs a 1000th record
// ends on the fatal path.
TextRecord* new_text_record();

// Joins the parts into the record's text. Returns 0 and leaves the record as
// it was when they need more than 999 bytes; 1 after writing them.
int set_text(TextRecord* record, std::initializer_list<std::string_view> parts);

// Writes the decimal text of value into number_text and returns it.
const char* decimal_text(int32_t value);
