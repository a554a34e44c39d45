// The loaded game file image: read through the one checked reader (core/Byte_Reader.h), and
// written in place by the load's two patches (variable and function ids into their occurrence
// chains, texture ids into the page entries). Page entries and tilemap cells are used where they
// lie, so the image is handed on writable.
#pragma once

#include "core/Byte_Reader.h"

#include <cstddef>
#include <cstdint>
#include <span>

class GameImage : public ByteReader {
public:
    GameImage() = default;
    GameImage(uint8_t* data, size_t size) : ByteReader(data, size), data_(data) {}

    uint8_t* Data() const { return data_; }
    std::span<uint8_t> Bytes() const { return {data_, Size()}; }
    // A part of the image, still writable (ByteReader::Part).
    GameImage Part(uint64_t offset, uint64_t length) const {
        return GameImage(ByteReader::Part(offset, length), data_);
    }

    // Writes inside the part; nothing outside it.
    void SetU32(uint64_t offset, uint32_t value);
    void SetI16(uint64_t offset, int16_t value);

private:
    GameImage(const ByteReader& part, uint8_t* data) : ByteReader(part), data_(data) {}

    uint8_t* data_ = nullptr;
};
