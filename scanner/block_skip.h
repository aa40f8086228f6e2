// Stepping over runs of bytes that leave the scanner's automaton where it
// is, 16 bytes at a time. Two kinds of run qualify: the whitespace between
// tokens, which is a whole dropped match by itself, and the bytes on which a
// state loops back into itself (the letters of a long identifier, the digits
// of a long number). Everything here is read off the automaton's own tables
// when the program is compiled, so a skip ends exactly where the automaton
// would leave the state, and a NUL, which ends every match, ends every run.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "scanner/token_rules.h"

namespace block_skip {

inline constexpr const Automaton& kAutomaton = kTokenAutomaton;

// A run of bytes that the scanner drops and that is a whole match by itself:
// from the start state its first byte leads to `state`, which accepts a rule
// that skips its text, loops on exactly `classes` and on any other byte but
// NUL goes dead. Such a run can be stepped over without the automaton.
struct DroppedRun {
  int state = kDeadState;
  uint64_t classes = 0;
};

inline constexpr bool skips_its_text(int state) {
  int rule = kAutomaton.accept[state];
  return rule >= 1 && rule <= kTokenRuleCount && kTokenRules[rule - 1].action == RuleAction::skip;
}

inline constexpr bool ends_at_any_other_byte(int state, uint64_t classes) {
  for (int c = 0; c < kAutomaton.class_count; ++c)
    if (c != kNulClass && !((classes >> c) & 1) && kAutomaton.move(state, c) != kDeadState)
      return false;
  return true;
}

inline constexpr DroppedRun find_dropped_run() {
  for (int state = kStartState + 1; state < kAutomaton.state_count; ++state) {
    if (!skips_its_text(state)) continue;
    uint64_t entering = 0;
    for (int c = 0; c < kAutomaton.class_count; ++c)
      if (kAutomaton.move(kStartState, c) == state) entering |= uint64_t{1} << c;
    if (entering != 0 && entering == kAutomaton.loop_classes[state] &&
        ends_at_any_other_byte(state, entering))
      return {state, entering};
  }
  return {};
}

inline constexpr DroppedRun kWhitespaceRun = find_dropped_run();
static_assert(kWhitespaceRun.classes == (uint64_t{1} << kAutomaton.byte_class[uint8_t{' '}] |
                                         uint64_t{1} << kAutomaton.byte_class[uint8_t{'\n'}]));

inline bool in_run(uint64_t classes, unsigned char byte) {
  return (classes >> kAutomaton.byte_class[byte]) & 1;
}

// The bytes a state loops on, as up to four ranges [low, low + span], so that
// a run of them can be tested 16 bytes at a time (none when there are more).
// They are read off the automaton's own tables, so a skip ends exactly where
// the automaton would leave the state.
struct LoopRanges {
  int count = 0;
  uint8_t low[4] = {};
  uint8_t span[4] = {};
};

inline constexpr LoopRanges loop_ranges(int state) {
  LoopRanges ranges;
  uint64_t loops = kAutomaton.loop_classes[state];
  for (int b = 0; b < 256;) {
    if (!((loops >> kAutomaton.byte_class[b]) & 1)) {
      ++b;
      continue;
    }
    int low = b;
    while (b < 256 && ((loops >> kAutomaton.byte_class[b]) & 1)) ++b;
    if (ranges.count == 4) return {};
    ranges.low[ranges.count] = static_cast<uint8_t>(low);
    ranges.span[ranges.count] = static_cast<uint8_t>(b - 1 - low);
    ++ranges.count;
  }
  return ranges;
}

inline constexpr auto kLoopRanges = [] {
  std::array<LoopRanges, kMaxStates> all{};
  for (int s = 0; s < kAutomaton.state_count; ++s) all[s] = loop_ranges(s);
  return all;
}();
// A NUL ends every run, as it ends every match: the end of the data is found
// by the automaton, never by a skip.
static_assert([] {
  for (const LoopRanges& r : kLoopRanges)
    if (r.count > 0 && r.low[0] == 0) return false;
  return true;
}());

using Block = unsigned char __attribute__((vector_size(16)));

// Steps over whole 16-byte blocks of the ranges, reading nothing at or past
// `end`; returns the first byte outside the ranges, or where fewer than 16
// bytes remain, which the caller's byte loop finishes.
template <int N>
const unsigned char* skip_blocks(const LoopRanges& r, const unsigned char* p,
                                 const unsigned char* end) {
  static_assert(std::endian::native == std::endian::little);
  while (end - p >= 16) {
    Block bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    auto inside = (bytes - r.low[0]) <= r.span[0];
    for (int i = 1; i < N; ++i) inside |= (bytes - r.low[i]) <= r.span[i];
    uint64_t half[2];
    std::memcpy(half, &inside, sizeof half);
    if ((half[0] & half[1]) != ~uint64_t{0})
      return p + (~half[0] ? std::countr_zero(~half[0]) : 64 + std::countr_zero(~half[1])) / 8;
    p += 16;
  }
  return p;
}

inline const unsigned char* skip_run(int state, const unsigned char* p, const unsigned char* end) {
  const LoopRanges& r = kLoopRanges[state];
  switch (r.count) {
    case 1:
      return skip_blocks<1>(r, p, end);
    case 2:
      return skip_blocks<2>(r, p, end);
    case 3:
      return skip_blocks<3>(r, p, end);
    case 4:
      return skip_blocks<4>(r, p, end);
    default:
      return p;
  }
}

}  // namespace block_skip
