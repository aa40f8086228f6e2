// Storage for an input buffer grown past a megabyte, for a match of that
// size: one range of address space reserved for the largest buffer, aligned
// to 2 MB, of which a growth makes more writable in place.
//
// A buffer that realloc grows is moved to wherever the system puts the new
// size; its huge pages, once moved off their alignment, are broken up, and
// the blocks at each end of the added part come as small pages. Growing in
// place keeps every 2 MB block of the storage one huge page, and moves
// nothing. Where the system has no huge pages, or refuses the reservation,
// realloc grows the buffer as before.
#pragma once

#include <cstddef>

struct StorageMapping {
  char* base = nullptr;  // null when nothing is reserved
  size_t reserved = 0;
  size_t writable = 0;  // the first bytes of the range that may be used
};

// Reserves `most` bytes of address space and makes the first `size`
// writable; false, with nothing reserved, when the system does not give it.
bool map_storage(StorageMapping& mapping, size_t size, size_t most);

// Makes the first `size` bytes writable; false when they do not fit in the
// reservation or the system refuses the memory.
bool extend_storage(StorageMapping& mapping, size_t size);

void unmap_storage(StorageMapping& mapping);
