/*
 * Computes the 32-bit MurmurHash3 of a byte range. Whole 4-byte blocks are mixed into the running
 * hash one by one, and the 1 to 3 leftover bytes are mixed once more. The length and FinalMix then
 * spread the bits.
 */
#include "core/Hash_Murmur.h"

#include <cstring>

namespace {
constexpr uint32_t kC1 = 0xCC9E2D51;
constexpr uint32_t kC2 = 0x1B873593;

inline uint32_t RotateLeft(uint32_t x, int r) {
    // Called only with 13 and 15, where both shifts lie inside 1..31.
    return (x << r) | (x >> (32 - r));
}

inline uint32_t FinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6B;
    h ^= h >> 13;
    h *= 0xC2B2AE35;
    h ^= h >> 16;
    return h;
}
} // namespace

uint32_t MurmurHash3(const void* data, size_t length, uint32_t seed) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const size_t blockCount = length / 4;
    uint32_t h = seed;

    // Body: four bytes at a time, read little-endian without alignment assumptions.
    for (size_t i = 0; i < blockCount; ++i) {
        uint32_t k;
        std::memcpy(&k, bytes + i * 4, 4);
        k *= kC1;
        k = RotateLeft(k, 15);
        k *= kC2;
        h ^= k;
        h = RotateLeft(h, 13);
        h = h * 5 + 0xE6546B64;
    }

    // Tail: the last one to three bytes.
    const unsigned char* tail = bytes + blockCount * 4;
    uint32_t k = 0;
    // A 7-byte input has one block and three tail bytes: it enters at case 3 and falls through to
    // case 1. A length that is a multiple of 4 skips the tail.
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= kC1;
        k = RotateLeft(k, 15);
        k *= kC2;
        h ^= k;
    }

    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}

uint32_t String_Hash(const char* text) {
    // The terminator is not hashed, and an empty text still goes through the length mix and
    // FinalMix.
    return MurmurHash3(text, std::strlen(text), 0);
}
