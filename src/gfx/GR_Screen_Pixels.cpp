// Reading pixels back from the render target and from textures, writing pixels into textures
// and copying between them. Every rectangle is cut to the surfaces it touches before the device
// sees it; reads give memory-manager blocks in the device's B, G, R, A byte order.
#include "gfx/GR_Screen.h"

#include "core/Memory_Manager.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A rectangle cut to a surface of width x height; false when nothing is left.
struct Area {
    int32_t x, y, width, height;
};
// Only the far edges are shortened here: a rectangle at x 600 and 100 wide, on a surface 640 wide,
// becomes 40 wide, and one at x 700 comes out as -60 and is refused. A negative x or y is refused
// too, so callers move it to 0 first. The subtraction is done in 64 bits because a negative start
// could overflow it in 32.
bool Cut(Area* area, int32_t width, int32_t height) {
    area->width = int32_t(std::min<int64_t>(area->width, int64_t(width) - area->x));
    area->height = int32_t(std::min<int64_t>(area->height, int64_t(height) - area->y));
    return area->x >= 0 && area->y >= 0 && area->width > 0 && area->height > 0;
}

// The surface pixels are read from and written to: level 0 of the device texture.
gfx::DeviceSurface* SurfaceOf(STexture* texture) {
    // The device texture may not exist yet, so it is created before its surface is read; callers
    // still test for null. The pointer comes without a reference of its own, so a caller that will
    // release it must add one.
    GR_Tex_EnsureCreated(texture);
    return texture->surface;
}

// A device texture that can be locked, holding a block of pixels, as a surface to copy from.
gfx::DeviceSurface* StagingSurface(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                   gfx::DeviceTexture** owner) {
    // On success the caller owns two references, the texture through `owner` and the returned
    // surface, and releases both. `owner` stays untouched when creation or locking fails.
    gfx::DeviceTexture* staging = g_Display.device->CreateTexture(width, height, 1, false, gfx::PixelFormat::A8R8G8B8,
                                                                  gfx::MemoryPool::SystemMemory);
    if (!staging) return nullptr;
    gfx::LockedRect locked;
    if (!staging->Lock(0, nullptr, &locked, gfx::kLockNone)) {
        staging->Release();
        return nullptr;
    }
    // Rows are copied one at a time because the locked pitch is the device's choice and may be
    // larger than width * 4, while the source rows lie `pitch` bytes apart.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(row) * size_t(locked.pitch),
                    pixels + size_t(row) * size_t(pitch), size_t(width) * 4u);
    staging->Unlock(0);
    *owner = staging;
    return staging->GetSurfaceLevel(0);
}

} // namespace

// Cuts the rectangle twice, to the caller's limits and then to the real source, and reads what is
// left into a new block that the caller frees. The size is written back only once the second cut
// leaves something, so on success the block is exactly *width * *height * 4 bytes, its rows
// without gaps.
uint8_t* GR_ReadBackBuffer(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width,
                           int32_t* height) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device) return nullptr;
    // Draws still waiting in the batch have to reach the target before its pixels are read, or the
    // picture would lack them.
    GR_Batch_Flush();
    Area area{std::max(x, 0), std::max(y, 0), *width, *height};
    if (!Cut(&area, limitWidth, limitHeight)) return nullptr;
    STexture* target = GR_Target_Current(0);
    gfx::DeviceSurface* source = nullptr;
    if (target) {
        source = SurfaceOf(target);
        // The texture keeps its own reference to this surface; the extra one balances the Release
        // at the end, which serves the back buffer path as well.
        if (source) source->AddRef();
    } else {
        source = device->GetBackBuffer();
    }
    if (!source) return nullptr;
    // The size comes from the target texture, else from the client area when that is known, else
    // from the surface itself. The cut below takes the smaller of this and the surface's size, so
    // the read cannot pass the surface's edge.
    const int32_t sourceWidth = target                      ? target->width
                                : g_Display.clientWidth > 0 ? g_Display.clientWidth
                                                            : source->Width();
    const int32_t sourceHeight = target                       ? target->height
                                 : g_Display.clientHeight > 0 ? g_Display.clientHeight
                                                              : source->Height();
    uint8_t* block = nullptr;
    if (Cut(&area, std::min(sourceWidth, source->Width()), std::min(sourceHeight, source->Height()))) {
        *width = area.width;
        *height = area.height;
        block = static_cast<uint8_t*>(MEM_ALLOC(size_t(area.width) * size_t(area.height) * 4u));
        // A failed read frees the block here and falls through, so that the source surface is
        // still released.
        if (block && !device->ReadPixels(source, area.x, area.y, area.width, area.height, block)) {
            MEM_FREE(block);
            block = nullptr;
        }
    }
    source->Release();
    return block;
}

// Unlike GR_ReadBackBuffer, this returns a block of the full size asked for. The part inside the
// texture sits at the top left and the rest stays 0: asking for 100 columns at x 600 of a texture
// 640 wide fills 40 columns and leaves 60 clear. A negative x or y is moved to 0 without
// shortening the size.
uint8_t* GR_ReadTexture(STexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!g_Display.device || !texture || width <= 0 || height <= 0) return nullptr;
    GR_Batch_Flush();
    Area area{std::max(x, 0), std::max(y, 0), width, height};
    if (!Cut(&area, texture->width, texture->height)) return nullptr;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(size_t(width) * size_t(height) * 4u));
    if (!block) return nullptr;
    // The block's rows are as long as the width asked for, not the cut width, so both copies below
    // step through it by this pitch.
    const size_t pitch = size_t(width) * 4u;
    if (texture->systemPixels) {
        // The record keeps its pixels: they are what the device texture holds.
        for (int32_t row = 0; row < area.height; ++row)
            std::memcpy(block + size_t(row) * pitch,
                        texture->systemPixels + (size_t(area.y + row) * size_t(texture->width) + size_t(area.x)) * 4u,
                        size_t(area.width) * 4u);
        return block;
    }
    gfx::DeviceSurface* surface = SurfaceOf(texture);
    // ReadPixels is given no pitch and packs its rows at the cut width, so they are read here
    // first and then spread out to the block's wider rows.
    std::vector<uint8_t> rows(size_t(area.width) * size_t(area.height) * 4u);
    if (!surface || !g_Display.device->ReadPixels(surface, area.x, area.y, area.width, area.height, rows.data())) {
        MEM_FREE(block);
        return nullptr;
    }
    for (int32_t row = 0; row < area.height; ++row)
        std::memcpy(block + size_t(row) * pitch, rows.data() + size_t(row) * size_t(area.width) * 4u,
                    size_t(area.width) * 4u);
    return block;
}

uint8_t* GR_ReadTexture2(STexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    return GR_ReadTexture(texture, x, y, width, height);
}

// Takes rows of `width` pixels, 4 bytes each, and writes the part that fits. The source pitch
// stays that of the full width after the cut, so a block overhanging the right edge loses its last
// columns without shifting the later rows.
bool GR_WriteTexture(const uint8_t* pixels, STexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!g_Display.device || !texture || !pixels || width <= 0 || height <= 0) return false;
    GR_Batch_Flush();
    Area area{std::max(x, 0), std::max(y, 0), width, height};
    if (!Cut(&area, texture->width, texture->height)) return false;
    const size_t pitch = size_t(width) * 4u;
    if (texture->systemPixels) {
        for (int32_t row = 0; row < area.height; ++row)
            std::memcpy(texture->systemPixels + (size_t(area.y + row) * size_t(texture->width) + size_t(area.x)) * 4u,
                        pixels + size_t(row) * pitch, size_t(area.width) * 4u);
        // The system copy is changed first, then the same area is passed on to the device texture,
        // which keeps the two alike for GR_ReadTexture.
        return GR_Tex_UpdateRegion(texture, area.x, area.y, area.width, area.height);
    }
    // A render target: the block goes through a lockable texture and is copied into place.
    gfx::DeviceSurface* target = SurfaceOf(texture);
    if (!target) return false;
    gfx::DeviceTexture* staging = nullptr;
    gfx::DeviceSurface* source = StagingSurface(pixels, int32_t(pitch), area.width, area.height, &staging);
    if (!source) {
        // This happens when the staging texture was made and filled but gave no surface; after an
        // earlier failure `staging` is still null.
        if (staging) staging->Release();
        return false;
    }
    // A Rect holds its right and bottom edges, not a size: x 10 with width 20 gives 10 and 30.
    const gfx::Rect to{area.x, area.y, area.x + area.width, area.y + area.height};
    const bool copied = g_Display.device->StretchRect(source, nullptr, target, &to);
    source->Release();
    staging->Release();
    texture->flags |= kTexDirtyTarget;
    return copied;
}

// Copies without scaling: both rectangles end up the same size, after overhangs are taken off at
// either end. It returns false when nothing is left to copy.
bool GR_CopyTexture(STexture* destination, int32_t x, int32_t y, STexture* source, int32_t sourceX, int32_t sourceY,
                    int32_t width, int32_t height) {
    if (!g_Display.device || !destination || !source) return false;
    gfx::DeviceSurface* to = SurfaceOf(destination);
    gfx::DeviceSurface* from = SurfaceOf(source);
    if (!to || !from) return false;
    GR_Batch_Flush();
    // An overhang on one side shortens the rectangle and moves the other side along.
    if (sourceX < 0) {
        // With sourceX -5, width 20 and x 0 this gives width 15, x 5 and sourceX 0, so each
        // remaining pixel still lands where it would have without the cut.
        width += sourceX;
        x -= sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        height += sourceY;
        y -= sourceY;
        sourceY = 0;
    }
    if (x < 0) {
        width += x;
        sourceX -= x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        sourceY -= y;
        y = 0;
    }
    Area target{x, y, width, height};
    if (!Cut(&target, destination->width, destination->height)) return false;
    // The source is cut starting from the size the destination left over, so `part` holds the
    // smaller size of the two. That is why `out` below takes its extent from `part` and not from
    // `target`; a different size would make StretchRect scale.
    Area part{sourceX, sourceY, target.width, target.height};
    if (!Cut(&part, source->width, source->height)) return false;
    const gfx::Rect in{part.x, part.y, part.x + part.width, part.y + part.height};
    const gfx::Rect out{target.x, target.y, target.x + part.width, target.y + part.height};
    const bool copied = g_Display.device->StretchRect(from, &in, to, &out);
    destination->flags |= kTexDirtyTarget;
    return copied;
}
