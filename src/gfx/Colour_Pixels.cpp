/*
 * Edits blocks of four-byte pixels in place, with both passes bounded by one shared count that is
 * zero for an empty size.
 */
#include "gfx/Colour_Pixels.h"

#include <cstddef>
#include <utility>

namespace {

size_t PixelCount(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    // Both sides are widened first, so the multiplication is done in size_t.
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

} // namespace

void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height) {
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}

void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height) {
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}
