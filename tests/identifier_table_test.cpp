/*
 * Checks that the identifier table stores a text once and hands back the address of its slot, so a
 * repeated text gives the same pointer. The fixture gives each test a fresh table. Texts fill the
 * slots from 1 upwards, last_used follows the last one filled, and a refused text leaves it
 * unchanged.
 */
#include "scanner/identifier_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class IdentifierTableTest : public testing::Test {
 protected:
  std::unique_ptr<IdentifierTable> table = std::make_unique<IdentifierTable>();
};

TEST_F(IdentifierTableTest, StoresEachTextOnceFromSlotOne) {
  const char* x = table->install("x");
  EXPECT_EQ(x, table->slots[1]);
  EXPECT_EQ(table->install("y"), table->slots[2]);
  EXPECT_EQ(table->install("x"), x);
  EXPECT_EQ(table->install("X"), table->slots[3]);
  EXPECT_EQ(table->last_used, 3);
  EXPECT_STREQ(x, "x");
}

// Texts with the same length and the same first and last bytes still differ.
TEST_F(IdentifierTableTest, TellsApartTextsThatShareTheirEnds) {
  const char* abc = table->install("abc");
  const char* axc = table->install("axc");
  EXPECT_NE(abc, axc);
  EXPECT_EQ(table->install("axc"), axc);
  EXPECT_EQ(table->install("abc"), abc);
}

// Pointers taken before the clear still point at their slots and see the new contents: x reads as
// empty, then as "z" once slot 1 is used again.
TEST_F(IdentifierTableTest, ClearEmptiesEverySlotButKeepsTheAddresses) {
  const char* x = table->install("x");
  table->install("y");
  EXPECT_EQ(table->clear(), 1);
  EXPECT_EQ(table->last_used, 0);
  for (const auto& slot : table->slots) EXPECT_STREQ(slot, "");
  EXPECT_STREQ(x, "");
  EXPECT_EQ(table->install("z"), x);
  EXPECT_STREQ(x, "z");
  EXPECT_EQ(table->install("y"), table->slots[2]);
}

TEST_F(IdentifierTableTest, HoldsNinetyNineAndRefusesTheHundredth) {
  for (int i = 1; i < kIdentifierSlots; ++i)
    EXPECT_EQ(table->install(("v" + std::to_string(i)).c_str()), table->slots[i]);
  EXPECT_EQ(table->last_used, 99);
  // A full table refuses only new texts; v99 is already stored, so it is still found.
  EXPECT_EQ(table->install("v100"), nullptr);
  EXPECT_EQ(table->install("v99"), table->slots[99]);
  EXPECT_EQ(table->last_used, 99);
}

TEST_F(IdentifierTableTest, Holds107BytesAndRefuses108) {
  std::string longest(kMaxIdentifierLength, 'q');
  EXPECT_STREQ(table->install(longest.c_str()), longest.c_str());
  EXPECT_EQ(table->install((longest + "q").c_str()), nullptr);
  EXPECT_EQ(table->last_used, 1);
}

}  // namespace
