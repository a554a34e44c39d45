// The background record: made from the game file, from bitmaps and decoded images, copied,
// given its own pixels; its texture and page entry; and its drawing back ends.
#include "resources/Background_Class.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Texture.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_Loader.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Image_Decode.h"
#include "resources/Resource_Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Degrees to radians with pi taken in single precision.
float Radians(float degrees) {
    return degrees * (3.1415927410125732f / 180.0f);
}

// Decodes image data by its magic bytes (JPEG, GIF, then PNG, each only on its magic; the first
// that decodes wins) into pixels the caller owns. Empty when nothing decodes.
std::vector<uint32_t> DecodeImage(const uint8_t* data, size_t size, int* width, int* height) {
    std::vector<uint32_t> pixels;
    // The decoder call is the argument, so it has already filled width and height when the pixel
    // count is computed here. The block is copied in either case, but freed only when the decoder
    // gave it away.
    auto take = [&](uint32_t* block, bool heap) {
        if (!block) return false;
        pixels.assign(block, block + size_t(*width) * size_t(*height));
        if (heap) MEM_FREE(block);
        return true;
    };
    const ImageKind kind = Image_DetectKind(data, size);
    if (kind == ImageKind::JPEG && take(JPEG_Decode(data, size, width, height), true)) return pixels;
    if (kind == ImageKind::GIF && take(GIF_Decode(data, size, width, height), true)) return pixels;
    if (kind == ImageKind::PNG) {
        PNG_Release();
        // This block is not freed by the caller, so its pixels must be copied before the release
        // that follows; swapping the two lines would copy from released memory.
        const bool decoded = take(PNG_Decode(data, size, width, height, false), false);
        PNG_Release();
        if (decoded) return pixels;
    }
    pixels.clear();
    return pixels;
}

} // namespace

CBackground::~CBackground() {
    Clear();
}

// Frees what the background owns and merely forgets the rest: a shared page entry is part of the
// game file image, so its pointer is set to null without a delete. The loading and creating
// methods call this first, so they start from default flags and no texture.
void CBackground::Clear() {
    m_bitmap.reset();
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    m_ownEntry.reset();
    m_entry = nullptr;
    FreeTexture();
    m_tiles = SBackgroundRecord{};
}

void CBackground::LoadFromChunk(const SBackgroundRecord& record) {
    Clear();
    m_tiles = record;
    // m_entry becomes the single pointer to the page entry; a second one in the tile record would
    // go stale once MakeBitmap replaces the entry.
    m_tiles.entry = nullptr;
    m_entry = record.entry;
    // The untrimmed size is the image's full size, so scripts and stretching see it even when the
    // page holds a trimmed part. No entry gives size 0.
    m_width = m_entry ? m_entry->untrimmed_width : 0;
    m_height = m_entry ? m_entry->untrimmed_height : 0;
    m_transparent = record.transparent;
    m_smooth = record.smooth;
    m_preload = record.preload;
}

// Frames of one tile lie next to each other: with 4 frames per tile, frame 2 of tile 3 is word 3 *
// 4 + 2 = 14. The word is copied with memcpy because the table need not be aligned, and the index
// is computed in size_t so that a large table does not overflow 32 bits.
uint32_t CBackground::TileFrame(int32_t tile, int32_t frame) const {
    const SBackgroundRecord& t = m_tiles;
    if (!t.tileFrames || tile < 0 || frame < 0 || tile >= t.tileCount || frame >= t.framesPerTile) return 0;
    uint32_t value;
    std::memcpy(&value, t.tileFrames + size_t(tile) * size_t(t.framesPerTile) + size_t(frame), 4);
    return value;
}

// An entry that is not listed has a negative id, which is how a background with its own entry
// comes to answer its own texture.
int64_t CBackground::GetTexture() const {
    const int32_t id = GR_PageEntry_IdOf(m_entry);
    return id >= 0 ? id : m_texture;
}

void CBackground::FreeTexture() {
    GR_Texture_Free(m_texture);
    // Reset so that no later draw or free uses the id of a texture that is gone.
    m_texture = -1;
}

// The new texture gets a new id while an owned page entry still names the old one, so
// MakePageEntry has to follow, as it does in the callers here. Without a valid bitmap the old
// texture is freed and none takes its place.
void CBackground::CreateTexture() {
    FreeTexture();
    if (!m_bitmap || !m_bitmap->IsValid()) return;
    m_texture = GR_Texture_CreateFromPixels(m_bitmap->GetWidth(), m_bitmap->GetHeight(),
                                            reinterpret_cast<const uint8_t*>(m_bitmap->GetData()),
                                            size_t(m_bitmap->GetByteSize()));
    if (m_preload) GR_Texture_Preload(m_texture);
}

TPageEntry* CBackground::MakePageEntry() {
    // An entry without an owner is shared with the game file and stays in use, even when the
    // background also has a bitmap.
    if (m_entry && !m_ownEntry) return m_entry;
    m_ownEntry.reset();
    m_entry = nullptr;
    if (!m_bitmap || !m_bitmap->IsValid()) return nullptr;
    const auto width = int16_t(m_bitmap->GetWidth()), height = int16_t(m_bitmap->GetHeight());
    // Covers the bitmap from 0, 0 with no trimming, so the three sizes are equal. The texture id
    // is stored in the entry, so the texture must exist before this point.
    m_ownEntry = std::make_unique<TPageEntry>(
        TPageEntry{0, 0, width, height, 0, 0, width, height, width, height, int16_t(m_texture)});
    m_entry = m_ownEntry.get();
    return m_entry;
}

// Expects three things from its caller: m_preload is set, because CreateTexture reads it; any
// shared entry is dropped, because MakePageEntry would keep it and go on drawing the old image;
// and the record's width and height are set, because they are not taken from the bitmap.
void CBackground::TakeBitmap(std::unique_ptr<CBitmap32> bitmap) {
    m_bitmap = std::move(bitmap);
    CreateTexture();
    MakePageEntry();
}

// The other background must be a different object, since Clear runs before anything is copied.
// Pixels are copied and get a texture of their own, while a shared page entry and the tile-frame
// table are taken over as pointers into the game file image.
void CBackground::Assign(const CBackground& other) {
    Clear();
    m_width = other.m_width;
    m_height = other.m_height;
    m_transparent = other.m_transparent;
    m_smooth = other.m_smooth;
    m_preload = other.m_preload;
    m_tiles = other.m_tiles;
    const bool shared = other.m_entry && !other.m_ownEntry;
    if (shared) m_entry = other.m_entry;
    if (other.m_bitmap) m_bitmap = std::make_unique<CBitmap32>(*other.m_bitmap);
    CreateTexture();
    if (!shared) MakePageEntry();
}

bool CBackground::MakeBitmap() {
    if (m_bitmap || !m_entry) return false;
    // Read now, because the entry it depends on is dropped before the scale is used.
    const int32_t scale = Bitmap_PageScale(*m_entry);
    std::unique_ptr<CBitmap32> bitmap(Bitmap_FromPageEntry(*m_entry));
    if (!bitmap) return false;
    // Dropped only once the pixels are in hand, so a failed read leaves the background drawing
    // from its page. It must be null before TakeBitmap, or no own entry would be made.
    m_entry = nullptr;
    TakeBitmap(std::move(bitmap));
    // Pages stored smaller than the image: the own entry draws the bitmap at the image's size.
    if (m_ownEntry) {
        // With a scale of 2, a bitmap 128 wide gets a target and untrimmed width of 256, which is
        // how large it was drawn before.
        m_ownEntry->target_width = int16_t(m_ownEntry->target_width * scale);
        m_ownEntry->target_height = int16_t(m_ownEntry->target_height * scale);
        m_ownEntry->untrimmed_width = m_ownEntry->target_width;
        m_ownEntry->untrimmed_height = m_ownEntry->target_height;
    }
    return true;
}

// The bitmap is only read and stays with the caller. With a null bitmap the old image is still
// gone and the flags are set, but the size stays 0.
void CBackground::CreateFromBitmap(TBitmap* bitmap, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    Clear();
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    if (!bitmap) return;
    m_width = bitmap->GetWidth();
    m_height = bitmap->GetHeight();
    const int32_t limit = GR_Tex_MaxSize();
    // Declared outside the branch because the bitmap pointer may refer to it until TakeBitmap has
    // read the pixels.
    std::unique_ptr<TBitmap> placeholder;
    if (m_width > limit || m_height > limit) {
        if (g_DebugConsole)
            g_DebugConsole->Output(
                "Error creating background: image width or height exceeds maximum texture size of %d\n", limit);
        // Only the side that is too long is cut: with a limit of 4096, an image of 5000 x 300
        // becomes 4096 x 300.
        m_width = std::min(m_width, limit);
        m_height = std::min(m_height, limit);
        // An opaque red image of the largest size stands in for it.
        placeholder.reset(CBitmap32(m_width, m_height, 0xFFFF0000u).ToTBitmap());
        bitmap = placeholder.get();
        if (!bitmap) return;
    }
    TakeBitmap(std::make_unique<CBitmap32>(bitmap, transparent, smooth, keepAlpha));
}

// The transparent and smooth flags stay false from Clear, as they do for a gradient.
void CBackground::CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload) {
    Clear();
    m_preload = preload;
    m_width = width;
    m_height = height;
    TakeBitmap(std::make_unique<CBitmap32>(width, height, colour));
}

void CBackground::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind,
                                 bool preload) {
    Clear();
    m_preload = preload;
    m_width = width;
    m_height = height;
    auto bitmap = std::make_unique<CBitmap32>();
    bitmap->CreateGradient(width, height, colour1, colour2, kind);
    TakeBitmap(std::move(bitmap));
}

// Works on own pixels only, so a background still on its texture page must go through MakeBitmap
// first. The texture is made again because it holds the old alpha.
void CBackground::SetAlphaFrom(const CBackground& other) {
    if (!m_bitmap || !other.m_bitmap) {
        if (g_DebugConsole) g_DebugConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    m_bitmap->SetAlphaFrom(other.m_bitmap.get());
    CreateTexture();
    MakePageEntry();
}

bool CBackground::LoadImage(const uint32_t* pixels, int32_t width, int32_t height, bool transparent, bool smooth,
                            bool preload, bool keepAlpha) {
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, width, height));
    // The frame is released here after use, so CreateFromBitmap has to build its own pixels from
    // it. The old image is cleared only in that call, once a frame exists, which is why a failed
    // load changes nothing.
    std::unique_ptr<TBitmap> frame(loader ? loader->GetFrame(0) : nullptr);
    if (!frame) return false;
    CreateFromBitmap(frame.get(), transparent, smooth, preload, keepAlpha);
    return true;
}

// The name serves the log line only and may be null; the format comes from the data and not from a
// file extension.
bool CBackground::LoadData(const char* name, const uint8_t* data, size_t size, bool transparent, bool smooth,
                           bool preload, bool keepAlpha) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = DecodeImage(data, size, &width, &height);
    if (pixels.empty() || !LoadImage(pixels.data(), width, height, transparent, smooth, preload, keepAlpha)) {
        if (g_DebugConsole) g_DebugConsole->Output("Failed to decode background data in %s\n", name ? name : "");
        return false;
    }
    return true;
}

bool CBackground::LoadFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    std::vector<uint8_t> data;
    // A file that cannot be read ends here without a log line from this method; only a decoding
    // failure writes one.
    if (!Resource_ReadFile(name, &data)) return false;
    return LoadData(name, data.data(), data.size(), transparent, smooth, preload, keepAlpha);
}

// --- drawing ----------------------------------------------------------------------------------------

void CBackground::Draw(float x, float y) {
    // An owned entry takes this branch too, so images made at run time are also drawn through
    // their entry. The bare texture is used only when there is no entry, and the other drawing
    // methods choose in the same way.
    if (m_entry)
        GR_TPE_Draw(m_entry, x, y);
    else
        GR_Texture_Draw(m_texture, x, y);
}

void CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    if (m_entry)
        GR_TPE_DrawExt(m_entry, 0.0f, 0.0f, x, y, xscale, yscale, Radians(angle), colour, alpha);
    else
        GR_Texture_DrawExt(m_texture, 0.0f, 0.0f, x, y, xscale, yscale, Radians(angle), colour, alpha);
}

void CBackground::DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha) {
    // A size of 0 in the record would divide by zero below. A negative target size draws nothing
    // and does not mirror the image.
    if (width <= 0.0f || height <= 0.0f || m_width <= 0 || m_height <= 0) return;
    // The scale comes from the record's size and not the bitmap's: an image 64 wide drawn 160 wide
    // is scaled by 2.5.
    DrawExt(x, y, width / float(m_width), height / float(m_height), 0.0f, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha) {
    // Parts are drawn unrotated; a turned part has to go through DrawGeneral, which also takes
    // four colours.
    if (m_entry)
        GR_TPE_DrawPart(m_entry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
    else
        GR_Texture_DrawPart(m_texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

void CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                              uint32_t colour4, float alpha) {
    const float radians = Radians(angle);
    if (m_entry)
        GR_TPE_DrawGeneral(m_entry, left, top, width, height, x, y, xscale, yscale, radians, colour1, colour2, colour3,
                           colour4, alpha);
    else
        GR_Texture_DrawGeneral(m_texture, left, top, width, height, x, y, xscale, yscale, radians, colour1, colour2,
                               colour3, colour4, alpha);
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool tileX, bool tileY, float areaLeft,
                            float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) {
    // The tiling area is passed on unchanged, so how far the repeats reach is settled by the back
    // end and not here.
    if (m_entry)
        GR_TPE_DrawTiled(m_entry, 0.0f, 0.0f, x, y, xscale, yscale, tileX, tileY, areaLeft, areaTop, areaWidth,
                         areaHeight, colour, alpha);
    else
        GR_Texture_DrawTiled(m_texture, 0.0f, 0.0f, x, y, xscale, yscale, tileX, tileY, areaLeft, areaTop, areaWidth,
                             areaHeight, colour, alpha);
}
