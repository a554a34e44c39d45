// The one checked reader of bytes from outside the program: a game file image and its chunks, an
// audio group file, an image file, vector sprite data. Every read names an offset from the start
// of the bytes (the file) and fails, instead of reading past it, when what it reads does not lie
// wholly inside the reader's part.
//
// A part is a range of the file read with the file's own offsets: the chunk a record list belongs
// to, so that a count, a record or an offset the file gives cannot lead a read out of its chunk.
// A whole-file reader is its own part. Texts are the exception: records name them by offset and
// they lie wherever the file keeps its strings, so a text is checked against the whole file.
//
// A list is a count and that many 32-bit words after it. A list of offsets lies inside the part,
// and so does every record it points at (0 stands for an empty slot). A damaged list is refused
// with one of three texts, which the caller puts after what the list belongs to:
//   "too short for its count"                     the count word does not lie inside the part
//   "count <n> runs past the chunk"               the part ends before the n words or items
//   "record <i> at <offset> lies outside the chunk"  offset i points outside the part
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0), end_(size_) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    // The start and the size of the whole file, whatever the part.
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // The part: [Begin(), End()) of the file.
    uint64_t Begin() const { return begin_; }
    uint64_t End() const { return end_; }

    // True when [offset, offset + length) lies inside the part.
    bool Contains(uint64_t offset, uint64_t length) const {
        return offset >= begin_ && offset <= end_ && length <= end_ - offset;
    }
    // The range [offset, offset + length) of this part as a part of its own, read with the same
    // offsets. A range that does not lie inside this part gives an empty part: every read fails.
    ByteReader Part(uint64_t offset, uint64_t length) const;

    // Little-endian numbers inside the part; false (and `out` as it was) outside it.
    bool U8(uint64_t offset, uint8_t* out) const;
    bool U16(uint64_t offset, uint16_t* out) const;
    bool I16(uint64_t offset, int16_t* out) const;
    bool U32(uint64_t offset, uint32_t* out) const;
    bool I32(uint64_t offset, int32_t* out) const;
    bool U64(uint64_t offset, uint64_t* out) const;
    bool F32(uint64_t offset, float* out) const;
    // `length` bytes at `offset` inside the part, used in place.
    bool Block(uint64_t offset, uint64_t length, const uint8_t** out) const;

    // The zero-terminated text at `offset` of the file: offset 0 gives null; otherwise the text
    // and its terminator must lie inside the file.
    bool Text(uint64_t offset, const char** out) const;

    // The count at `at` of the items of `item_bytes` bytes each that follow it. False with the
    // damaged-list text when the count word or the items leave the part; `count` then holds how
    // many whole items do fit (0 without a count word).
    bool Count(uint64_t at, uint64_t item_bytes, uint32_t* count, std::string* error) const;
    // The words of the list at `at` (numbers, not offsets).
    bool Words(uint64_t at, std::vector<uint32_t>* words, std::string* error) const;
    // Offset `index` of the list at `at`, whose count Count has taken: false with the
    // damaged-list text when it is not 0 and points outside the part.
    bool ListEntry(uint64_t at, uint32_t index, uint32_t* offset, std::string* error) const;
    // Every offset of the list at `at`, each checked as ListEntry does.
    bool List(uint64_t at, std::vector<uint32_t>* offsets, std::string* error) const;
    // The list at the start of the part: a list chunk's own record list.
    bool List(std::vector<uint32_t>* offsets, std::string* error) const { return List(begin_, offsets, error); }
    // A list that a record names by its offset, where 0 names none (an empty list).
    bool OptionalList(uint64_t at, std::vector<uint32_t>* offsets, std::string* error) const {
        offsets->clear();
        return at == 0 || List(at, offsets, error);
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint64_t begin_ = 0, end_ = 0;
};

// A reader that walks forward through a part: each read takes the bytes at its position and
// moves past them; a read that does not fit before the part's end fails and leaves the position
// where it was.
class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const ByteReader& part, uint64_t position) : part_(part), position_(position) {}

    uint64_t Position() const { return position_; }
    // The bytes left before the end of the part (0 when the position is not inside it).
    uint64_t Remaining() const {
        return position_ >= part_.Begin() && position_ <= part_.End() ? part_.End() - position_ : 0;
    }
    const uint8_t* Here() const { return part_.Data() + position_; }
    // True when `count` items of `size` bytes each fit in what is left (no overflow).
    bool Fits(int64_t count, uint64_t size) const {
        return count >= 0 && (size == 0 || static_cast<uint64_t>(count) <= Remaining() / size);
    }
    bool Skip(uint64_t bytes);
    bool U32(uint32_t* out) { return Take(part_.U32(position_, out), 4); }
    bool I32(int32_t* out) { return Take(part_.I32(position_, out), 4); }
    bool F32(float* out) { return Take(part_.F32(position_, out), 4); }

private:
    bool Take(bool read, uint64_t bytes) {
        if (read) position_ += bytes;
        return read;
    }

    ByteReader part_;
    uint64_t position_ = 0;
};
