/*
 * Turns sprite definitions into the bytes of "SPRT" records. EncodeSpriteRecord writes a whole
 * record in one forward pass, asking SpriteHasFrameList whether frame pointers belong in it and
 * passing each mask through PackSpriteMask. SkeletonKindData builds a separate byte block that a
 * caller can supply as the definition's kind_data, which the encoder copies unchanged. Nothing is
 * kept between calls, but the two predicates and the encoder must change together, as they
 * describe the same layout.
 */
#include "gamefile/GameFile_Sprites.h"

#include "skeleton/Skeleton_Scramble.h"

namespace gamefile {

// A plain record has the list in both modes, while an extended kind 0 record has it only in
// version-2 mode.
bool SpriteHasFrameList(const SpriteDef& sprite, bool version2) {
    bool bitmap = !sprite.extended || sprite.kind == 0;
    return bitmap && (!sprite.extended || version2);
}

bool SpriteListsPageEntries(const SpriteDef& sprite, bool version2) {
    return SpriteHasFrameList(sprite, version2) ||
           (sprite.extended && sprite.kind == 1 && sprite.vector && sprite.vector->version >= 8);
}

std::vector<uint8_t> SkeletonKindData(const std::string& json, const std::string& atlas,
                                      const std::vector<uint8_t>& png, int32_t page_width, int32_t page_height,
                                      bool scramble) {
    std::vector<uint8_t> data;
    auto word = [&data](int32_t value) {
        // The cast to unsigned comes before the shift, so a negative value keeps its two's
        // complement bytes: -1 gives FF FF FF FF.
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    };
    word(1); // version
    word(static_cast<int32_t>(json.size()));
    word(static_cast<int32_t>(atlas.size()));
    word(static_cast<int32_t>(png.size()));
    word(page_width);
    word(page_height);
    for (const std::string* text : {&json, &atlas}) {
        // The start is kept as an index because the insert may reallocate the vector; the pointer
        // is formed only afterwards. Each text is scrambled in place and on its own, so the
        // lengths written above still hold.
        const size_t at = data.size();
        data.insert(data.end(), text->begin(), text->end());
        if (scramble) skeleton_scramble::Scramble(data.data() + at, text->size());
    }
    data.insert(data.end(), png.begin(), png.end());
    return data;
}

// For width 10 a row takes (10 + 7) / 8 = 2 bytes, and the pixel at x = 9 sets 0x80 >> 1 = 0x40 in
// the second. Unused low bits of a row stay 0.
std::vector<uint8_t> PackSpriteMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height) {
    size_t row_bytes = (static_cast<size_t>(width) + 7) / 8;
    std::vector<uint8_t> packed(row_bytes * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // A mask shorter than width x height leaves the missing pixels clear; surplus bytes
            // are ignored.
            if (at < mask.size() && mask[at] != 0)
                packed[static_cast<size_t>(y) * row_bytes + x / 8] |= 0x80 >> (x % 8);
        }
    return packed;
}

void EncodeSpriteRecord(Blob& out, const SpriteDef& sprite, const Ref& name, const std::vector<Ref>& frames,
                        bool version2) {
    out.Pointer(name);
    for (int32_t word : {sprite.width, sprite.height, sprite.bbox_left, sprite.bbox_right, sprite.bbox_bottom,
                         sprite.bbox_top, sprite.transparent, sprite.smooth, sprite.preload, sprite.bbox_mode,
                         sprite.precise, sprite.origin_x, sprite.origin_y})
        out.I32(word);
    const bool bitmap = !sprite.extended || sprite.kind == 0;
    if (sprite.extended) {
        out.I32(-1);
        out.I32(1); // layout version
        out.I32(sprite.kind);
        if (version2) {
            out.F32(sprite.playback_speed);
            out.I32(sprite.speed_type);
        }
        // In the other mode an extended bitmap gets neither count nor pointers, and its mask count
        // follows the kind directly.
        if (bitmap && version2) out.I32(static_cast<int32_t>(frames.size()));
    } else {
        out.I32(static_cast<int32_t>(frames.size()));
    }
    if (SpriteHasFrameList(sprite, version2)) {
        for (const Ref& frame : frames) out.Pointer(frame);
    }
    if (bitmap) {
        out.I32(static_cast<int32_t>(sprite.masks.size()));
        for (const auto& mask : sprite.masks) out.Raw(PackSpriteMask(mask, sprite.width, sprite.height));
    }
    if (sprite.extended && sprite.kind == 1 && sprite.vector) {
        out.I32(sprite.vector->version);
        // This threshold must match the one in SpriteListsPageEntries.
        if (sprite.vector->version >= 8) {
            out.I32(static_cast<int32_t>(frames.size()));
            for (const Ref& entry : frames) out.Pointer(entry);
        }
        out.Raw(EncodeVectorData(*sprite.vector));
    }
    out.Raw(sprite.kind_data);
    out.Align(4);
}

} // namespace gamefile
