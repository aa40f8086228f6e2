// How many bytes the scanner's skips test at once: eight in plain integer
// arithmetic (any machine), 16 in the compiler's vectors (the baseline), 32
// with AVX2 where the processor has it. A scanner takes the widest available
// when it is made; tests run each in turn.
#pragma once

#include <cstdint>

enum class BlockWidth : uint8_t { portable, bytes16, bytes32 };
inline constexpr BlockWidth kBlockWidths[] = {BlockWidth::portable, BlockWidth::bytes16,
                                              BlockWidth::bytes32};

bool block_width_available(BlockWidth width) noexcept;
BlockWidth fastest_block_width() noexcept;
const char* block_width_name(BlockWidth width);
