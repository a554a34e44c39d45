// A bounded little-endian reader over outside data: every read checks what is left first, so a
// count, length or offset taken from the data can never lead a read past `end`. A read that does
// not fit fails and leaves the cursor where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

struct Resource_Cursor {
    std::span<const uint8_t> file;
    size_t position = 0;
    size_t end = 0;

    size_t Remaining() const { return end > position ? end - position : 0; }
    const uint8_t* Here() const { return file.data() + position; }
    // True when `count` elements of `size` bytes each fit in what is left (no overflow).
    bool Fits(int64_t count, size_t size) const {
        return count >= 0 && (size == 0 || static_cast<uint64_t>(count) <= Remaining() / size);
    }
    bool Skip(size_t bytes) {
        if (bytes > Remaining()) return false;
        position += bytes;
        return true;
    }
    bool ReadU32(uint32_t* value) {
        if (Remaining() < 4) return false;
        const uint8_t* p = Here();
        *value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
        position += 4;
        return true;
    }
    bool ReadI32(int32_t* value) {
        uint32_t word;
        if (!ReadU32(&word)) return false;
        *value = static_cast<int32_t>(word);
        return true;
    }
    bool ReadF32(float* value) {
        uint32_t word;
        if (!ReadU32(&word)) return false;
        std::memcpy(value, &word, sizeof word);
        return true;
    }
};
