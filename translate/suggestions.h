// "Did you mean": the candidate closest to a name the source got wrong.
// Distances count the edits that turn one name into the other, a swap of
// two neighbouring letters being one edit (`whiel`, `fucntion`), so the
// slips of typing are close; a name is close enough when at most a third of
// the longer name is edited, so no one-letter name is ever taken for
// another one.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace suggestions {

// Insertions, deletions, substitutions and swaps of neighbours, each one.
int edit_distance(std::string_view a, std::string_view b);

// Whether `candidate` is a likely intended spelling of `typed`: different,
// and within a third of the longer one's length.
bool close_enough(std::string_view typed, std::string_view candidate);

// The closest candidate that is close enough; the first of equals. Empty
// when there is none.
std::string closest(std::string_view typed, std::span<const std::string> candidates);

}  // namespace suggestions
