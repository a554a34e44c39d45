// Sprite frames made at run time: images loaded from files or downloaded data and cut into a
// strip of frames, screen and surface grabs, frames appended from other sprites, alpha taken
// from another sprite. Every change ends with the textures, owned page entries, bounding box
// and masks made again from the frame bitmaps, so they always match the bitmaps.
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Class.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "resources/Bitmap_Bitmap32.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_Loader.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Image_Decode.h"
#include "resources/Resource_Files.h"
#include "resources/Sprite_Skeleton.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Copies the pixels out, so the frame stays usable after the bitmap is gone. An invalid bitmap
// gives an empty frame, which HoldsPixels then rejects.
Sprite_FrameBitmap FrameOf(const CBitmap32& bitmap) {
    Sprite_FrameBitmap frame;
    if (!bitmap.IsValid()) return frame;
    frame.width = bitmap.GetWidth();
    frame.height = bitmap.GetHeight();
    const uint32_t* pixels = bitmap.GetData();
    frame.pixels.assign(pixels, pixels + size_t(frame.width) * size_t(frame.height));
    return frame;
}

// Guards the direct pixel indexing in Resized and SetAlphaFrom: the buffer must match the stated
// size exactly, not just be non-empty.
bool HoldsPixels(const Sprite_FrameBitmap& frame) {
    return frame.width > 0 && frame.height > 0 && frame.pixels.size() == size_t(frame.width) * size_t(frame.height);
}

// Nearest-neighbour copy at the given size (the frame itself when the size already matches).
Sprite_FrameBitmap Resized(const Sprite_FrameBitmap& frame, int32_t width, int32_t height) {
    // A frame without pixels comes back unchanged, so Merge still appends an entry for it and the
    // frame positions are kept.
    if (!HoldsPixels(frame) || width <= 0 || height <= 0 || (frame.width == width && frame.height == height))
        return frame;
    Sprite_FrameBitmap out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        // Rounds down: going from 2 rows to 4, rows 0, 1, 2, 3 read source rows 0, 0, 1, 1. As y
        // stays below height, sy stays below frame.height. The 64-bit product cannot overflow for
        // large images.
        const int64_t sy = int64_t(frame.height) * y / height;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t(frame.width) * x / width;
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = frame.pixels[size_t(sy * frame.width + sx)];
        }
    }
    return out;
}

// True when every frame has a bitmap of its own (frames on shared texture pages have none).
bool OwnsFrameBitmaps(const CSprite& sprite) {
    // A negative frame_count is raised to 0 first, since converting it to size_t would give a huge
    // number. A sprite with no frames and no shared entries passes, so frames can be added to it.
    return !sprite.HasSharedPageEntries() && sprite.bitmaps.size() >= size_t(std::max(sprite.frame_count, 0));
}

} // namespace

// Reads each frame's pixels back from its page entry. It stops with false at the first frame that
// has no entry or image, and the frames converted before that stay in bitmaps.
bool CSprite::BitmapsFromPages() {
    if (kind != SPRITE_KIND_BITMAP) return false;
    for (int32_t i = 0; i < frame_count; ++i) {
        const TPageEntry* entry = size_t(i) < page_entries.size() ? page_entries[size_t(i)] : nullptr;
        std::unique_ptr<CBitmap32> image(entry != nullptr ? Bitmap_FromPageEntry(*entry) : nullptr);
        if (image == nullptr) return false;
        // Puts frame i at index i: the first pass drops all old bitmaps, later passes change
        // nothing. It runs after the image check, so a failure on frame 0 leaves the old bitmaps
        // alone.
        bitmaps.resize(size_t(i));
        bitmaps.push_back(FrameOf(*image));
    }
    return true;
}

// The pointer refers into bitmaps, so it must not be kept across a call that changes or rebuilds
// the frames.
const Sprite_FrameBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
    if (kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= frame_count || size_t(frame) >= bitmaps.size())
        return nullptr;
    return HoldsPixels(bitmaps[size_t(frame)]) ? &bitmaps[size_t(frame)] : nullptr;
}

// Callers finish editing bitmaps and the sprite's settings before calling this. AddBitmap and
// Merge only append bitmaps and leave frame_count alone, relying on SetBitmapFrames to bring it up
// to date.
void CSprite::RebuildFromBitmaps() {
    // SetBitmapFrames drops the old textures and entries and takes the size of the first frame.
    std::vector<Sprite_FrameBitmap> frames = std::move(bitmaps);
    SetBitmapFrames(std::move(frames));
    CreateTextures();
    MakePageEntries();
    ComputeBBox();
    BuildMasks();
}

bool CSprite::LoadData(const uint8_t* data, size_t size, int32_t frames, bool precise_flag, bool transparent_flag,
                       bool smooth_flag, int32_t x_origin, int32_t y_origin, bool keep_alpha) {
    int image_width = -1, image_height = -1;
    uint32_t* pixels = data != nullptr ? Image_Decode(data, size, &image_width, &image_height) : nullptr;
    // Undecodable data returns before ClearContents, so the sprite keeps what it had.
    if (pixels == nullptr) return false;
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, image_width, image_height));
    MEM_FREE(pixels);
    std::unique_ptr<TBitmap> image(loader != nullptr ? loader->GetFrame(0) : nullptr);

    ClearContents();
    transparent = transparent_flag;
    smooth = smooth_flag;
    if (image == nullptr) {
        g_DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return true;
    }
    // A strip never has more frames than the image has columns, so no frame is 0 pixels wide.
    const int32_t count = std::clamp(frames, 1, std::max(image->GetWidth(), 1));
    // Whole-number division: an image 100 wide cut into 3 gives frames 33 wide and leaves column
    // 99 unused. Asking for 0 frames gives 1, and asking for 500 from 64 columns gives 64.
    const int32_t frame_width = image->GetWidth() / count, frame_height = image->GetHeight();
    // With keep_alpha the image's own alpha is kept, so both flags are switched off for this
    // conversion only; the sprite still records them as passed.
    const CBitmap32 whole(image.get(), keep_alpha ? false : transparent_flag, keep_alpha ? false : smooth_flag,
                          keep_alpha);
    std::vector<Sprite_FrameBitmap> strip;
    for (int32_t i = 0; i < count; ++i)
        strip.push_back(FrameOf(CBitmap32(&whole, i * frame_width, 0, frame_width, frame_height)));

    // Set after ClearContents and before the rebuild, so the box and masks are computed with these
    // values in place.
    origin_x = x_origin;
    origin_y = y_origin;
    bbox_mode = SPRITE_BBOX_AUTOMATIC;
    preload = true;
    precise = precise_flag;
    bitmaps = std::move(strip);
    RebuildFromBitmaps();
    return true;
}

bool CSprite::LoadFromName(const char* file_name, int32_t frames, bool precise_flag, bool transparent_flag,
                           bool smooth_flag, int32_t x_origin, int32_t y_origin, bool keep_alpha) {
    const Sprite_SkeletonHooks& skeletons = Resources_Hooks().skeletons;
    // Without the hook, a ".json" name falls through and is read as image data like any other
    // file.
    if (Sprite_IsSkeletonFileName(file_name) && skeletons.fromFile != nullptr) {
        // A skeleton that does not read has said why; it is not tried as an image.
        CSkeletonSprite* loaded = skeletons.fromFile(file_name);
        // The old contents are cleared only once the new skeleton exists, so a failed load leaves
        // the sprite as it was.
        if (loaded == nullptr) return false;
        ClearContents();
        kind = SPRITE_KIND_SKELETON;
        skeleton = loaded;
        frame_count = SPRITE_SKELETON_FRAME_COUNT;
        precise = precise_flag;
        transparent = transparent_flag;
        smooth = smooth_flag;
        origin_x = x_origin;
        origin_y = y_origin;
        return true;
    }
    std::vector<uint8_t> data;
    // The null check is needed here because Sprite_IsSkeletonFileName answers false for null
    // rather than stopping the load.
    if (file_name == nullptr || !Resource_ReadFile(file_name, &data)) return false;
    return LoadData(data.data(), data.size(), frames, precise_flag, transparent_flag, smooth_flag, x_origin, y_origin,
                    keep_alpha);
}

// A null or unreadable bitmap still clears the sprite and stores the flags and origin, but adds no
// frame. The bitmap's pixels are copied and it is not freed here.
void CSprite::CreateFromBitmap(IBitmap* bitmap, bool precise_flag, bool transparent_flag, bool smooth_flag,
                               bool preload_flag, int32_t x_origin, int32_t y_origin, bool keep_alpha) {
    ClearContents();
    transparent = transparent_flag;
    smooth = smooth_flag;
    preload = preload_flag;
    precise = precise_flag;
    origin_x = x_origin;
    origin_y = y_origin;
    bbox_mode = SPRITE_BBOX_AUTOMATIC;
    if (bitmap == nullptr) return;
    Sprite_FrameBitmap frame = FrameOf(CBitmap32(bitmap, transparent_flag, smooth_flag, keep_alpha));
    if (!HoldsPixels(frame)) return;
    bitmaps.push_back(std::move(frame));
    RebuildFromBitmaps();
}

bool CSprite::AddBitmap(IBitmap* bitmap, bool transparent_flag, bool smooth_flag, bool keep_alpha) {
    if (bitmap == nullptr || kind != SPRITE_KIND_BITMAP || !OwnsFrameBitmaps(*this)) return false;
    Sprite_FrameBitmap frame = FrameOf(CBitmap32(bitmap, transparent_flag, smooth_flag, keep_alpha));
    if (!HoldsPixels(frame)) return false;
    // The first frame sets the sprite's size and later ones are stretched to it: a 64 x 16 bitmap
    // added to a 32 x 32 sprite becomes 32 x 32.
    if (frame_count <= 0) {
        bitmaps.clear();
        width = frame.width;
        height = frame.height;
    }
    // Drops bitmaps beyond frame_count so the new one lands right after the last frame.
    // OwnsFrameBitmaps has ensured there are enough, so no empty frames are padded in.
    bitmaps.resize(size_t(frame_count));
    bitmaps.push_back(Resized(frame, width, height));
    RebuildFromBitmaps();
    return true;
}

void CSprite::Merge(const CSprite& source) {
    if (!OwnsFrameBitmaps(*this)) {
        Error_ReportRuntime("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!OwnsFrameBitmaps(source)) {
        Error_ReportRuntime("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    if (source.frame_count <= 0) return;
    if (frame_count <= 0) {
        bitmaps.clear();
        width = source.width;
        height = source.height;
    }
    // When a 3-frame sprite is merged with itself, this leaves 3 bitmaps, the copy takes those 3,
    // and the result has 6.
    bitmaps.resize(size_t(frame_count));
    // Copied first: the source may be this sprite.
    const std::vector<Sprite_FrameBitmap> added(source.bitmaps.begin(), source.bitmaps.begin() + source.frame_count);
    for (const Sprite_FrameBitmap& frame : added) bitmaps.push_back(Resized(frame, width, height));
    RebuildFromBitmaps();
}

void CSprite::SetAlphaFrom(const CSprite& source) {
    // Also keeps the modulo below from dividing by zero.
    if (source.frame_count <= 0) return;
    if (HasSharedPageEntries()) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                            false);
        return;
    }
    if (source.HasSharedPageEntries()) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    for (int32_t i = 0; i < frame_count && size_t(i) < bitmaps.size(); ++i) {
        Sprite_FrameBitmap& frame = bitmaps[size_t(i)];
        // Source frames repeat when there are fewer of them: 5 frames against 2 use 0, 1, 0, 1, 0.
        const size_t from = size_t(i % source.frame_count);
        if (from >= source.bitmaps.size() || !HoldsPixels(frame) || !HoldsPixels(source.bitmaps[from])) continue;
        const Sprite_FrameBitmap& mask = source.bitmaps[from];
        // Nothing is stretched here: pixels outside the overlap of the two frames keep their
        // alpha.
        const int32_t w = std::min(frame.width, mask.width), h = std::min(frame.height, mask.height);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t& pixel = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
                const uint32_t m = mask.pixels[size_t(y) * size_t(mask.width) + size_t(x)];
                const uint32_t brightness = ((m >> 16 & 0xFFu) + (m >> 8 & 0xFFu) + (m & 0xFFu)) / 3;
                // Alpha can only go down. A mask pixel 0x00FF8000 has brightness (255 + 128 + 0) /
                // 3 = 127, so alpha 255 becomes 127 while alpha 64 stays 64. The mask's own alpha
                // is ignored.
                pixel = (pixel & 0x00FFFFFFu) | std::min(pixel >> 24, brightness) << 24;
            }
        }
    }
    CreateTextures();
    MakePageEntries();
}
