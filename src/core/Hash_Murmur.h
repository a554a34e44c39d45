// MurmurHash3, the published x86 32-bit variant: the hash of the name maps and of the
// allocation log's label table.
#pragma once

#include <cstddef>
#include <cstdint>

// The published MurmurHash3_x86_32 of `length` bytes at `data` with `seed`.
uint32_t MurmurHash3(const void* data, size_t length, uint32_t seed);

// MurmurHash3 of a zero-terminated text (without its terminator) with seed 0.
uint32_t String_Hash(const char* text);
