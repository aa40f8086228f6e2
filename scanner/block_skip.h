// Stepping over runs of bytes that leave the scanner's automaton where it
// is, a block of bytes at a time. Two kinds of run qualify: the whitespace
// between tokens, which is a whole dropped match by itself, and the bytes on
// which a state loops back into itself (the letters of a long identifier, the
// digits of a long number). Everything here is read off the automaton's own
// tables when the program is compiled, so a skip ends exactly where the
// automaton would leave the state, and a NUL, which ends every match, ends
// every run. The newlines of a whitespace run are counted by the same pass
// that steps over it, so the lines cost no second reading of the source.
#pragma once

#include <array>
#include <cstdint>

#include "scanner/block_width.h"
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
// a run of them can be tested a block at a time (none when there are more).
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

// The bytes a state loops on as lookups by nibbles, for testing 32 bytes at
// once with a shuffle or two. Where no two of them share a low nibble (the
// whitespace, the digits), `member` gives for each low nibble the one byte it
// could be, or 0x80, which no byte it is compared with can be. Otherwise a
// byte b below 128 is in the set when low[b & 15] & high[b >> 4] is not 0
// (high holds one bit per high nibble, none from 8 up: no state loops on
// bytes from 128 up).
struct NibbleSet {
  bool one_per_low_nibble = true;
  uint8_t member[16] = {};
  uint8_t low[16] = {};
  uint8_t high[16] = {};
};

inline constexpr auto kNibbleSets = [] {
  std::array<NibbleSet, kMaxStates> all{};
  for (int s = 0; s < kAutomaton.state_count; ++s) {
    NibbleSet& set = all[s];
    uint64_t loops = kAutomaton.loop_classes[s];
    for (int n = 0; n < 16; ++n) set.member[n] = 0x80;
    for (int h = 0; h < 8; ++h) set.high[h] = static_cast<uint8_t>(1 << h);
    for (int b = 0; b < 128; ++b) {
      if (!((loops >> kAutomaton.byte_class[b]) & 1)) continue;
      if (set.member[b & 15] != 0x80) set.one_per_low_nibble = false;
      set.member[b & 15] = static_cast<uint8_t>(b);
      set.low[b & 15] |= static_cast<uint8_t>(1 << (b >> 4));
    }
  }
  return all;
}();
static_assert(kNibbleSets[kWhitespaceRun.state].one_per_low_nibble);
// Both the nibble lookup and the eight-byte words of the portable skip take
// the loops to be bytes below 128.
static_assert([] {
  for (int s = 0; s < kAutomaton.state_count; ++s)
    for (int b = 128; b < 256; ++b)
      if ((kAutomaton.loop_classes[s] >> kAutomaton.byte_class[b]) & 1) return false;
  return true;
}());

// The newlines in the bytes a skip stepped over: how many, and the last.
struct SkippedNewlines {
  int64_t count = 0;
  const unsigned char* last = nullptr;  // null when there are none
};

// Steps over the bytes on which `state` loops, from `p`, reading nothing at or
// past `end`; returns the first byte it does not loop on, or `end`.
const unsigned char* skip_run(BlockWidth width, int state, const unsigned char* p,
                              const unsigned char* end);

// The same for the whitespace run, counting its newlines in the same pass.
const unsigned char* skip_whitespace(BlockWidth width, const unsigned char* p,
                                     const unsigned char* end, SkippedNewlines& newlines);

}  // namespace block_skip
