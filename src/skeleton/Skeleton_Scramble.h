// The running key that hides the skeleton and atlas texts of a kind-2 sprite record: the
// game-file writer (tools/gamefile) adds it to every byte, the record reader subtracts it. The key
// starts from the seed at the first byte of each text and advances after every byte (a full-period
// linear congruential step modulo 256). Header-only so that both sides share this one definition.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skeleton_scramble {

constexpr uint8_t kSeed = 0xA5;

constexpr uint8_t Advance(uint8_t key) {
    return static_cast<uint8_t>(key * 13u + 0x3Bu);
}

inline void Scramble(uint8_t* bytes, size_t length) {
    uint8_t key = kSeed;
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] + key);
        key = Advance(key);
    }
}

inline void Descramble(uint8_t* bytes, size_t length) {
    uint8_t key = kSeed;
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] - key);
        key = Advance(key);
    }
}

} // namespace skeleton_scramble
