// The texts of the identifiers read since the table was last emptied, each
// stored once, so equal identifiers share one pointer and outlive refills.
//
// Slot 0 always holds the empty text, so the search, which runs from slot 0
// upward, never stops there for an identifier and the first identifier after
// a clear lands in slot 1. Each filled slot also keeps a small key of its text
// (length, first and last byte; 0 for the empty text) so the search compares
// whole texts only where the keys agree.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kIdentifierSlots = 100;
inline constexpr int kIdentifierSlotSize = 108;  // 107 bytes and a NUL
inline constexpr int kMaxIdentifierLength = kIdentifierSlotSize - 1;

struct IdentifierTable {
  // Empty, as after clear; the slots are not zeroed first.
  IdentifierTable() { clear(); }

  char slots[kIdentifierSlots][kIdentifierSlotSize];
  int32_t last_used;
  uint32_t keys[kIdentifierSlots];

  // The slot that holds the text, filling the next free one if none does.
  // Null, with nothing written, when the text is longer than 107 bytes or all
  // 99 slots are taken: the caller decides how to report it.
  const char* install(const char* text);
  // The same for a text whose length is known.
  const char* install(const char* text, size_t length);
  // Empties every slot, slot 0 included; returns 1.
  int clear();
};
