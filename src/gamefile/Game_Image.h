// Bounded access to a loaded game file image. Every read names an offset from the start of the
// image and fails, instead of reading past the end, when the bytes are not all inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class GameImage {
public:
    GameImage() = default;
    GameImage(uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    std::span<uint8_t> Bytes() const { return {data_, size_}; }

    // True when [offset, offset + length) lies inside the image.
    bool Contains(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

    bool U32(uint64_t offset, uint32_t* out) const;
    bool I32(uint64_t offset, int32_t* out) const;
    bool U16(uint64_t offset, uint16_t* out) const;
    bool I16(uint64_t offset, int16_t* out) const;
    bool U64(uint64_t offset, uint64_t* out) const;
    bool F32(uint64_t offset, float* out) const;

    // A text referred to by offset: 0 gives null; otherwise its terminating NUL must lie inside
    // the image.
    bool Text(uint64_t offset, const char** out) const;

    void SetU32(uint64_t offset, uint32_t value);
    void SetI16(uint64_t offset, int16_t value);

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
