// The text pool hands out records in order and refuses the 1000th; set_text
// either writes a whole text or nothing.
#include "translate/text_pool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(TextPool, HandsOutRecordsInOrderFromTheSecondAndRefusesThe1000th) {
  auto pool = std::make_unique<TextPool>();
  // Record 0 is never handed out here: the first take gives records[1], so a pool of kTextRecords
  // serves one take fewer.
  for (int i = 1; i <= kTextRecords - 1; ++i)
    ASSERT_EQ(pool->take(), &pool->records[i]) << "take " << i;
  EXPECT_EQ(pool->take(), nullptr);
  // A second refusal shows that a refused take leaves last_taken where it was.
  EXPECT_EQ(pool->take(), nullptr);
  EXPECT_EQ(pool->last_taken, kTextRecords - 1);
}

TEST(TextPool, StopsTheTranslationWhenA1000thRecordIsNeeded) {
  auto pool = std::make_unique<TextPool>();
  vostrel::Reporter reporter;
  // Setting the counter by hand leaves exactly one record to take, without taking the others
  // first.
  pool->last_taken = kTextRecords - 2;
  EXPECT_EQ(pool->take_or_stop(reporter), &pool->records[kTextRecords - 1]);
  EXPECT_FALSE(reporter.stopped);
  // The caller still gets a record it can write to, so make_text needs no null check after the
  // stop.
  EXPECT_EQ(pool->take_or_stop(reporter), &pool->records[0]) << "the scratch record";
  EXPECT_TRUE(reporter.stopped);
  EXPECT_EQ(reporter.failure(), "translation limit exceeded: more than 999 text records");
}

TEST(SetText, JoinsThePartsInOrder) {
  auto record = std::make_unique<TextRecord>();
  ASSERT_EQ(set_text(record.get(), {"while (", "a", " < ", "b", ")\n"}), 1);
  EXPECT_STREQ(record->text, "while (a < b)\n");
  ASSERT_EQ(set_text(record.get(), {}), 1);
  EXPECT_STREQ(record->text, "");
}

TEST(SetText, Writes999BytesAndRefuses1000LeavingTheRecordAsItWas) {
  auto record = std::make_unique<TextRecord>();
  // With no zero byte left in the record, strlen finds 999 only if set_text writes the terminator
  // itself.
  std::memset(record->text, '#', sizeof record->text);
  const std::string half(500, 'a');
  const std::string rest(499, 'b');

  ASSERT_EQ(set_text(record.get(), {half, rest}), 1);
  EXPECT_EQ(std::strlen(record->text), 999u);
  EXPECT_EQ(record->text[998], 'b');

  ASSERT_EQ(set_text(record.get(), {"x"}), 1);
  // "x" and its terminator take bytes 0 and 1, so the filler starts at byte 2.
  std::memset(record->text + 2, '#', sizeof record->text - 2);
  // 500 + 499 + 1 = 1000 bytes leave no room for the terminator.
  EXPECT_EQ(set_text(record.get(), {half, rest, "c"}), 0);
  EXPECT_STREQ(record->text, "x");
  // EXPECT_STREQ stops at the terminator; this byte would reveal a partial copy behind it.
  EXPECT_EQ(record->text[2], '#');
}

struct DecimalCase {
  int32_t value;
  const char* text;
};

class DecimalText : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalText, WritesDigitsWithoutLeadingZerosAndASignWhenNegative) {
  auto pool = std::make_unique<TextPool>();
  EXPECT_STREQ(pool->decimal_text(GetParam().value), GetParam().text);
  // The text lives in the pool's one buffer, so it must be copied before the next number is
  // written.
  EXPECT_EQ(pool->decimal_text(GetParam().value), pool->number_text);
}

// INT32_MIN is the edge case: its magnitude does not fit in an int32_t.
INSTANTIATE_TEST_SUITE_P(Values, DecimalText,
                         testing::Values(DecimalCase{0, "0"}, DecimalCase{7, "7"},
                                         DecimalCase{120, "120"}, DecimalCase{-1, "-1"},
                                         DecimalCase{INT32_MAX, "2147483647"},
                                         DecimalCase{INT32_MIN, "-2147483648"}),
                         [](const testing::TestParamInfo<DecimalCase>& info) {
                           std::string name = std::to_string(info.param.value);
                           // Test names may not hold '-', so -1 becomes "minus1".
                           return name[0] == '-' ? "minus" + name.substr(1) : name;
                         });

}  // namespace
