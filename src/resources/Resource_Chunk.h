// Reading the list chunks of resources (BGND, FONT): a count, that many record offsets from the
// start of the game file image, and the records. Every read is checked against the chunk (records)
// or the image (texts, page entries); a failed read says what was wrong.
#pragma once

#include "gamefile/Chunk_Input.h"
#include "gfx/GR_TPage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

class ResourceChunk {
public:
    explicit ResourceChunk(const ChunkInput& input)
        : m_file(input.image.Bytes()), m_begin(input.chunk.offset),
          m_end(size_t(input.chunk.offset) + input.chunk.length) {}

    // The chunk lies inside the image.
    bool Valid() const { return m_begin <= m_file.size() && m_end <= m_file.size() && m_begin <= m_end; }
    size_t Begin() const { return m_begin; }
    size_t End() const { return m_end; }
    // [offset, offset + length) lies inside the chunk.
    bool Holds(uint64_t offset, uint64_t length) const {
        return offset >= m_begin && offset <= m_end && length <= m_end - offset;
    }
    // A little-endian word inside the chunk; false outside it.
    bool U32(uint64_t offset, uint32_t* value) const {
        if (!Holds(offset, 4)) return false;
        const uint8_t* p = m_file.data() + offset;
        *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    bool I32(uint64_t offset, int32_t* value) const {
        uint32_t word;
        if (!U32(offset, &word)) return false;
        *value = int32_t(word);
        return true;
    }
    bool F32(uint64_t offset, float* value) const {
        uint32_t word;
        if (!U32(offset, &word)) return false;
        std::memcpy(value, &word, 4);
        return true;
    }
    // The record offsets of the list (0 for an empty slot).
    bool List(std::vector<uint32_t>* offsets, std::string* error) const {
        uint32_t count = 0;
        if (!U32(m_begin, &count)) {
            *error = "too short for its record count";
            return false;
        }
        if (count > (m_end - m_begin - 4) / 4) {
            *error = "count " + std::to_string(count) + " runs past the chunk";
            return false;
        }
        offsets->resize(count);
        for (uint32_t i = 0; i < count; ++i) U32(m_begin + 4 + uint64_t(i) * 4, &(*offsets)[i]);
        return true;
    }
    // A zero-terminated text of the image, or null for offset 0 or a text that does not end inside it.
    const char* Text(uint32_t offset) const {
        if (offset == 0 || offset >= m_file.size()) return nullptr;
        const void* terminator = std::memchr(m_file.data() + offset, 0, m_file.size() - offset);
        return terminator ? reinterpret_cast<const char*>(m_file.data() + offset) : nullptr;
    }
    // A page entry used in place, or null when the offset does not hold one.
    TPageEntry* PageEntry(uint32_t offset) const { return GR_PageEntry_InImage(m_file.data(), m_file.size(), offset); }
    const uint8_t* At(size_t offset) const { return m_file.data() + offset; }

private:
    std::span<uint8_t> m_file;
    size_t m_begin, m_end;
};
