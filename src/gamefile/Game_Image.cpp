/*
 * Decodes little-endian integers and floats from the image buffer, each only after Contains
 * confirms every byte lies inside it, and the setters write little-endian bytes the same way but
 * silently do nothing when out of range. The signed and wider readers are built on U32 and U16, so
 * they share the same bounds check.
 */
#include "gamefile/Game_Image.h"

#include <cstring>

bool GameImage::U32(uint64_t offset, uint32_t* out) const {
    if (!Contains(offset, 4)) return false;
    const uint8_t* p = data_ + offset;
    *out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
    return true;
}

bool GameImage::I32(uint64_t offset, int32_t* out) const {
    uint32_t value;
    if (!U32(offset, &value)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool GameImage::U16(uint64_t offset, uint16_t* out) const {
    if (!Contains(offset, 2)) return false;
    *out = static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
    return true;
}

bool GameImage::I16(uint64_t offset, int16_t* out) const {
    uint16_t value;
    if (!U16(offset, &value)) return false;
    *out = static_cast<int16_t>(value);
    return true;
}

bool GameImage::U64(uint64_t offset, uint64_t* out) const {
    uint32_t low, high;
    // The low word comes first, at the lower offset, the same order the header reader's Long uses.
    if (!U32(offset, &low) || !U32(offset + 4, &high)) return false;
    *out = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool GameImage::F32(uint64_t offset, float* out) const {
    uint32_t bits;
    if (!U32(offset, &bits)) return false;
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

bool GameImage::Text(uint64_t offset, const char** out) const {
    if (offset == 0) {
        *out = nullptr;
        return true;
    }
    if (offset >= size_) return false;
    // The search for the terminating NUL is limited to the bytes left in the image, so an
    // unterminated text at the end fails instead of running past it.
    const void* end = std::memchr(data_ + offset, 0, size_ - offset);
    if (end == nullptr) return false;
    *out = reinterpret_cast<const char*>(data_ + offset);
    return true;
}

void GameImage::SetU32(uint64_t offset, uint32_t value) {
    // An out-of-range write is dropped with no signal to the caller.
    if (!Contains(offset, 4)) return;
    for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void GameImage::SetI16(uint64_t offset, int16_t value) {
    if (!Contains(offset, 2)) return;
    auto bits = static_cast<uint16_t>(value);
    data_[offset] = static_cast<uint8_t>(bits);
    data_[offset + 1] = static_cast<uint8_t>(bits >> 8);
}
