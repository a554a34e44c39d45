/*
 * Builds, keys, softens, resizes and exports blocks of 32-bit pixels, each block owned by one
 * CBitmap32. The constructors that take an IBitmap run ReadFromBitmap to copy the rows, then
 * Finish, which keys out the background before any edge softening. Allocate and Clear change the
 * pointer, the sizes and m_valid together, so the other methods need to test only m_valid. Keying,
 * edge filling and smoothing work in place, so the order of passes, and of pixels within
 * smoothing, affects the result.
 */
#include "resources/Bitmap_Bitmap32.h"

#include "core/Memory_Manager.h"
#include "gfx/Colour_Convert.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Image_Decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;
// An opaque pixel can lose this at most seven times: 255 - 7 * 32 = 31, which is below the step.
// It thins out but never reaches alpha 0.
constexpr uint32_t kSmoothStep = 32;

// Script colours keep red in the low byte; pixels keep blue there.
uint32_t ScriptColourToPixel(uint32_t colour) {
    // Swaps the outer colour bytes and forces full alpha: 0x112233 (red 0x33) becomes 0xFF332211.
    return kAlphaMask | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}

uint32_t AlphaOf(uint32_t pixel) {
    return pixel >> 24;
}

// t of the gradient kinds that are one formula of the position.
double GradientT(int kind, int x, int y, int w, int h) {
    switch (kind) {
    case 0:
        // Dividing by w, not w - 1, keeps t below 1: a width of 4 gives 0, 0.25, 0.5 and 0.75, so
        // the last column stops short of the second colour.
        return double(x) / w;
    case 1:
        return double(y) / h;
    case 2:
        // Distance to the nearest side over half the shorter side: 0 along the border, and 2 / 2.5
        // = 0.8 at the centre of a 5 x 5 image.
        return double(std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y))) / (std::min(w, h) * 0.5);
    case 4:
        return double(std::min(x, w - 1 - x)) / (w * 0.5);
    case 5:
        return double(std::min(y, h - 1 - y)) / (h * 0.5);
    default:
        return 0.0;
    }
}

// Whether (x, y) lies in ring i of the ellipse gradient: inside the box shrunk by i and
// inside the ellipse whose half-axes are shrunk by i.
bool InEllipseRing(int x, int y, int w, int h, int i) {
    // Passing this test implies w > 2i and h > 2i, so the half-axes divided by below are above
    // zero.
    if (x < i || x >= w - i || y < i || y >= h - i) return false;
    const double ax = (w - 2.0 * i) / 2.0, ay = (h - 2.0 * i) / 2.0;
    const double dx = x - w / 2.0, dy = y - h / 2.0;
    return (dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) <= 1.0;
}

void WriteBGR(uint8_t* p, uint32_t scriptColour) {
    p[0] = uint8_t(scriptColour >> 16);
    p[1] = uint8_t(scriptColour >> 8);
    p[2] = uint8_t(scriptColour);
}

} // namespace

CBitmap32::CBitmap32(const CBitmap32& other) {
    CopyFrom(other);
}

CBitmap32::CBitmap32(const CBitmap32* source, int x, int y, int w, int h) {
    // Any early return leaves the member defaults in place, which is the invalid state.
    if (source == nullptr || !source->m_valid || x < 0 || y < 0 || w < 1 || h < 1) return;
    // Summed in 64 bits, because x + w could overflow an int and slip past the bound.
    if (int64_t(x) + w > source->m_width || int64_t(y) + h > source->m_height) return;
    if (!Allocate(w, h)) return;
    for (int row = 0; row < h; ++row)
        std::memcpy(m_pixels + int64_t(row) * w, source->m_pixels + int64_t(y + row) * source->m_width + x,
                    size_t(w) * 4);
}

CBitmap32::CBitmap32(int w, int h, uint32_t scriptColour) {
    if (!Allocate(std::max(w, 1), std::max(h, 1))) return;
    std::fill(m_pixels, m_pixels + int64_t(m_width) * m_height, ScriptColourToPixel(scriptColour));
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth) {
    ReadFromBitmap(bitmap, false);
    Finish(removeBack, smooth);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha) {
    ReadFromBitmap(bitmap, keepAlpha);
    Finish(removeBack, smooth);
}

CBitmap32::~CBitmap32() {
    MEM_FREE(m_pixels);
}

void CBitmap32::Clear() {
    MEM_FREE(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
    m_width = m_height = m_byteSize = 0;
}

bool CBitmap32::Allocate(int w, int h) {
    // The old pixels go first, so a refused size or a failed allocation leaves an invalid bitmap,
    // not the previous image.
    Clear();
    if (!Image_SizeAllowed(w, h)) return false;
    // The new block is not filled here; a caller must write all of it or call Clear.
    m_pixels = static_cast<uint32_t*>(MEM_ALLOC(size_t(w) * size_t(h) * 4));
    if (m_pixels == nullptr) return false;
    m_valid = true;
    m_width = w;
    m_height = h;
    m_byteSize = w * h * 4;
    return true;
}

void CBitmap32::CopyFrom(const CBitmap32& other) {
    // Copying onto itself must stop here, since Clear would free the very pixels about to be
    // copied.
    if (&other == this) return;
    Clear();
    if (!other.m_valid || !Allocate(other.m_width, other.m_height)) return;
    std::memcpy(m_pixels, other.m_pixels, size_t(m_byteSize));
}

// Reads 24-bit rows as blue, green, red (opaque) and 32-bit rows as blue, green, red, alpha,
// the alpha kept only with keepAlpha; 24-bit bitmaps need keepAlpha clear.
void CBitmap32::ReadFromBitmap(IBitmap* bitmap, bool keepAlpha) {
    if (bitmap == nullptr) return;
    const uint32_t format = bitmap->GetFormat();
    const bool bits24 = format == kBitmapFormat24 && !keepAlpha;
    if (!bits24 && format != kBitmapFormat32) return;
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    const int bytesPerPixel = bits24 ? 3 : 4;
    int stride = 0;
    // Row 0 is locked once just to learn the stride. A row too short for w pixels is refused
    // before anything is copied: 5 pixels of 24 bits need at least 15 bytes.
    uint8_t* first = bitmap->GetScanline(0, nullptr, &stride);
    if (first == nullptr || int64_t(stride) < int64_t(w) * bytesPerPixel) return;
    bitmap->Unlock(first);
    if (!Allocate(w, h)) return;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = nullptr;
        uint8_t* locked = bitmap->GetScanline(y, &row, nullptr);
        // A row that cannot be read discards the rows already copied, so a partly filled bitmap is
        // never left valid.
        if (row == nullptr) {
            bitmap->Unlock(locked);
            Clear();
            return;
        }
        uint32_t* out = m_pixels + int64_t(y) * w;
        if (bits24) {
            for (int x = 0; x < w; ++x, row += 3)
                out[x] = kAlphaMask | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
        } else {
            // The bytes blue, green, red, alpha already form the word 0xAARRGGBB on a
            // little-endian machine, so the row is copied whole.
            std::memcpy(out, row, size_t(w) * 4);
            if (!keepAlpha)
                for (int x = 0; x < w; ++x) out[x] |= kAlphaMask;
        }
        bitmap->Unlock(locked);
    }
}

void CBitmap32::Finish(bool removeBack, bool smooth) {
    if (!removeBack) return;
    // Must come before smoothing, which starts from pixels whose alpha is 0.
    KeyTransparent();
    if (smooth) SmoothEdges();
}

void CBitmap32::KeyTransparent() {
    if (!m_valid) return;
    // Rows run top-down, so the bottom-left pixel starts the last row: index 4 in a 2 x 3 image.
    // Alpha is masked off here and in the comparison, so pixels match on colour alone. The key
    // pixel matches itself, and an image of one colour becomes wholly transparent.
    const uint32_t key = m_pixels[int64_t(m_height - 1) * m_width] & kColourMask;
    const int64_t count = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < count; ++i)
        if ((m_pixels[i] & kColourMask) == key) m_pixels[i] &= kColourMask;
    // Keyed pixels still hold the key colour under alpha 0. Replacing it next to visible pixels
    // keeps filtered drawing from blending the key colour into the outline.
    FillEdgeColour();
}

void CBitmap32::FillEdgeColour() {
    if (!m_valid) return;
    const int w = m_width, h = m_height;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = m_pixels + int64_t(y) * w;
        for (int x = 0; x < w; ++x) {
            // The pass never changes an alpha, so a pixel filled earlier cannot serve as a source
            // later. Colour therefore spreads one pixel outwards, and transparent pixels further
            // away keep what they had.
            if (AlphaOf(row[x]) != 0) continue;
            const uint32_t* source = nullptr;
            if (x > 0 && AlphaOf(row[x - 1]) != 0)
                source = &row[x - 1];
            else if (x + 1 < w && AlphaOf(row[x + 1]) != 0)
                source = &row[x + 1];
            else if (y > 0 && AlphaOf(row[x - w]) != 0)
                source = &row[x - w];
            else if (y + 1 < h && AlphaOf(row[x + w]) != 0)
                source = &row[x + w];
            if (source != nullptr) row[x] = *source & kColourMask;
        }
    }
}

void CBitmap32::SmoothEdges() {
    if (!m_valid) return;
    const int w = m_width, h = m_height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha is tested at the time of the visit: a pixel worn from 32 to 0 by an earlier
            // neighbour counts as transparent once the scan reaches it. On a straight edge an
            // opaque pixel touches three transparent ones and ends at 255 - 96 = 159.
            if (AlphaOf(m_pixels[int64_t(y) * w + x]) != 0) continue;
            // The 3 x 3 block is clipped to the bitmap, so the image border itself does not soften
            // pixels.
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    uint32_t& p = m_pixels[int64_t(ny) * w + nx];
                    const uint32_t alpha = AlphaOf(p);
                    // The test keeps the unsigned subtraction from wrapping round to a large
                    // alpha. It also skips the centre pixel, whose alpha is 0.
                    if (alpha >= kSmoothStep) p = (p & kColourMask) | (alpha - kSmoothStep) << 24;
                }
            }
        }
    }
}

void CBitmap32::SetAlphaFrom(const CBitmap32* other) {
    if (!m_valid || other == nullptr || !other->m_valid) return;
    const int w = std::min(m_width, other->m_width), h = std::min(m_height, other->m_height);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = m_pixels + int64_t(y) * m_width;
        const uint32_t* mask = other->m_pixels + int64_t(y) * other->m_width;
        for (int x = 0; x < w; ++x) {
            const uint32_t m = mask[x];
            // The plain average of the three channels, with the mask's own alpha ignored:
            // 0x00FF8000 gives (255 + 128 + 0) / 3 = 127. Taking the minimum below means a mask
            // can lower alpha but never raise it.
            const uint32_t brightness = ((m >> 16 & 0xFFu) + (m >> 8 & 0xFFu) + (m & 0xFFu)) / 3;
            const uint32_t alpha = std::min(AlphaOf(row[x]), brightness);
            row[x] = (row[x] & kColourMask) | alpha << 24;
        }
    }
}

void CBitmap32::Resize(int w, int h) {
    if (!m_valid || (w == m_width && h == m_height) || !Image_SizeAllowed(w, h)) return;
    // The new block is filled before the old one is freed, as the old pixels are the source; a
    // failed allocation leaves the bitmap unchanged.
    auto* pixels = static_cast<uint32_t*>(MEM_ALLOC(size_t(w) * size_t(h) * 4));
    if (pixels == nullptr) return;
    for (int y = 0; y < h; ++y) {
        // Rounding down keeps the source index inside the image: 2 rows stretched to 4 read rows
        // 0, 0, 1, 1, and 4 shrunk to 2 read rows 0 and 2.
        const int sy = int(int64_t(m_height) * y / h);
        for (int x = 0; x < w; ++x) {
            const int sx = int(int64_t(m_width) * x / w);
            pixels[int64_t(y) * w + x] = m_pixels[int64_t(sy) * m_width + sx];
        }
    }
    MEM_FREE(m_pixels);
    m_pixels = pixels;
    m_width = w;
    m_height = h;
    m_byteSize = w * h * 4;
}

int32_t* CBitmap32::GetOpaqueBounds() const {
    auto* box = static_cast<int32_t*>(MEM_ALLOC_CLEAR(4 * sizeof(int32_t)));
    if (box == nullptr || !m_valid || m_width == 0 || m_height == 0) return box;
    // The box starts inside out so that the first visible pixel sets all four sides. Right and
    // bottom are inclusive, so the width is right - left + 1.
    int left = m_width - 1, top = m_height - 1, right = 0, bottom = 0;
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels + int64_t(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            if (AlphaOf(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    box[0] = left;
    box[1] = top;
    box[2] = right;
    box[3] = bottom;
    return box;
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!m_valid) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    if (bitmap == nullptr) return nullptr;
    bitmap->SetFormat(kBitmapFormat32);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    // Every row is written through this one pointer, which relies on 32-bit rows following each
    // other top-down without gaps.
    uint8_t* rows = bitmap->GetScanline(0, nullptr, nullptr);
    if (rows == nullptr) {
        delete bitmap;
        return nullptr;
    }
    const int64_t count = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t p = m_pixels[i];
        // Red and blue trade places against the in-memory order: 0x80112233 is written as the
        // bytes 11 22 33 80.
        rows[i * 4 + 0] = uint8_t(p >> 16);
        rows[i * 4 + 1] = uint8_t(p >> 8);
        rows[i * 4 + 2] = uint8_t(p);
        rows[i * 4 + 3] = uint8_t(p >> 24);
    }
    bitmap->Unlock(rows);
    return bitmap;
}

void CBitmap32::CreateGradient(int w, int h, uint32_t colour1, uint32_t colour2, int kind) {
    TBitmap bitmap;
    bitmap.SetFormat(kBitmapFormat24);
    bitmap.SetWidth(std::max(w, 1));
    bitmap.SetHeight(std::max(h, 1));
    uint8_t* rows = bitmap.GetScanline(0, nullptr, nullptr);
    if (rows == nullptr) {
        Clear();
        return;
    }
    // 24-bit rows may carry padding, so rows are stepped by the stride and not by w * 3.
    const int stride = bitmap.GetStride();
    const bool paint = w > 0 && h > 0;
    if (paint && kind == int(GradientKind::Ellipse)) {
        // Rings i = 0, 1, ... while i < r are painted in turn, each inside the last; a pixel ends
        // with the colour of the innermost ring holding it, found by bisection.
        const double r = std::min(w, h) * 0.5;
        // Counts the i below r: a 5 x 9 image has r = 2.5 and 3 rings, with t = 0, 0.4 and 0.8.
        // Painting needs both sides to be at least 1, so there is at least one ring.
        const int rings = int(std::ceil(r));
        std::vector<uint32_t> colours(static_cast<size_t>(rings));
        for (int i = 0; i < rings; ++i)
            colours[size_t(i)] = GR_Colour_MergeRGB(colour1, colour2, static_cast<float>(i / r));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t colour = colour1;
                // Establishes what the bisection relies on, that ring `low` holds the pixel.
                // Pixels outside ring 0 keep colour1.
                if (InEllipseRing(x, y, w, h, 0)) {
                    int low = 0, high = rings - 1; // ring `low` holds the pixel
                    while (low < high) {
                        // Rounds up so that low = mid always advances; rounding down would loop
                        // forever once high is low + 1.
                        const int mid = (low + high + 1) / 2;
                        if (InEllipseRing(x, y, w, h, mid))
                            low = mid;
                        else
                            high = mid - 1;
                    }
                    colour = colours[size_t(low)];
                }
                WriteBGR(rows + int64_t(y) * stride + x * 3, colour);
            }
        }
    } else if (paint && kind >= 0 && kind <= 5) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                WriteBGR(rows + int64_t(y) * stride + x * 3,
                         GR_Colour_MergeRGB(colour1, colour2, static_cast<float>(GradientT(kind, x, y, w, h))));
    }
    bitmap.Unlock(rows);
    // Reading the 24-bit image back through the constructor supplies the opaque alpha. If that
    // read fails, CopyFrom leaves this bitmap invalid too.
    CBitmap32 result(&bitmap, false, false);
    CopyFrom(result);
}
