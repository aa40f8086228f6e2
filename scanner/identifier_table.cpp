#include "scanner/identifier_table.h"

#include <cstring>

// The capacities the design gives, which the limit messages (scanner.cpp)
// and the README spell out: 100 slots of 108 bytes, slot 0 the empty text, so
// 99 identifiers of at most 107 bytes.
static_assert(kIdentifierSlots == 100 && kIdentifierSlotSize == 108);
static_assert(kMaxIdentifierLength == 107);

namespace {

uint32_t key_of(const char* text, size_t length) {
  if (length == 0) return 0;
  auto first = static_cast<unsigned char>(text[0]);
  auto last = static_cast<unsigned char>(text[length - 1]);
  return static_cast<uint32_t>(length) << 16 | uint32_t{first} << 8 | last;
}

}  // namespace

const char* IdentifierTable::install(const char* text) {
  return install(text, strnlen(text, kIdentifierSlotSize));
}

const char* IdentifierTable::install(const char* text, size_t length) {
  if (length > static_cast<size_t>(kMaxIdentifierLength)) return nullptr;
  uint32_t key = key_of(text, length);
  for (int i = 0; i <= last_used; ++i)
    if (keys[i] == key && std::memcmp(slots[i], text, length + 1) == 0) return slots[i];
  if (last_used + 1 >= kIdentifierSlots) return nullptr;
  ++last_used;
  std::memcpy(slots[last_used], text, length + 1);
  keys[last_used] = key;
  return slots[last_used];
}

int IdentifierTable::clear() {
  for (int i = 0; i < kIdentifierSlots; ++i) {
    slots[i][0] = '\0';
    keys[i] = 0;
  }
  last_used = 0;
  return 1;
}
