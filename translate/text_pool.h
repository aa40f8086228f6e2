// Pooled text records: every rule that builds C text takes one fresh record.
// Records are handed out in order from the second one and never reused.
#pragma once

#include <cstdint>

inline constexpr int kTextRecords = 1000;
inline constexpr int kTextSize = 1000;  // 999 bytes and a NUL

struct TextRecord {
  int32_t count;  // number of call arguments; meaningful for argument lists
  char text[kTextSize];
};

struct TextPool {
  TextRecord records[kTextRecords];
  int32_t last_taken;

  TextRecord* take();
};

// 1000 records of 1000 bytes; at most 999 are handed out in one run.
extern TextPool text_pool;

TextRecord* new_text_record();
