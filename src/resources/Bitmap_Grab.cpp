/*
 * Turns pixel blocks read from the back buffer or from a surface into new 32-bit TBitmaps, copying
 * each block row by row and then freeing the read buffer with MEM_FREE.
 */
#include "resources/Bitmap_Grab.h"

#include "core/Memory_Manager.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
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
        // Each row is fetched through GetScanline, whose first call makes the block; a row shorter
        // than width x 4 bytes drops the bitmap.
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
    // The extent is cut to the view: a view 640 wide with x = 600 and width 100 leaves width 40.
    width = std::min(width, int32_t(t.viewWidth) - x);
    height = std::min(height, int32_t(t.viewHeight) - y);
    if (width < 1 || height < 1) return nullptr;
    int32_t readWidth = width, readHeight = height;
    // The back end gets the far corner and then the origin, and it reports the size it read; the
    // bitmap takes that reported size.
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
