/*
 * Builds a sprite image in passes over the same slots: names, then page entries, then records, so
 * that each record is written with offsets that are already final. The record bytes come from the
 * shared gamefile encoder; the code here places them and fills in the offset table and the sizes.
 * Input registers the image's page entries in the global page-entry table and the destructor
 * empties it again, so images whose Input was called share that one table.
 */
#include "support/Sprite_Chunk_Builder.h"

#include "gfx/GR_TPage.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstring>

namespace {

void Put32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}
void SpriteChunkPutTag(std::vector<uint8_t>* out, const char* tag) {
    out->insert(out->end(), tag, tag + 4);
}
void Pad4(std::vector<uint8_t>* out) {
    while (out->size() % 4 != 0) out->push_back(0);
}

} // namespace

void Sprite_Chunk_Image::Poke32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// The flag is still false in what Build returns, so an image that never went through Input leaves
// the table alone when it goes.
Sprite_Chunk_Image::~Sprite_Chunk_Image() {
    if (listed_entries) GR_PageEntry_ClearTable();
}

ChunkInput Sprite_Chunk_Image::Input(bool version2) {
    GR_PageEntry_SetTable(bytes.data(), bytes.size(), page_entry_offsets);
    listed_entries = true;
    ChunkInput input = Chunk_InputOver(bytes, "SPRT", chunk_offset, chunk_size);
    input.version2 = version2;
    return input;
}

// Fields are 16 bits wide, low byte first, so field 1 is at bytes 2 and 3. The cast to int16_t
// restores the sign: FF FF reads as -1.
static int32_t EntryField(const TPageEntry* entry, int field) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(entry) + 2 * field;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
int32_t Sprite_Fixture_EntrySlot(const TPageEntry* entry) {
    return EntryField(entry, 0);
}
int32_t Sprite_Fixture_EntryFrame(const TPageEntry* entry) {
    return EntryField(entry, 1);
}

Sprite_Chunk_Builder& Sprite_Chunk_Builder::Add(const Sprite_Fixture& sprite) {
    slots_.emplace_back(sprite);
    return *this;
}

Sprite_Chunk_Builder& Sprite_Chunk_Builder::AddEmptySlot() {
    slots_.emplace_back(std::nullopt);
    return *this;
}

std::vector<uint8_t> Sprite_Chunk_Builder::PackMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height) {
    return gamefile::PackSpriteMask(mask, width, height);
}

// The records are placed at known image offsets, so every pointer word is written as the offset
// it was given: each reference is local to a section starting at image offset 0.
std::vector<uint8_t> Sprite_Chunk_Builder::EncodeRecord(const Sprite_Fixture& sprite, uint32_t name_offset,
                                                        const std::vector<uint32_t>& page_entries, bool version2) {
    using gamefile::Ref;
    gamefile::Blob record;
    std::vector<Ref> frames;
    // 0 can stand for no entry, since image offset 0 holds the FORM tag.
    for (uint32_t entry : page_entries) frames.push_back(entry == 0 ? Ref::Null() : Ref::Local(0, entry));
    gamefile::EncodeSpriteRecord(record, sprite, name_offset == 0 ? Ref::Null() : Ref::Local(0, name_offset), frames,
                                 version2);
    for (const gamefile::Blob::Fixup& fixup : record.Fixups()) record.SetU32(fixup.at, fixup.target.offset);
    return record.Bytes();
}

Sprite_Chunk_Image Sprite_Chunk_Builder::Build(bool version2) const {
    Sprite_Chunk_Image image;
    std::vector<uint8_t>& out = image.bytes;
    SpriteChunkPutTag(&out, "FORM");
    Put32(&out, 0);

    std::vector<uint32_t> name_offsets(slots_.size(), 0);
    SpriteChunkPutTag(&out, "STRG");
    Put32(&out, 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) continue;
        name_offsets[i] = static_cast<uint32_t>(out.size());
        out.insert(out.end(), slots_[i]->name.begin(), slots_[i]->name.end());
        out.push_back(0);
    }
    Pad4(&out);

    SpriteChunkPutTag(&out, "TPAG");
    Put32(&out, 0);
    image.frame_entries.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) continue;
        // Entries are made for the records that list them (frames, or a vector record's page entries).
        bool listed = gamefile::SpriteListsPageEntries(*slots_[i], version2);
        // A sprite whose record lists no entries keeps an empty frame_entries list, and
        // EncodeRecord is then given none.
        for (int32_t f = 0; listed && f < slots_[i]->frames; ++f) {
            uint32_t offset = static_cast<uint32_t>(out.size());
            image.frame_entries[i].push_back(offset);
            image.page_entry_offsets.push_back(offset);
            // Eleven 16-bit fields make the 22 bytes of an entry. Slot 3, frame 1 begins 03 00 01
            // 00, which the two Sprite_Fixture_Entry functions read back as 3 and 1.
            const int16_t fields[11] = {static_cast<int16_t>(i), static_cast<int16_t>(f), 1, 1, 0, 0, 1, 1, 1, 1, 0};
            for (int16_t field : fields) {
                out.push_back(static_cast<uint8_t>(field));
                out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(field) >> 8));
            }
        }
    }
    // A single entry of 22 bytes needs 2 bytes of padding here, two entries (44 bytes) need none.
    Pad4(&out);

    SpriteChunkPutTag(&out, "SPRT");
    size_t size_at = out.size();
    Put32(&out, 0);
    image.chunk_offset = out.size();
    Put32(&out, static_cast<uint32_t>(slots_.size()));
    size_t table_at = out.size();
    // The whole table is reserved before the first record, so with two slots that record starts 12
    // bytes into the body: 4 for the count and 8 for the table. The words of empty slots stay 0.
    out.resize(out.size() + 4 * slots_.size(), 0);
    image.record_offsets.assign(slots_.size(), 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) continue;
        uint32_t offset = static_cast<uint32_t>(out.size());
        image.record_offsets[i] = offset;
        std::vector<uint8_t> record = EncodeRecord(*slots_[i], name_offsets[i], image.frame_entries[i], version2);
        out.insert(out.end(), record.begin(), record.end());
        for (int b = 0; b < 4; ++b) out[table_at + 4 * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    }
    image.chunk_size = out.size() - image.chunk_offset;
    // This size runs from the count word to the end of the last record, without the SPRT tag and
    // the size word itself.
    image.Poke32(size_at, static_cast<uint32_t>(image.chunk_size));
    image.Poke32(4, static_cast<uint32_t>(out.size() - 8));
    return image;
}
