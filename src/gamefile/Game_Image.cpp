/*
 * Stores values into the image lowest byte first, whatever the host's byte order; a write that
 * does not fit completely is dropped silently.
 */
#include "gamefile/Game_Image.h"

void GameImage::SetU32(uint64_t offset, uint32_t value) {
    if (!Contains(offset, 4)) return;
    for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void GameImage::SetI16(uint64_t offset, int16_t value) {
    if (!Contains(offset, 2)) return;
    auto bits = static_cast<uint16_t>(value);
    data_[offset] = static_cast<uint8_t>(bits);
    data_[offset + 1] = static_cast<uint8_t>(bits >> 8);
}
