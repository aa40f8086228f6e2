// The texts of the identifiers read since the table was last emptied, each
// stored once, so equal identifiers share one pointer and outlive refills.
#pragma once

#include <cstdint>

inline constexpr int kIdentifierSlots = 100;
inline constexpr int kIdentifierSlotSize = 108;  // 107 bytes and a NUL

struct IdentifierTable {
  char slots[kIdentifierSlots][kIdentifierSlotSize];
  int32_t last_used;

  const char* install(const char* text);
  int clear();
};

// 100 slots of 108 bytes; slot 0 stays empty; emptied at function boundaries.
extern IdentifierTable identifier_table;

const char* install_identifier(const char* text);
int clear_identifiers();
