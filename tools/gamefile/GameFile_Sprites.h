// The "SPRT" record encoder, shared by the writer and by tests that place records by hand.
//
// A record: name pointer, thirteen words (size, box, flags, origin), then either the frame
// count and the frames' page-entry pointers, or the extended layout (-1, layout version 1, kind,
// and in version-2 mode the playback speed and type, then for bitmaps the frame list); bitmap
// records end with their masks (count, then rows of (width + 7) / 8 bytes, bit 7 leftmost).
#pragma once

#include "gamefile/GameFile_Blob.h"
#include "gamefile/GameFile_Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamefile {

struct SpriteDef {
    std::string name = "spr_fixture";
    int32_t width = 8;
    int32_t height = 8;
    int32_t bbox_left = 0, bbox_right = 7, bbox_bottom = 7, bbox_top = 0;
    int32_t transparent = 1, smooth = 0, preload = 1;
    int32_t bbox_mode = 0;
    int32_t precise = 1;
    int32_t origin_x = 0, origin_y = 0;
    // Frame count for builders that make the entries themselves.
    int32_t frames = 1;
    // Writer: the TPAG entry index of each frame (the frame count is their number).
    std::vector<int> entries{};
    // Unpacked masks (width x height bytes, non-zero solid); packed by the encoder.
    std::vector<std::vector<uint8_t>> masks{};

    // Extended layout (frame count word -1) with this kind.
    bool extended = false;
    int32_t kind = 0;
    float playback_speed = 30.0f;
    int32_t speed_type = 0;
    // Bytes appended after the kind's fields (vector data, skeleton header and data).
    std::vector<uint8_t> kind_data{};
    // Kind 1: the vector data, written after its version word (the data's own version) and, from
    // version 8 on, the list of `entries` as page-entry pointers.
    std::optional<VectorDef> vector{};
};

// Whether a record of this definition carries a frame list (bitmap records, and extended
// bitmap records only in version-2 mode).
bool SpriteHasFrameList(const SpriteDef& sprite, bool version2);

// Whether the record lists page-entry pointers: a frame list, or a kind-1 record of vector
// version 8 or more.
bool SpriteListsPageEntries(const SpriteDef& sprite, bool version2);

// Appends one record; `name` and `frames` become pointer words.
void EncodeSpriteRecord(Blob& out, const SpriteDef& sprite, const Ref& name, const std::vector<Ref>& frames,
                        bool version2);

// The kind data of a skeleton sprite record (kind 2): a version word, the lengths of the skeleton
// text, the atlas text and the page image, the page's width and height, then the two texts (each
// hidden with the runner's key unless `scramble` is false) and the PNG page.
std::vector<uint8_t> SkeletonKindData(const std::string& json, const std::string& atlas,
                                      const std::vector<uint8_t>& png, int32_t page_width, int32_t page_height,
                                      bool scramble = true);

// Packs one mask: rows of (width + 7) / 8 bytes, bit 7 the leftmost pixel.
std::vector<uint8_t> PackSpriteMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height);

} // namespace gamefile
