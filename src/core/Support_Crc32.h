// CRC-32 as the runner uses it for variable and property names and for hashing values:
// reflected, polynomial 0xEDB88320, register started at 0xFFFFFFFF and never inverted at the
// end (so the values are the bitwise complement of the usual CRC-32 check values).
#pragma once

#include <cstddef>
#include <cstdint>

// The start-up step that builds the tables: they are built at compile time, so it has nothing
// left to do.
void CRC32_InitTable();

// Continues `crc` over `length` bytes, with no pre- or post-inversion.
uint32_t CRC32_Update(const void* data, size_t length, uint32_t crc);

// From 0xFFFFFFFF over the bytes of a zero-terminated text; a null text gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);

// From 0xFFFFFFFF over a byte range; a null range gives 0xFFFFFFFF.
uint32_t CRC32_Buffer(const void* data, size_t length);
