// The skips, one loop per width. Each loop turns a block into two masks of
// one bit per byte, first byte lowest: the bytes outside the run and the
// newlines. The first outside byte ends the run; the newlines before it are
// counted with a popcount, and the last one is found from the highest bit, so
// the count costs a compare and a few scalar operations per block and never a
// second reading. Fewer bytes than a block at the end of the data are tested
// one at a time, as the automaton classes them, since nothing at or past the
// end may be read (the two NULs there are the storage's last bytes).
//
// The AVX2 loop is compiled for AVX2 alone and only called where the
// processor reports it; the 16-byte loop is written in the compiler's vector
// extension, which every target of GCC and Clang lowers to what it has; the
// portable loop needs nothing but 64-bit integers.
#include "scanner/block_skip.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VOSTREL_AVX2_SKIPS 1
// glibc's header is written in C, with _Bool, which only GCC takes in C++.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define VOSTREL_GLIBC_CPU_FEATURES 1
#endif
#endif

namespace block_skip {
namespace {

using Byte = unsigned char;

// The run goes on through the whole block unless `outside` has a bit; then it
// ends at the lowest one, which `stop` is set to. Newlines are counted up to
// where the run ends, in a local: a count kept in the caller's record could
// be one of the bytes being read, for all the compiler knows, and would be
// stored and loaded again at every block.
template <bool kCount>
inline bool ends_in_block(uint32_t outside, uint32_t newlines, const Byte* block, int64_t& count,
                          const Byte*& stop) {
  if (outside != 0) {
    int end = std::countr_zero(outside);
    stop = block + end;
    if (kCount) count += std::popcount(newlines & ((uint32_t{1} << end) - 1));
    return true;
  }
  if (kCount) count += std::popcount(newlines);
  return false;
}

template <bool kCount>
const Byte* skip_bytes(uint64_t classes, const Byte* p, const Byte* end, int64_t& count) {
  for (; p < end && in_run(classes, *p); ++p)
    if (kCount) count += *p == '\n';
  return p;
}

// Eight bytes as the lanes of a 64-bit word, assembled byte by byte so that
// lane i holds byte i whatever the byte order (compilers make it one load).
// Every loop byte is below 128, so a lane's sums stay inside it and its top
// bit carries each test.
constexpr uint64_t kLanes = 0x0101010101010101u;
constexpr uint64_t kTops = kLanes * 0x80;
constexpr uint64_t kBelowTops = kLanes * 0x7f;

uint64_t load_word(const Byte* p) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word |= uint64_t{p[i]} << (8 * i);
  return word;
}

// The top bit of each lane whose byte lies in [low, low + span].
uint64_t lanes_within(uint64_t word, unsigned low, unsigned span) {
  uint64_t seven = word & kBelowTops;
  uint64_t at_least_low = seven + kLanes * (128 - low);
  uint64_t above_high = seven + kLanes * (127 - (low + span));
  return at_least_low & ~above_high & ~word & kTops;
}

// One bit per lane, lane i at bit i.
uint32_t lane_bits(uint64_t tops) {
  return static_cast<uint32_t>(((tops >> 7) * 0x0102040810204080u) >> 56);
}

template <int N, bool kCount>
const Byte* skip_words(const LoopRanges& r, uint64_t classes, const Byte* p, const Byte* end,
                       int64_t& newlines) {
  int64_t count = 0;
  const Byte* stop = nullptr;
  for (; end - p >= 8; p += 8) {
    uint64_t word = load_word(p);
    uint64_t inside = 0;
    for (int i = 0; i < N; ++i) inside |= lanes_within(word, r.low[i], r.span[i]);
    uint32_t lines = kCount ? lane_bits(lanes_within(word, '\n', 0)) : 0;
    if (ends_in_block<kCount>(lane_bits(~inside & kTops), lines, p, count, stop))
      return newlines += count, stop;
  }
  newlines += count;
  return skip_bytes<kCount>(classes, p, end, newlines);
}

using Vector16 = Byte __attribute__((vector_size(16)));
using Lanes16 = signed char __attribute__((vector_size(16)));

// One bit per lane of a comparison's result (lanes of 0 or -1).
uint32_t lane_bits(Lanes16 lanes) {
#ifdef __SSE2__
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
  const auto* bytes = reinterpret_cast<const Byte*>(&lanes);
  return lane_bits(load_word(bytes) & kTops) | lane_bits(load_word(bytes + 8) & kTops) << 8;
#endif
}

template <int N, bool kCount>
const Byte* skip_vectors16(const LoopRanges& r, uint64_t classes, const Byte* p, const Byte* end,
                           int64_t& newlines) {
  int64_t count = 0;
  const Byte* stop = nullptr;
  for (; end - p >= 16; p += 16) {
    Vector16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    Lanes16 inside = (bytes - r.low[0]) <= r.span[0];
    for (int i = 1; i < N; ++i) inside |= (bytes - r.low[i]) <= r.span[i];
    uint32_t lines = kCount ? lane_bits(bytes == '\n') : 0;
    if (ends_in_block<kCount>(~lane_bits(inside) & 0xffff, lines, p, count, stop))
      return newlines += count, stop;
  }
  newlines += count;
  return skip_bytes<kCount>(classes, p, end, newlines);
}

#ifdef VOSTREL_AVX2_SKIPS
// The bytes of a block outside the set, one bit each. Where each low nibble
// has at most one member, looking the low nibble up gives the one byte it
// could be, and a compare tells; otherwise a byte is in the set when the
// entries of its low and its high nibble share a bit.
template <bool kOnePerLowNibble>
[[gnu::target("avx2")]] inline uint32_t outside_bits(__m256i bytes, __m256i first, __m256i second) {
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  __m256i inside;
  if constexpr (kOnePerLowNibble) {
    inside = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(first, bytes), bytes);
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(inside));
  }
  __m256i low = _mm256_shuffle_epi8(first, _mm256_and_si256(bytes, nibble));
  __m256i high = _mm256_shuffle_epi8(second, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
  inside = _mm256_and_si256(low, high);
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(inside, _mm256_setzero_si256())));
}

[[gnu::target("avx2")]] inline __m256i table(const uint8_t (&row)[16]) {
  __m128i bytes;
  std::memcpy(&bytes, row, sizeof bytes);
  return _mm256_broadcastsi128_si256(bytes);
}

template <bool kOnePerLowNibble, bool kCount>
[[gnu::target("avx2,popcnt")]] const Byte* skip_vectors32(const NibbleSet& set, uint64_t classes,
                                                          const Byte* p, const Byte* end,
                                                          int64_t& newlines) {
  int64_t count = 0;
  const __m256i first = table(kOnePerLowNibble ? set.member : set.low);
  const __m256i second = table(set.high);
  const __m256i newline = _mm256_set1_epi8('\n');
  const Byte* stop = nullptr;
  for (; end - p >= 32; p += 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    uint32_t lines =
        kCount ? static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, newline))) : 0;
    uint32_t outside = outside_bits<kOnePerLowNibble>(bytes, first, second);
    if (ends_in_block<kCount>(outside, lines, p, count, stop)) return newlines += count, stop;
  }
  newlines += count;
  return skip_bytes<kCount>(classes, p, end, newlines);
}
#endif

template <bool kCount>
const Byte* skip(BlockWidth width, int state, const Byte* p, const Byte* end, int64_t& newlines) {
  const LoopRanges& r = kLoopRanges[state];
  uint64_t classes = kAutomaton.loop_classes[state];
  switch (width) {
    case BlockWidth::bytes32:
#ifdef VOSTREL_AVX2_SKIPS
      if (kNibbleSets[state].one_per_low_nibble)
        return skip_vectors32<true, kCount>(kNibbleSets[state], classes, p, end, newlines);
      return skip_vectors32<false, kCount>(kNibbleSets[state], classes, p, end, newlines);
#else
      [[fallthrough]];
#endif
    case BlockWidth::bytes16:
      switch (r.count) {
        case 1:
          return skip_vectors16<1, kCount>(r, classes, p, end, newlines);
        case 2:
          return skip_vectors16<2, kCount>(r, classes, p, end, newlines);
        case 3:
          return skip_vectors16<3, kCount>(r, classes, p, end, newlines);
        case 4:
          return skip_vectors16<4, kCount>(r, classes, p, end, newlines);
      }
      break;
    case BlockWidth::portable:
      switch (r.count) {
        case 1:
          return skip_words<1, kCount>(r, classes, p, end, newlines);
        case 2:
          return skip_words<2, kCount>(r, classes, p, end, newlines);
        case 3:
          return skip_words<3, kCount>(r, classes, p, end, newlines);
        case 4:
          return skip_words<4, kCount>(r, classes, p, end, newlines);
      }
      break;
  }
  return skip_bytes<kCount>(classes, p, end, newlines);
}

}  // namespace

const unsigned char* skip_run(BlockWidth width, int state, const unsigned char* p,
                              const unsigned char* end) {
  int64_t unused = 0;
  return skip<false>(width, state, p, end, unused);
}

// The last newline is looked for after the pass, back from where the run
// ends: in ordinary text it is a few bytes away, and at worst the search
// reads the run once more, where tracking it in the pass would cost every
// block a few more operations.
const unsigned char* skip_whitespace(BlockWidth width, const unsigned char* p,
                                     const unsigned char* end, SkippedNewlines& newlines) {
  int64_t count = 0;
  const unsigned char* stop = skip<true>(width, kWhitespaceRun.state, p, end, count);
  if (count > 0) {
    newlines.count += count;
    newlines.last =
        static_cast<const unsigned char*>(memrchr(p, '\n', static_cast<size_t>(stop - p)));
  }
  return stop;
}

}  // namespace block_skip

bool block_width_available(BlockWidth width) noexcept {
  if (width != BlockWidth::bytes32) return true;
#if defined(VOSTREL_GLIBC_CPU_FEATURES)
  // What the C library found at start-up: asking the processor again costs
  // a trap to the hypervisor on a virtual machine.
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);
#elif defined(VOSTREL_AVX2_SKIPS)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

BlockWidth fastest_block_width() noexcept {
  return block_width_available(BlockWidth::bytes32) ? BlockWidth::bytes32 : BlockWidth::bytes16;
}

const char* block_width_name(BlockWidth width) {
  switch (width) {
    case BlockWidth::portable:
      return "portable";
    case BlockWidth::bytes16:
      return "bytes16";
    case BlockWidth::bytes32:
      return "bytes32";
  }
  return "?";
}
