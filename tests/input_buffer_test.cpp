#include "scanner/input_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CapacityCase {
  uint32_t before;
  uint32_t after;
};

class BufferGrowth : public testing::TestWithParam<CapacityCase> {};

TEST_P(BufferGrowth, DoublesThenAddsAnEighthThenStops) {
  EXPECT_EQ(next_capacity(GetParam().before), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BufferGrowth,
    testing::Values(CapacityCase{16384, 32768}, CapacityCase{1u << 29, 1u << 30},
                    CapacityCase{1u << 30, (1u << 30) + (1u << 27)},
                    CapacityCase{1719926784, 1934917632},  // the last step that fits
                    CapacityCase{1934917632, 0}, CapacityCase{0, 0}),
    [](const auto& info) { return "From" + std::to_string(info.param.before); });

// A growth keeps what the buffer holds, up to the last byte of the data and
// its two NULs, whether the storage is reallocated or, past a megabyte,
// mapped apart and extended in place; every byte of each capacity is usable.
TEST(BufferGrowth, KeepsTheDataAcrossEveryStep) {
  InputBuffer* buffer = yy_create_buffer(nullptr, kInitialBufferCapacity);
  ASSERT_NE(buffer, nullptr);
  auto byte_at = [](uint32_t i) { return static_cast<char>('a' + i % 23); };
  uint32_t filled = 0;
  while (buffer->capacity < (8u << 20)) {
    for (; filled < buffer->capacity; ++filled) buffer->storage[filled] = byte_at(filled);
    buffer->storage[filled] = buffer->storage[filled + 1] = '\0';
    const uint32_t before = buffer->capacity;
    ASSERT_TRUE(make_room(*buffer, static_cast<int32_t>(before)));
    ASSERT_EQ(buffer->capacity, next_capacity(before));
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < filled; ++i) wrong += buffer->storage[i] != byte_at(i);
    EXPECT_EQ(wrong, 0u) << "after growing from " << before;
    EXPECT_EQ(buffer->storage[filled], '\0');
    EXPECT_EQ(buffer->storage[filled + 1], '\0');
  }
  buffer->storage[buffer->capacity + 1] = '\0';
  yy_delete_buffer(buffer);
}

struct ReadCase {
  const char* name;
  std::string source;
  int32_t room;
  std::vector<std::string> reads;  // what successive reads deliver
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class BufferReads : public testing::TestWithParam<ReadCase> {};

// Each read stores at most `room` bytes, and a CR goes only when an LF
// follows it, in the same read or the next.
TEST_P(BufferReads, DropsCarriageReturnsBeforeNewlines) {
  std::FILE* file = std::tmpfile();
  std::fwrite(GetParam().source.data(), 1, GetParam().source.size(), file);
  std::rewind(file);
  InputBuffer* buffer = yy_create_buffer(file, 64);
  for (const std::string& expected : GetParam().reads) {
    int32_t count = read_input(*buffer, 0, GetParam().room);
    EXPECT_EQ(std::string(buffer->storage, static_cast<size_t>(count)), expected);
  }
  EXPECT_EQ(read_input(*buffer, 0, GetParam().room), 0);
  yy_delete_buffer(buffer);
  std::fclose(file);
}

INSTANTIATE_TEST_SUITE_P(CrLf, BufferReads,
                         testing::Values(ReadCase{"InsideOneRead", "a\r\nb\r\n", 8, {"a\nb\n"}},
                                         ReadCase{"SplitByTheRoom", "ab\r\ncd", 3, {"ab\n", "cd"}},
                                         ReadCase{
                                             "CrBeforeCrLf", "a\r\r\nb", 2, {"a\r", "\n", "b"}},
                                         ReadCase{"LoneCrAtTheEnd", "a\r", 2, {"a\r"}},
                                         ReadCase{"LoneCrInside", "a\rb", 2, {"a\r", "b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
