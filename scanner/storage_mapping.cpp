#include "scanner/storage_mapping.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// A system with huge pages, and the address space to reserve 2 GB in.
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__) && UINTPTR_MAX > 0xffffffffu
constexpr bool kReserves = true;
#else
constexpr bool kReserves = false;
#endif

constexpr size_t kHugePage = size_t{2} << 20;

size_t round_up(size_t n, size_t to) {
  return (n + to - 1) / to * to;
}

}  // namespace

// More than asked is reserved, and the parts before and after the first
// aligned block of the right size are given back.
bool map_storage(StorageMapping& mapping, size_t size, size_t most) {
  if (!kReserves) return false;
  const size_t reserved = round_up(most, kHugePage);
  void* area = mmap(nullptr, reserved + kHugePage, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return false;
  const auto start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = round_up(start, kHugePage);
  const uintptr_t end = aligned + reserved, area_end = start + reserved + kHugePage;
  if (aligned > start) munmap(area, aligned - start);
  if (area_end > end) munmap(reinterpret_cast<void*>(end), area_end - end);
  mapping = {reinterpret_cast<char*>(aligned), reserved, 0};
#ifdef MADV_HUGEPAGE
  madvise(mapping.base, reserved, MADV_HUGEPAGE);  // advice: none taken, small pages
#endif
  if (extend_storage(mapping, size)) return true;
  unmap_storage(mapping);
  return false;
}

// Whole 2 MB blocks are made writable, so that each can be one huge page;
// the part past `size` costs nothing while it is not touched.
bool extend_storage(StorageMapping& mapping, size_t size) {
  if (size > mapping.reserved) return false;
  const size_t writable = round_up(size, kHugePage);  // the reservation is whole blocks
  if (writable <= mapping.writable) return true;
  if (mprotect(mapping.base + mapping.writable, writable - mapping.writable,
               PROT_READ | PROT_WRITE) != 0)
    return false;
  mapping.writable = writable;
  return true;
}

void unmap_storage(StorageMapping& mapping) {
  if (mapping.base != nullptr) munmap(mapping.base, mapping.reserved);
  mapping = {};
}
