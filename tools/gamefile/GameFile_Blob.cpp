/*
 * Appends numbers to a growing byte vector, low byte first whatever the host's order, and records
 * which words await an offset. Pointer adds its own placeholder word; PointerAt and RelativeAt
 * only record a position, so the four bytes there have to be written separately.
 */
#include "gamefile/GameFile_Blob.h"

#include <cstring>

namespace gamefile {

void Blob::U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void Blob::U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<uint8_t>(value >> shift));
}

void Blob::U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void Blob::F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
}

void Blob::Raw(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void Blob::Align(size_t alignment) {
    while (bytes_.size() % alignment != 0) U8(0);
}

void Blob::Pointer(const Ref& target) {
    // The fixup goes first, while the size is still the offset of the word about to be added.
    PointerAt(bytes_.size(), target);
    U32(0);
}

void Blob::PointerAt(size_t at, const Ref& target) {
    // A null target leaves no fixup, so the word keeps the value it has.
    if (target.kind != Ref::Kind::None) fixups_.push_back({at, target, false});
}

void Blob::RelativeAt(size_t at, const Ref& target) {
    fixups_.push_back({at, target, true});
}

void Blob::SetU32(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Blob::GetU32(size_t at) const {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[at + i]) << (8 * i);
    return value;
}

} // namespace gamefile
