// Grabs of the screen and of surfaces as 32-bit TBitmaps (bytes blue, green, red, alpha), and
// of the image a texture-page entry cuts out of its page. The graphics back end reads the
// pixels; the bitmaps are this layer's.
#pragma once

#include <cstdint>

class CBitmap32;
class TBitmap;
struct TPageEntry;

// A rectangle of the back buffer inside the current view area; null when nothing is left.
TBitmap* GR_ScreenGrabBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
// A rectangle of a surface; outside the surface the pixels are transparent black. Null when the
// surface cannot be read.
TBitmap* GR_Surface_GrabBitmap(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height);
// A bitmap holding a block of width x height 32-bit pixels; null when it cannot be made.
TBitmap* Bitmap_FromPixels(const uint8_t* pixels, int32_t width, int32_t height);

// How much smaller than the image the page stores it: the entry's target width over its source
// width, truncated, and at least 1.
int32_t Bitmap_PageScale(const TPageEntry& entry);
// The image a page entry stands for, read back from its texture page at the page's scale: a
// bitmap of the untrimmed size divided by the scale (at least 1 x 1), transparent black where the
// entry was trimmed, the read rectangle at the target offset divided by the scale. A page that has
// no device texture yet (made on first use, or flushed) is made first. Null when the page cannot
// be read.
CBitmap32* Bitmap_FromPageEntry(const TPageEntry& entry);
