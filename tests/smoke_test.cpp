/*
 * Pins two token codes and the semantic value's size.
 */
#include <gtest/gtest.h>

#include "scanner/tokens.h"

TEST(TokenCodes, MatchTheSharedContract) {
  EXPECT_EQ(KW_BEGIN, 258);
  EXPECT_EQ(ID, 273);
  // A member wider than a pointer fails this.
  EXPECT_EQ(sizeof(SemanticValue), sizeof(void*));
}
