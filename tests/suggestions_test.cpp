#include "translate/suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DistanceCase {
  const char* a;
  const char* b;
  int distance;
  bool close;  // b is a likely intended spelling of a
};

TEST(Suggestions, CountTypingSlipsAsSingleEdits) {
  const DistanceCase cases[] = {
      {"whiel", "while", 1, true},        // a swap
      {"fucntion", "function", 1, true},  // a swap
      {"ouput", "output", 1, true},       // a letter left out
      {"begn", "begin", 1, true},
      {"While", "while", 1, true},  // case counts
      {"totl", "total", 1, true},
      {"x", "y", 1, false},  // one-letter names are never taken for others
      {"ab", "a", 1, false},
      {"cnt", "count", 2, false},
      {"end", "end", 0, false},  // the same name is no suggestion
      {"", "do", 2, false},
      {"abc", "cba", 2, false},
  };
  for (const DistanceCase& c : cases) {
    EXPECT_EQ(suggestions::edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(suggestions::edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
    EXPECT_EQ(suggestions::close_enough(c.a, c.b), c.close) << c.a << " " << c.b;
  }
}

TEST(Suggestions, TakeTheClosestAndTheFirstOfEquals) {
  const std::vector<std::string> names = {"counter", "count", "total", "tota1"};
  EXPECT_EQ(suggestions::closest("coutn", names), "count");
  EXPECT_EQ(suggestions::closest("totl", names), "total");
  EXPECT_EQ(suggestions::closest("sum", names), "");
  EXPECT_EQ(suggestions::closest("count", names), "counter");  // itself is no suggestion
  EXPECT_EQ(suggestions::closest("x", {}), "");
}

}  // namespace
