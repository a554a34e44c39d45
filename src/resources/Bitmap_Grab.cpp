/*
 * Turns pixels read back from the graphics device into bitmaps that the caller owns, with null for
 * a failed read. The screen and surface grabs share one path: read a packed block, copy it with
 * Bitmap_FromPixels, then free the block. Bitmap_FromPageEntry builds a CBitmap32 instead, placing
 * the stored rectangle inside the larger untrimmed image.
 */
#include "resources/Bitmap_Grab.h"

#include "core/Memory_Manager.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "resources/Bitmap_Bitmap32.h"
#include "resources/Bitmap_TBitmap.h"

#include <algorithm>
#include <cstring>

TBitmap* Bitmap_FromPixels(const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    bitmap->SetFormat(kBitmapFormat32);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = nullptr;
        int32_t stride = 0;
        // Each line is fetched separately because the bitmap's stride may exceed the packed source
        // row of width * 4 bytes; a shorter one would be overrun by the copy.
        if (!bitmap->GetScanline(row, &line, &stride) || !line || stride < width * 4) {
            delete bitmap;
            return nullptr;
        }
        std::memcpy(line, pixels + size_t(row) * size_t(width) * 4u, size_t(width) * 4u);
    }
    return bitmap;
}

TBitmap* GR_ScreenGrabBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    const SGRTransformState& t = g_GRTransform;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Cuts the rectangle at the view's far side: x = 600 and width 100 in a 640-wide view leave
    // 40. A start beyond the view gives a width below 1 and so null.
    width = std::min(width, int32_t(t.viewWidth) - x);
    height = std::min(height, int32_t(t.viewHeight) - y);
    if (width < 1 || height < 1) return nullptr;
    int32_t readWidth = width, readHeight = height;
    // The far corner is passed before the near one. The sizes go by pointer, and the bitmap is
    // built from the values they hold afterwards, so its row length follows the block returned.
    uint8_t* pixels = GR_ReadBackBuffer(x + width, y + height, x, y, &readWidth, &readHeight);
    if (!pixels) return nullptr;
    TBitmap* bitmap = Bitmap_FromPixels(pixels, readWidth, readHeight);
    MEM_FREE(pixels);
    return bitmap;
}

TBitmap* GR_Surface_GrabBitmap(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height) {
    uint8_t* pixels = GR_Surface_GrabPixels(surface, x, y, width, height);
    if (!pixels) return nullptr;
    TBitmap* bitmap = Bitmap_FromPixels(pixels, width, height);
    MEM_FREE(pixels);
    return bitmap;
}

int32_t Bitmap_PageScale(const TPageEntry& entry) {
    // A target width of 512 over a source width of 256 gives 2, while 100 over 256 truncates to 0
    // and is raised to 1. This keeps the divisions by the scale in Bitmap_FromPageEntry valid.
    return std::max(1, entry.width > 0 ? entry.target_width / entry.width : 1);
}

CBitmap32* Bitmap_FromPageEntry(const TPageEntry& entry) {
    STexture* texture = GR_Texture_Get(entry.texture);
    // A page not made yet (kept for its first use, or flushed) is decoded and given to the device
    // now: what is read back is always the page's image.
    GR_Tex_EnsureCreated(texture);
    uint8_t* pixels = texture && entry.width > 0 && entry.height > 0
                          ? GR_ReadTexture2(texture, entry.x, entry.y, entry.width, entry.height)
                          : nullptr;
    if (!pixels) return nullptr;
    const int32_t scale = Bitmap_PageScale(entry);
    const int32_t width = std::max(entry.untrimmed_width / scale, 1);
    const int32_t height = std::max(entry.untrimmed_height / scale, 1);
    auto* bitmap = new CBitmap32(width, height, 0u);
    if (!bitmap->IsValid()) {
        MEM_FREE(pixels);
        delete bitmap;
        return nullptr;
    }
    uint32_t* out = bitmap->GetData();
    // The constructor filled the bitmap with opaque black, 0xFF000000; trimmed areas need alpha 0
    // as well.
    std::fill(out, out + size_t(width) * size_t(height), 0u);
    // The read rectangle goes where the trimmed image sits; what the bitmap cannot hold is cut.
    const int32_t left = entry.target_x / scale, top = entry.target_y / scale;
    // Pixels are copied one to one, since the page already stores them at the reduced scale; only
    // the offset is divided. With target_x = 10 and scale 2, column 0 lands at x = 5.
    for (int32_t row = 0; row < entry.height; ++row) {
        const int32_t y = top + row;
        if (y < 0 || y >= height) continue;
        for (int32_t column = 0; column < entry.width; ++column) {
            const int32_t x = left + column;
            if (x < 0 || x >= width) continue;
            std::memcpy(&out[size_t(y) * size_t(width) + size_t(x)],
                        pixels + (size_t(row) * size_t(entry.width) + size_t(column)) * 4u, 4);
        }
    }
    MEM_FREE(pixels);
    return bitmap;
}
