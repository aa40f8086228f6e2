/*
 * Picks a replacement name by edit distance: closest drops the candidates that close_enough
 * refuses, then ranks the rest by a second distance computation. Nothing is kept between calls.
 */
#include "translate/suggestions.h"

#include <algorithm>
#include <vector>

namespace suggestions {

// The distance of optimal alignment, by rows: three rows are enough, since
// a swap looks back two rows.
int edit_distance(std::string_view a, std::string_view b) {
  const size_t n = b.size();
  std::vector<int> before(n + 1), previous(n + 1), current(n + 1);
  for (size_t j = 0; j <= n; ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (size_t j = 1; j <= n; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // `whiel` against `while` costs 1 here, where two substitutions would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, before[j - 2] + 1);
      current[j] = best;
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  // The last swap left the finished row in previous; with an empty `a` it is still the first row,
  // giving n.
  return previous[n];
}

bool close_enough(std::string_view typed, std::string_view candidate) {
  if (typed == candidate) return false;
  const int longer = static_cast<int>(std::max(typed.size(), candidate.size()));
  // Integer division rounds down: five letters allow one edit, two allow none.
  return edit_distance(typed, candidate) <= longer / 3;
}

std::string closest(std::string_view typed, std::span<const std::string> candidates) {
  std::string best;
  int best_distance = 0;
  for (const std::string& candidate : candidates) {
    if (!close_enough(typed, candidate)) continue;
    const int distance = edit_distance(typed, candidate);
    if (best.empty() || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace suggestions
