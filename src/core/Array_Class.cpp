/*
 * Detects freed array elements: true when the pointer itself equals the 32- or 64-bit fill;
 * otherwise its first word is read, so the item must be readable.
 */
#include "core/Array_Class.h"

namespace {
constexpr uint32_t kFreedPattern = 0xFEEEFEEE;
constexpr uint64_t kFreedPattern64 = 0xFEEEFEEEFEEEFEEEull;
} // namespace

bool Array_HoldsFreedPattern(const void* item) {
    const auto value = reinterpret_cast<uintptr_t>(item);
    if (value == kFreedPattern || value == kFreedPattern64) return true;
    uint32_t firstWord;
    std::memcpy(&firstWord, item, sizeof(firstWord));
    return firstWord == kFreedPattern;
}
