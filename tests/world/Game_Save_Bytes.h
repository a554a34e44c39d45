// Pinned saved games: a test keeps the number of bytes a save writes and their FNV-1a hash, and
// compares a new save with them.
#pragma once

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace game_save_bytes {

inline uint64_t Hash(const std::string& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

inline std::string HashText(uint64_t hash) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, hash);
    return text;
}

// Empty when `bytes` are the pinned ones; else what differs, with the bytes written to the test
// folder as `name` for a look.
inline std::string Differences(const std::string& bytes, size_t size, uint64_t hash, const std::string& name) {
    if (bytes.size() == size && Hash(bytes) == hash) return std::string();
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return "the saved bytes (" + std::to_string(bytes.size()) + ", hash " + HashText(Hash(bytes)) + ", written to " +
           path + ") are not the pinned ones (" + std::to_string(size) + ", hash " + HashText(hash) + ")";
}

// Where two byte strings first differ (their common length when one is the other's start).
inline size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at;
}

} // namespace game_save_bytes
