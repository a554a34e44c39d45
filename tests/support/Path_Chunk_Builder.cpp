/*
 * Encodes path fixtures into a small image in memory and records where each part landed. Build
 * writes the names first, because a record stores the image offset of its name, then hands those
 * offsets and the body's start to EncodeBody. Sizes and record offsets are not known when their
 * words are written, so zeros go in first and SetWord fills them in later.
 */
#include "support/Path_Chunk_Builder.h"

#include "support/Chunk_Input_Fixture.h"

#include <cstring>

namespace {

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void PutFloat(std::vector<uint8_t>* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(out, bits);
}

void PutTag(std::vector<uint8_t>* out, const char* tag) {
    out->insert(out->end(), tag, tag + 4);
}

// The four bytes must already exist, since operator[] does not grow the vector; Poke32 uses at(),
// which throws past the end.
void SetWord(std::vector<uint8_t>* out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

void Path_Chunk_Image::Poke32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

ChunkInput Path_Chunk_Image::Input() {
    return Chunk_InputOver(bytes, "PATH", chunk_offset, chunk_size);
}

Path_Chunk_Builder& Path_Chunk_Builder::Add(const Path_Fixture& path) {
    slots_.emplace_back(path);
    return *this;
}

Path_Chunk_Builder& Path_Chunk_Builder::AddEmptySlot() {
    slots_.emplace_back(std::nullopt);
    return *this;
}

std::vector<uint8_t> Path_Chunk_Builder::EncodeBody(uint32_t body_offset,
                                                    const std::vector<uint32_t>& name_offsets) const {
    std::vector<uint8_t> body;
    PutWord(&body, static_cast<uint32_t>(slots_.size()));
    const size_t table_at = body.size();
    for (size_t i = 0; i < slots_.size(); ++i) PutWord(&body, 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].has_value()) continue;
        const Path_Fixture& path = *slots_[i];
        // Offsets count from the image start. With one slot and body_offset 20, the body so far is
        // the count and one table word, 8 bytes, so the record lands at 28. An empty slot is
        // skipped above and keeps its 0.
        SetWord(&body, table_at + i * 4, body_offset + static_cast<uint32_t>(body.size()));
        PutWord(&body, i < name_offsets.size() ? name_offsets[i] : 0);
        PutWord(&body, path.kind);
        PutWord(&body, path.closed);
        PutWord(&body, path.precision);
        PutWord(&body, static_cast<uint32_t>(path.points.size()));
        for (const PathPoint& p : path.points) {
            PutFloat(&body, p.x);
            PutFloat(&body, p.y);
            PutFloat(&body, p.speed);
        }
    }
    return body;
}

Path_Chunk_Image Path_Chunk_Builder::Build() const {
    Path_Chunk_Image image;
    std::vector<uint8_t>& out = image.bytes;
    PutTag(&out, "FORM");
    PutWord(&out, 0);

    std::vector<uint32_t> name_offsets(slots_.size(), 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].has_value() || !slots_[i]->name.has_value()) continue;
        // With the name "ab" in a single slot, the name starts at 8, its zero byte brings the size
        // to 11 and padding to 12, so the PATH tag is at 12, its size at 16 and the body at 20.
        name_offsets[i] = static_cast<uint32_t>(out.size());
        const std::string& name = *slots_[i]->name;
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    while (out.size() % 4 != 0) out.push_back(0);

    PutTag(&out, "PATH");
    const size_t size_at = out.size();
    PutWord(&out, 0);
    image.chunk_offset = out.size();
    const std::vector<uint8_t> body = EncodeBody(static_cast<uint32_t>(image.chunk_offset), name_offsets);
    out.insert(out.end(), body.begin(), body.end());
    image.chunk_size = body.size();
    SetWord(&out, size_at, static_cast<uint32_t>(body.size()));
    // The FORM size leaves out its own tag and size word, hence the 8.
    SetWord(&out, 4, static_cast<uint32_t>(out.size() - 8));

    for (size_t i = 0; i < slots_.size(); ++i) {
        // Reads each offset back from the finished table, past the count word, so record_offsets
        // agrees with the bytes written.
        const size_t at = image.chunk_offset + 4 + i * 4;
        image.record_offsets.push_back(static_cast<uint32_t>(out[at]) | static_cast<uint32_t>(out[at + 1]) << 8 |
                                       static_cast<uint32_t>(out[at + 2]) << 16 |
                                       static_cast<uint32_t>(out[at + 3]) << 24);
    }
    return image;
}
