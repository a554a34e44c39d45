/*
 * Reads numbers, blocks, texts and lists out of a byte image, with each access checked against a
 * range before memory is touched. The number readers build on U8, U16 and U32, and the list
 * readers on Count, which bounds a list's length before its words are read. Failures come back as
 * false, and the list readers also give a reason through Refuse.
 */
#include "core/Byte_Reader.h"

#include <cstring>

namespace {

// Returning false lets a caller refuse and report in one statement; a null error drops the text.
bool Refuse(std::string* error, std::string detail) {
    if (error != nullptr) *error = std::move(detail);
    return false;
}

} // namespace

ByteReader ByteReader::Part(uint64_t offset, uint64_t length) const {
    ByteReader part = *this;
    // Contains has already shown that length fits before end_, so offset + length cannot wrap.
    if (Contains(offset, length)) {
        part.begin_ = offset;
        part.end_ = offset + length;
    } else {
        part.begin_ = part.end_ = begin_;
    }
    return part;
}

bool ByteReader::U8(uint64_t offset, uint8_t* out) const {
    if (!Contains(offset, 1)) return false;
    *out = data_[offset];
    return true;
}

bool ByteReader::U16(uint64_t offset, uint16_t* out) const {
    if (!Contains(offset, 2)) return false;
    *out = static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
    return true;
}

bool ByteReader::I16(uint64_t offset, int16_t* out) const {
    uint16_t value;
    if (!U16(offset, &value)) return false;
    *out = static_cast<int16_t>(value);
    return true;
}

bool ByteReader::U32(uint64_t offset, uint32_t* out) const {
    if (!Contains(offset, 4)) return false;
    const uint8_t* p = data_ + offset;
    *out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
    return true;
}

bool ByteReader::I32(uint64_t offset, int32_t* out) const {
    uint32_t value;
    if (!U32(offset, &value)) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool ByteReader::U64(uint64_t offset, uint64_t* out) const {
    uint32_t low, high;
    // Checking all 8 bytes at once means neither half can fail below, so low and high are both set
    // and out is never half written.
    if (!Contains(offset, 8)) return false;
    U32(offset, &low);
    U32(offset + 4, &high);
    *out = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool ByteReader::F32(uint64_t offset, float* out) const {
    uint32_t bits;
    if (!U32(offset, &bits)) return false;
    // Copying the bits keeps their exact pattern without breaking the aliasing rules.
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

bool ByteReader::Block(uint64_t offset, uint64_t length, const uint8_t** out) const {
    if (!Contains(offset, length)) return false;
    *out = data_ + offset;
    return true;
}

bool ByteReader::Text(uint64_t offset, const char** out) const {
    if (offset == 0) {
        *out = nullptr;
        return true;
    }
    // The offset test must come first, or size_ - offset would wrap and memchr would run past the
    // file.
    if (offset >= size_ || std::memchr(data_ + offset, 0, size_ - offset) == nullptr) return false;
    *out = reinterpret_cast<const char*>(data_ + offset);
    return true;
}

bool ByteReader::Count(uint64_t at, uint64_t item_bytes, uint32_t* count, std::string* error) const {
    *count = 0;
    if (!U32(at, count)) return Refuse(error, "too short for its count");
    // The count word was read, so at + 4 is not past end_. Dividing avoids the overflow of count
    // times item_bytes, which must not be 0. With 18 bytes left and 4-byte items, fit is 4, so a
    // count of 5 is refused and cut to 4.
    const uint64_t fit = (end_ - (at + 4)) / item_bytes;
    if (*count <= fit) return true;
    std::string detail = "count " + std::to_string(*count) + " runs past the chunk";
    *count = static_cast<uint32_t>(fit);
    return Refuse(error, std::move(detail));
}

bool ByteReader::Words(uint64_t at, std::vector<uint32_t>* words, std::string* error) const {
    uint32_t count;
    words->clear();
    if (!Count(at, 4, &count, error)) return false;
    // Count has bounded the number by the bytes present, so a damaged count cannot ask for a huge
    // allocation.
    words->resize(count);
    for (uint32_t i = 0; i < count; ++i) U32(at + 4 + 4ull * i, &(*words)[i]);
    return true;
}

bool ByteReader::ListEntry(uint64_t at, uint32_t index, uint32_t* offset, std::string* error) const {
    *offset = 0;
    if (!U32(at + 4 + 4ull * index, offset)) return Refuse(error, "too short for its count");
    // Just the record's first byte is checked here; reads of the rest do their own checks.
    if (*offset == 0 || Contains(*offset, 1)) return true;
    return Refuse(error,
                  "record " + std::to_string(index) + " at " + std::to_string(*offset) + " lies outside the chunk");
}

bool ByteReader::List(uint64_t at, std::vector<uint32_t>* offsets, std::string* error) const {
    uint32_t count;
    offsets->clear();
    if (!Count(at, 4, &count, error)) return false;
    offsets->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!ListEntry(at, i, &(*offsets)[i], error)) {
            offsets->clear();
            return false;
        }
    }
    return true;
}

bool ByteCursor::Skip(uint64_t bytes) {
    // Comparing with what remains, not adding first, keeps a huge bytes from wrapping the
    // position.
    if (bytes > Remaining()) return false;
    position_ += bytes;
    return true;
}
