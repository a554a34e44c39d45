// The "SPRT" record reader. Every read goes through a cursor over the chunk, so no field,
// page-entry list or mask can be read from outside it whatever the bytes say.
#include "resources/Sprite_Load.h"

#include "core/Byte_Reader.h"
#include "core/Console_Output.h"
#include "gfx/GR_TPage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using RecordCursor = ByteCursor;

// The format attribute lets the compiler check each call's arguments against its format string, as
// it does for printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Builds an error text in a fixed buffer. vsnprintf ends the text with a zero and cuts it at 255
// characters, so a long value shortens the message instead of overrunning the buffer.
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Reads `count` page-entry offsets and finds each in the page-entry table (0 stays null).
bool ReadPageEntries(RecordCursor* cursor, int32_t count, std::vector<TPageEntry*>* entries, std::string* error) {
    // Dividing the bytes left by 4 avoids a product that could overflow: with 10 bytes left, a
    // count of 2 passes and 3 fails. The test comes before the list is sized, so a corrupt count
    // cannot ask for a huge allocation.
    if (count < 0 || static_cast<size_t>(count) > cursor->Remaining() / 4) {
        *error = Format("%d frame page entries run past the end of the chunk", count);
        return false;
    }
    entries->assign(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        // The result needs no check, because the count test above has shown that four bytes remain
        // for each entry.
        cursor->U32(&offset);
        // The slot keeps the null given by assign, so code that walks the entries must expect null
        // ones.
        if (offset == 0) continue;
        TPageEntry* entry = GR_PageEntry_AtOffset(offset);
        if (entry == nullptr) {
            *error = Format("frame %d: offset %u is not a texture page entry", i, offset);
            // The list stays partly filled here; Sprite_ReadRecord clears the whole sprite when a
            // reader fails.
            return false;
        }
        (*entries)[static_cast<size_t>(i)] = entry;
    }
    return true;
}

// Page entries, mask count and packed masks of a bitmap sprite.
bool ReadBitmapFrames(RecordCursor* cursor, CSprite* sprite, std::string* error) {
    // The caller must have set frame_count, width, height and the origin first: the list length,
    // mask size and radius come from them. A frame count of 0 reads no entries.
    if (!ReadPageEntries(cursor, sprite->frame_count, &sprite->page_entries, error)) return false;
    int32_t mask_count = 0;
    if (!cursor->I32(&mask_count)) {
        *error = "mask count runs past the end of the chunk";
        return false;
    }
    // A mask count of zero or less is no error: the sprite simply gets no packed masks, and
    // DecodeMasks then has nothing to unpack.
    if (mask_count > 0) {
        // One shared mask, or one per frame; anything more would only make the unpacked
        // masks grow without bound.
        int32_t most = sprite->frame_count > 1 ? sprite->frame_count : 1;
        if (mask_count > most) {
            *error = Format("mask count %d does not fit frame count %d", mask_count, sprite->frame_count);
            return false;
        }
        // Each mask row is padded to whole bytes. A 10 x 4 frame has rows of (10 + 7) / 8 = 2
        // bytes, so one mask takes 8 bytes.
        size_t row_bytes = (static_cast<size_t>(sprite->width) + 7) / 8;
        size_t available = cursor->Remaining();
        size_t mask_bytes = row_bytes * static_cast<size_t>(sprite->height);
        // The row test comes first on purpose: once it passes, row_bytes times height is at most
        // the bytes left, so mask_bytes has not wrapped and the second division can rely on it.
        if ((row_bytes != 0 && static_cast<size_t>(sprite->height) > available / row_bytes) ||
            (mask_bytes != 0 && static_cast<size_t>(mask_count) > available / mask_bytes)) {
            *error = Format("%d masks of %d x %d pixels run past the end of the chunk", mask_count, sprite->width,
                            sprite->height);
            return false;
        }
        sprite->packed_mask_count = mask_count;
        // This points into the chunk and copies nothing, so the chunk's bytes must stay in memory
        // as long as DecodeMasks may still unpack from them.
        sprite->packed_masks = cursor->Here();
        sprite->packed_mask_bytes = mask_bytes * static_cast<size_t>(mask_count);
        // Three frames with three masks are separate; three frames with one mask share it. A
        // single frame with a single mask also counts as separate.
        sprite->separate_masks = mask_count == sprite->frame_count;
        cursor->Skip(sprite->packed_mask_bytes);
    }
    sprite->bounding_radius = sprite->ComputeBoundingRadius();
    return true;
}

// Reads the version word, which only decides whether a counted list of page entries follows (from
// version 8 on), and hands the rest of the chunk to LoadVector.
bool ReadVectorHeader(RecordCursor* cursor, CSprite* sprite, const char* name, std::string* error) {
    int32_t version = 0;
    if (!cursor->I32(&version)) {
        *error = "vector data version runs past the end of the chunk";
        return false;
    }
    if (version >= 8) {
        int32_t count = 0;
        if (!cursor->I32(&count)) {
            *error = "page entry count runs past the end of the chunk";
            return false;
        }
        if (!ReadPageEntries(cursor, count, &sprite->page_entries, error)) return false;
    }
    // The vector data runs at most to the end of the chunk. Bad data leaves this sprite without
    // frames (the rest of the game loads), and says so on the console.
    sprite->vector_from_game_file = true;
    std::string why;
    if (!sprite->LoadVector(std::span<const uint8_t>(cursor->Here(), cursor->Remaining()), sprite->origin_x,
                            sprite->origin_y, &why)) {
        g_DebugConsole->Output("SPRT chunk: sprite \"%s\": bad vector data (%s); loaded empty\n", name ? name : "",
                               why.c_str());
        sprite->frame_count = 0;
    }
    // Bad vector data still returns true, because a false would make Sprite_Load drop the whole
    // table and not just this sprite.
    return true;
}

// Checks that the two texts and the image fit, then keeps a pointer to them. Nothing is parsed
// here; Sprite_Load calls Sprite_BuildSkeleton after every record has been read and named.
bool ReadSkeletonHeader(RecordCursor* cursor, CSprite* sprite, std::string* error) {
    int32_t version = 0;
    if (!cursor->I32(&version)) {
        *error = "skeleton version runs past the end of the chunk";
        return false;
    }
    for (int32_t& value : sprite->skeleton_values) {
        if (!cursor->I32(&value)) {
            *error = "skeleton header runs past the end of the chunk";
            return false;
        }
    }
    int32_t skeleton_length = sprite->skeleton_values[0];
    int32_t atlas_length = sprite->skeleton_values[1];
    // The signs are tested before the casts, since a negative length would turn into a huge
    // size_t. Two non-negative 32-bit lengths cannot overflow the sum.
    if (skeleton_length < 0 || atlas_length < 0 ||
        static_cast<size_t>(skeleton_length) + static_cast<size_t>(atlas_length) > cursor->Remaining()) {
        *error =
            Format("skeleton texts of %d and %d bytes run past the end of the chunk", skeleton_length, atlas_length);
        return false;
    }
    // The page image follows the two texts.
    int32_t image_length = sprite->skeleton_values[2];
    // The test above proved that both texts fit, so these subtractions cannot wrap. With 1000
    // bytes left and texts of 300 and 200, the image may take up to 500.
    if (image_length < 0 || static_cast<size_t>(image_length) > cursor->Remaining() -
                                                                    static_cast<size_t>(skeleton_length) -
                                                                    static_cast<size_t>(atlas_length)) {
        *error = Format("skeleton page image of %d bytes runs past the end of the chunk", image_length);
        return false;
    }
    sprite->skeleton_data = cursor->Here();
    // The size covers everything up to the end of the chunk, not just the three checked lengths.
    sprite->skeleton_data_bytes = cursor->Remaining();
    sprite->frame_count = SPRITE_SKELETON_FRAME_COUNT;
    return true;
}

} // namespace

bool Sprite_ReadRecord(CSprite* sprite, const ByteReader& chunk, bool version2, uint32_t record_offset,
                       std::string* error) {
    sprite->Clear();
    RecordCursor cursor(chunk, record_offset);
    // The fixed head is 15 words of 4 bytes: the name offset and the 14 values below. This one
    // test covers all of those reads, so their results are not checked.
    if (cursor.Remaining() < 60) {
        *error = "record runs past the end of the chunk";
        return false;
    }
    uint32_t name_offset = 0;
    int32_t words[14];
    const char* name = nullptr;
    cursor.U32(&name_offset);
    for (int32_t& word : words) cursor.I32(&word);
    if (!chunk.Text(name_offset, &name)) {
        *error = Format("name offset %u does not name a text in the game file", name_offset);
        return false;
    }
    // Negative sizes must stop here, because the mask arithmetic later casts width and height to
    // size_t.
    if (words[0] < 0 || words[1] < 0) {
        *error = Format("bad size %d x %d", words[0], words[1]);
        return false;
    }
    sprite->width = words[0];
    sprite->height = words[1];
    // The record stores left, right, bottom, top, while Sprite_Rect takes left, top, right,
    // bottom; hence the order 2, 5, 3, 4.
    sprite->bbox = Sprite_Rect{words[2], words[5], words[3], words[4]};
    sprite->transparent = words[6] != 0;
    sprite->smooth = words[7] != 0;
    sprite->preload = words[8] != 0;
    sprite->bbox_mode = words[9];
    sprite->precise = words[10] != 0;
    sprite->origin_x = words[11];
    sprite->origin_y = words[12];
    int32_t frame_count = words[13];
    if (frame_count < -1) {
        *error = Format("bad frame count %d", frame_count);
        return false;
    }

    bool ok = true;
    sprite->kind = SPRITE_KIND_BITMAP;
    sprite->frame_count = frame_count;
    // A count of -1 is a marker for the extended layout, which names the sprite kind itself. Zero
    // or more means a plain bitmap with that many frames.
    if (frame_count == -1) {
        int32_t layout_version = 0;
        ok = cursor.I32(&layout_version) && cursor.I32(&sprite->kind);
        if (ok && version2) ok = cursor.F32(&sprite->playback_speed) && cursor.I32(&sprite->speed_type);
        if (!ok) {
            *error = "extended header runs past the end of the chunk";
            sprite->Clear();
            return false;
        }
        // The marker must not survive as a count. The skeleton reader sets its own count, and an
        // extended bitmap outside version-2 mode stays at 0 frames.
        sprite->frame_count = 0;
        // Only the extended layout of version-2 files carries a frame-count word of its own.
        if (sprite->kind == SPRITE_KIND_BITMAP && version2) {
            if (!cursor.I32(&sprite->frame_count) || sprite->frame_count < 0) {
                *error = "bad or missing frame count";
                sprite->Clear();
                return false;
            }
        }
    }
    switch (sprite->kind) {
    case SPRITE_KIND_BITMAP:
        ok = ReadBitmapFrames(&cursor, sprite, error);
        break;
    case SPRITE_KIND_VECTOR:
        ok = ReadVectorHeader(&cursor, sprite, name, error);
        break;
    case SPRITE_KIND_SKELETON:
        ok = ReadSkeletonHeader(&cursor, sprite, error);
        break;
    default:
        *error = Format("unknown sprite kind %d", sprite->kind);
        ok = false;
        break;
    }
    // A reader can fail after filling some fields, so the sprite is emptied rather than left half
    // loaded.
    if (!ok) sprite->Clear();
    return ok;
}
