// Builds a longest-match scanning automaton from a table of token rules, at
// compile time, and packs it into the compressed tables the scanner runs on.
//
// A rule is a short sequence of pieces; each piece is a byte set matched once,
// one or more times, or any number of times. Every piece of every rule is a
// position, and each automaton state is the set of positions that the text
// read so far can end in (the start state alone has read nothing). A state
// accepts the lowest-numbered rule that can end in it, which gives rules their
// priority. Bytes that every rule treats alike share a byte class, so the
// tables are indexed by class. The subset construction is minimised and each
// state's row is packed into shared next/check arrays: a row keeps only the
// classes whose target differs from the state's default target.
//
// NUL bytes never take part in an ordinary match. From every live state a
// NUL leads to the end-of-buffer state, whose action tells the end of the
// data from a NUL byte of the source; inside the data a NUL then moves the
// automaton by `data_nul_class`, the class it would have had if it were not
// reserved. This is what lets the scanner keep two NULs after its data and run
// the matching loop without a bounds test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

inline constexpr int kMaxRules = 32;
inline constexpr int kMaxPieces = 8;
inline constexpr int kMaxPositions = kMaxRules * kMaxPieces;
inline constexpr int kMaxStates = 128;
inline constexpr int kMaxClasses = 64;  // a class set fits one 64-bit word
inline constexpr int kMaxEntries = kMaxStates * kMaxClasses;

// A set of numbers below 256: bytes, or positions.
struct Bits256 {
  uint64_t words[4] = {0, 0, 0, 0};

  constexpr bool has(int i) const { return (words[i >> 6] >> (i & 63)) & 1; }
  constexpr void add(int i) { words[i >> 6] |= uint64_t{1} << (i & 63); }
  constexpr bool empty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
  constexpr Bits256 operator|(const Bits256& other) const {
    Bits256 result;
    for (int k = 0; k < 4; ++k) result.words[k] = words[k] | other.words[k];
    return result;
  }
  constexpr Bits256 operator&(const Bits256& other) const {
    Bits256 result;
    for (int k = 0; k < 4; ++k) result.words[k] = words[k] & other.words[k];
    return result;
  }
  constexpr Bits256 operator~() const {
    Bits256 result;
    for (int k = 0; k < 4; ++k) result.words[k] = ~words[k];
    return result;
  }
  friend constexpr bool operator==(const Bits256&, const Bits256&) = default;
};

using ByteSet = Bits256;

constexpr ByteSet bytes_of(std::string_view bytes) {
  ByteSet set;
  for (char c : bytes) set.add(static_cast<unsigned char>(c));
  return set;
}

constexpr ByteSet byte_range(int first, int last) {
  ByteSet set;
  for (int b = first; b <= last; ++b) set.add(b);
  return set;
}

enum class Repeat : uint8_t { once, one_or_more, any_number };

struct Piece {
  ByteSet bytes;
  Repeat repeat = Repeat::once;
};

struct Pattern {
  Piece pieces[kMaxPieces] = {};
  int count = 0;  // may exceed kMaxPieces; the construction then refuses the rule

  constexpr Pattern then(ByteSet bytes, Repeat repeat = Repeat::once) const {
    Pattern longer = *this;
    if (longer.count < kMaxPieces) longer.pieces[longer.count] = {bytes, repeat};
    ++longer.count;
    return longer;
  }
};

constexpr Pattern one(ByteSet bytes) {
  return Pattern{}.then(bytes);
}
constexpr Pattern one_or_more(ByteSet bytes) {
  return Pattern{}.then(bytes, Repeat::one_or_more);
}
constexpr Pattern literal(std::string_view text) {
  Pattern pattern;
  for (char c : text) pattern = pattern.then(bytes_of(std::string_view(&c, 1)));
  return pattern;
}

inline constexpr int kDeadState = 0;         // nothing leads on from it
inline constexpr int kEndOfBufferState = 1;  // entered by a NUL byte
inline constexpr int kStartState = 2;
inline constexpr int kNulClass = 0;
inline constexpr uint8_t kNoAccept = 0;
inline constexpr uint8_t kEndOfBufferAccept = 255;

// What the matching loop does after moving into a state.
enum class StateKind : uint8_t {
  matching,  // read on
  looping,   // read on; the state also loops on `loop_classes`, which may be skipped
  stopping,  // dead, or no byte can extend its text: the match ends here
  at_end_of_buffer,
};

struct Automaton {
  const char* error = nullptr;  // why the construction failed; null when it succeeded
  int rule_count = 0;
  int class_count = 0;
  int state_count = 0;
  int entry_count = 0;     // used length of next and check
  int data_nul_class = 0;  // how a NUL byte inside the data moves the automaton
  uint8_t byte_class[256] = {};
  uint8_t accept[kMaxStates] = {};  // rule number from 1, kNoAccept or kEndOfBufferAccept
  StateKind kind[kMaxStates] = {};
  uint64_t loop_classes[kMaxStates] = {};
  int16_t base[kMaxStates] = {};
  int16_t default_state[kMaxStates] = {};
  int16_t next[kMaxEntries] = {};
  int16_t check[kMaxEntries] = {};

  constexpr int move(int state, int byte_class_index) const {
    int entry = base[state] + byte_class_index;
    return check[entry] == state ? next[entry] : default_state[state];
  }
};

namespace automaton_construction {

struct PositionTable {
  int count = 0;
  int rule[kMaxPositions] = {};  // numbered from 1
  ByteSet bytes[kMaxPositions] = {};
  Bits256 follow[kMaxPositions] = {};  // positions that may come next
  bool last[kMaxPositions] = {};       // the rule's text may end here
  Bits256 first;                       // positions that may begin a match
};

struct ClassTable {
  int count = 0;
  Bits256 signature[kMaxClasses] = {};  // the positions whose byte sets hold the class
  uint8_t of_byte[256] = {};
  int data_nul = 0;
};

struct StateTable {
  int count = 0;
  Bits256 positions[kMaxStates] = {};
  int16_t move[kMaxStates][kMaxClasses] = {};
  uint8_t accept[kMaxStates] = {};
};

constexpr bool nullable_from(const Pattern& pattern, int from) {
  for (int i = from; i < pattern.count; ++i)
    if (pattern.pieces[i].repeat != Repeat::any_number) return false;
  return true;
}

// Positions base + from, base + from + 1, ... up to the first piece that must
// match at least once.
constexpr Bits256 first_from(const Pattern& pattern, int base, int from) {
  Bits256 set;
  for (int i = from; i < pattern.count; ++i) {
    set.add(base + i);
    if (pattern.pieces[i].repeat != Repeat::any_number) break;
  }
  return set;
}

constexpr const char* number_positions(std::span<const Pattern> rules, PositionTable& table) {
  if (rules.empty() || rules.size() > static_cast<size_t>(kMaxRules))
    return "rule count out of range";
  for (size_t r = 0; r < rules.size(); ++r) {
    const Pattern& pattern = rules[r];
    if (pattern.count <= 0 || pattern.count > kMaxPieces) return "pattern length out of range";
    if (nullable_from(pattern, 0)) return "a rule matches the empty text";
    int base = table.count;
    table.first = table.first | first_from(pattern, base, 0);
    for (int i = 0; i < pattern.count; ++i) {
      int position = base + i;
      table.rule[position] = static_cast<int>(r) + 1;
      table.bytes[position] = pattern.pieces[i].bytes;
      table.follow[position] = first_from(pattern, base, i + 1);
      if (pattern.pieces[i].repeat != Repeat::once) table.follow[position].add(position);
      table.last[position] = nullable_from(pattern, i + 1);
    }
    table.count += pattern.count;
  }
  return nullptr;
}

constexpr Bits256 signature_of(const PositionTable& positions, int byte) {
  Bits256 signature;
  for (int p = 0; p < positions.count; ++p)
    if (positions.bytes[p].has(byte)) signature.add(p);
  return signature;
}

// Class 0 is reserved for NUL, so the search starts at 1; -1 when full.
constexpr int find_or_add_class(ClassTable& classes, const Bits256& signature) {
  for (int k = 1; k < classes.count; ++k)
    if (classes.signature[k] == signature) return k;
  if (classes.count == kMaxClasses) return -1;
  classes.signature[classes.count] = signature;
  return classes.count++;
}

constexpr const char* number_classes(const PositionTable& positions, ClassTable& classes) {
  classes.count = 1;
  for (int byte = 1; byte < 256; ++byte) {
    int k = find_or_add_class(classes, signature_of(positions, byte));
    if (k < 0) return "too many byte classes";
    classes.of_byte[byte] = static_cast<uint8_t>(k);
  }
  // Usually an existing class; a class of its own only when no other byte
  // plays the NUL's part in the rules.
  classes.data_nul = find_or_add_class(classes, signature_of(positions, 0));
  if (classes.data_nul < 0) return "too many byte classes";
  return nullptr;
}

constexpr Bits256 successors(const PositionTable& positions, const Bits256& set) {
  Bits256 result;
  for (int p = 0; p < positions.count; ++p)
    if (set.has(p)) result = result | positions.follow[p];
  return result;
}

constexpr uint8_t accept_of(const PositionTable& positions, const Bits256& set) {
  int best = kNoAccept;
  for (int p = 0; p < positions.count; ++p)
    if (set.has(p) && positions.last[p] && (best == kNoAccept || positions.rule[p] < best))
      best = positions.rule[p];
  return static_cast<uint8_t>(best);
}

// -1 when the table is full.
constexpr int find_or_add_state(StateTable& states, const Bits256& set) {
  if (set.empty()) return kDeadState;
  for (int s = kStartState + 1; s < states.count; ++s)
    if (states.positions[s] == set) return s;
  if (states.count == kMaxStates) return -1;
  states.positions[states.count] = set;
  return states.count++;
}

// Subset construction; the dead and end-of-buffer rows stay all dead.
constexpr const char* build_states(const PositionTable& positions, const ClassTable& classes,
                                   StateTable& states) {
  states.count = kStartState + 1;
  states.accept[kEndOfBufferState] = kEndOfBufferAccept;
  for (int s = kStartState; s < states.count; ++s) {
    Bits256 reachable =
        s == kStartState ? positions.first : successors(positions, states.positions[s]);
    for (int c = 0; c < classes.count; ++c) {
      int target = kEndOfBufferState;
      if (c != kNulClass) target = find_or_add_state(states, reachable & classes.signature[c]);
      if (target < 0) return "too many states";
      states.move[s][c] = static_cast<int16_t>(target);
    }
    if (s != kStartState) states.accept[s] = accept_of(positions, states.positions[s]);
  }
  return nullptr;
}

constexpr bool same_group_moves(const StateTable& states, const int* group, int classes, int a,
                                int b) {
  for (int c = 0; c < classes; ++c)
    if (group[states.move[a][c]] != group[states.move[b][c]]) return false;
  return true;
}

// Merges states that accept the same rule and move alike. Groups are numbered
// in order of their first state, so the dead, end-of-buffer and start states
// (each alone in its first group) keep their numbers.
constexpr void minimize_states(StateTable& states, int classes) {
  int group[kMaxStates] = {};
  int group_count = 0;
  for (int s = 0; s < states.count; ++s) {
    group[s] = group_count;
    for (int t = kStartState + 1; t < s && s > kStartState; ++t)
      if (states.accept[t] == states.accept[s]) {
        group[s] = group[t];
        break;
      }
    if (group[s] == group_count) ++group_count;
  }
  for (;;) {
    int refined[kMaxStates] = {};
    int refined_count = 0;
    for (int s = 0; s < states.count; ++s) {
      refined[s] = -1;
      for (int t = 0; t < s && refined[s] < 0; ++t)
        if (group[t] == group[s] && same_group_moves(states, group, classes, t, s))
          refined[s] = refined[t];
      if (refined[s] < 0) refined[s] = refined_count++;
    }
    bool stable = refined_count == group_count;
    for (int s = 0; s < states.count; ++s) group[s] = refined[s];
    group_count = refined_count;
    if (stable) break;
  }
  StateTable merged;
  merged.count = group_count;
  for (int s = states.count - 1; s >= 0; --s) {
    int g = group[s];
    merged.positions[g] = states.positions[s];
    merged.accept[g] = states.accept[s];
    for (int c = 0; c < classes; ++c)
      merged.move[g][c] = static_cast<int16_t>(group[states.move[s][c]]);
  }
  states = merged;
}

constexpr void classify_states(const StateTable& states, int classes, Automaton& automaton) {
  for (int s = 0; s < states.count; ++s) {
    bool extendable = false;
    uint64_t loops = 0;
    for (int c = 0; c < classes; ++c) {
      if (c == kNulClass) continue;
      if (states.move[s][c] != kDeadState) extendable = true;
      if (states.move[s][c] == s) loops |= uint64_t{1} << c;
    }
    automaton.accept[s] = states.accept[s];
    automaton.loop_classes[s] = s == kDeadState ? 0 : loops;
    if (s == kEndOfBufferState)
      automaton.kind[s] = StateKind::at_end_of_buffer;
    else if (s == kDeadState || !extendable)
      automaton.kind[s] = StateKind::stopping;
    else
      automaton.kind[s] = loops != 0 ? StateKind::looping : StateKind::matching;
  }
}

constexpr int most_frequent_target(const StateTable& states, int classes, int s) {
  int count[kMaxStates] = {};
  int best = kDeadState;
  for (int c = 0; c < classes; ++c) {
    int target = states.move[s][c];
    if (++count[target] > count[best] || (count[target] == count[best] && target < best))
      best = target;
  }
  return best;
}

constexpr bool row_fits(const StateTable& states, int classes, int s, int fallback, int base,
                        const Automaton& automaton) {
  for (int c = 0; c < classes; ++c)
    if (states.move[s][c] != fallback && automaton.check[base + c] != -1) return false;
  return true;
}

// First fit: each row goes at the lowest base where its own entries find free
// slots. Every base leaves room for a whole row, so a lookup never leaves the
// arrays.
constexpr const char* pack_rows(const StateTable& states, int classes, Automaton& automaton) {
  for (int i = 0; i < kMaxEntries; ++i) automaton.check[i] = -1;
  for (int s = 0; s < states.count; ++s) {
    int fallback = most_frequent_target(states, classes, s);
    int base = 0;
    while (!row_fits(states, classes, s, fallback, base, automaton)) {
      if (++base + classes > kMaxEntries) return "packed tables too large";
    }
    for (int c = 0; c < classes; ++c) {
      if (states.move[s][c] == fallback) continue;
      automaton.next[base + c] = states.move[s][c];
      automaton.check[base + c] = static_cast<int16_t>(s);
    }
    automaton.base[s] = static_cast<int16_t>(base);
    automaton.default_state[s] = static_cast<int16_t>(fallback);
    if (base + classes > automaton.entry_count) automaton.entry_count = base + classes;
  }
  return nullptr;
}

}  // namespace automaton_construction

// The rules are given in priority order: rule 1 first.
constexpr Automaton build_automaton(std::span<const Pattern> rules) {
  using namespace automaton_construction;
  Automaton automaton;
  PositionTable positions;
  ClassTable classes;
  StateTable states;
  automaton.error = number_positions(rules, positions);
  if (!automaton.error) automaton.error = number_classes(positions, classes);
  if (!automaton.error) automaton.error = build_states(positions, classes, states);
  if (automaton.error) return automaton;
  minimize_states(states, classes.count);
  automaton.rule_count = static_cast<int>(rules.size());
  automaton.class_count = classes.count;
  automaton.state_count = states.count;
  automaton.data_nul_class = classes.data_nul;
  for (int b = 0; b < 256; ++b) automaton.byte_class[b] = classes.of_byte[b];
  classify_states(states, classes.count, automaton);
  automaton.error = pack_rows(states, classes.count, automaton);
  return automaton;
}

// The first token of a text that holds no NUL and ends where the input ends,
// matched as the scanner matches it: `examined` counts the bytes read, which
// shows where the reading stops.
struct PrefixMatch {
  int rule = kNoAccept;
  int length = 0;
  int examined = 0;
  friend constexpr bool operator==(const PrefixMatch&, const PrefixMatch&) = default;
};

constexpr PrefixMatch match_prefix(const Automaton& automaton, std::string_view text) {
  int state = kStartState;
  PrefixMatch last;
  int read = 0;
  for (;;) {
    if (automaton.accept[state] != kNoAccept) last = {automaton.accept[state], read, 0};
    if (read == static_cast<int>(text.size())) break;
    int byte = static_cast<unsigned char>(text[read++]);
    state = automaton.move(state, automaton.byte_class[byte]);
    if (automaton.kind[state] == StateKind::stopping) break;
  }
  if (automaton.accept[state] != kNoAccept) last = {automaton.accept[state], read, 0};
  last.examined = read;
  return last;
}
