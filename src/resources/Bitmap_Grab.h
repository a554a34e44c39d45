// Grabs of the screen and of surfaces as 32-bit TBitmaps (bytes blue, green, red, alpha). The
// graphics back end reads the pixels; the bitmaps are this layer's.
#pragma once

#include <cstdint>

class TBitmap;

// A rectangle of the back buffer inside the current view area; null when nothing is left.
TBitmap* GR_ScreenGrabBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
// A rectangle of a surface; outside the surface the pixels are transparent black. Null when the
// surface cannot be read.
TBitmap* GR_Surface_GrabBitmap(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height);
// A bitmap holding a block of width x height 32-bit pixels; null when it cannot be made.
TBitmap* Bitmap_FromPixels(const uint8_t* pixels, int32_t width, int32_t height);
