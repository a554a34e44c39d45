/*
 * Runs operations of the 32-bit bitmap on images small enough to work out by hand. Make builds the
 * input and Of returns the result as a plain vector, so one comparison covers pixel count and
 * content. Pixel words hold alpha in the top byte, then red, green and blue, while script colours
 * passed to the constructor and the gradients keep red in the low byte. The ellipse gradient is
 * compared with a slow painter kept here instead of with literals.
 */
#include "core/Memory_Manager.h"
#include "gfx/Colour_Convert.h"
#include "resources/Bitmap_Bitmap32.h"
#include "resources/Bitmap_TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Pixels = std::vector<uint32_t>;

// A w x h bitmap holding the given pixels.
CBitmap32 Make(int w, int h, const Pixels& pixels) {
    // The constructor paints opaque black first, so a short list leaves the rest 0xFF000000. The
    // list must not hold more than w * h words, because the copy runs to the end of the list.
    CBitmap32 bitmap(w, h, 0);
    std::copy(pixels.begin(), pixels.end(), bitmap.GetData());
    return bitmap;
}

Pixels Of(const CBitmap32& bitmap) {
    // Rows form one packed run, top row first, so pixel (x, y) is element y * width + x. An
    // invalid bitmap has null data and gives an empty vector instead of a read through null.
    if (!bitmap.IsValid()) return {};
    return Pixels(bitmap.GetData(), bitmap.GetData() + bitmap.GetWidth() * bitmap.GetHeight());
}

uint32_t Alpha(uint32_t pixel) {
    return pixel >> 24;
}

} // namespace

TEST(CBitmap32, FilledTakesTheScriptColourOpaqueAndAtLeastOnePixel) {
    CBitmap32 red(0, -4, 0x0000FFu); // script colours keep red in the low byte
    ASSERT_TRUE(red.IsValid());
    EXPECT_EQ(red.GetWidth(), 1);
    EXPECT_EQ(red.GetHeight(), 1);
    EXPECT_EQ(Of(red), Pixels({0xFFFF0000u}));
    CBitmap32 mixed(2, 1, 0x123456u);
    EXPECT_EQ(Of(mixed), Pixels({0xFF563412u, 0xFF563412u}));
    EXPECT_EQ(mixed.GetByteSize(), 8);
}

TEST(CBitmap32, SubRectangleMustLieInsideTheSource) {
    CBitmap32 source = Make(3, 2, {1, 2, 3, 4, 5, 6});
    CBitmap32 inside(&source, 1, 0, 2, 2);
    EXPECT_EQ(Of(inside), Pixels({2, 3, 5, 6}));
    // A rectangle that leaves the source is refused whole, not clipped. In order: 2 + 2 passes
    // width 3, 1 + 2 passes height 2, then a negative x, a negative y, an empty width and a
    // negative height.
    struct Case {
        int x, y, w, h;
    } invalid[] = {{2, 0, 2, 1}, {0, 1, 1, 2}, {-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, -1}};
    for (const Case& c : invalid) {
        CBitmap32 part(&source, c.x, c.y, c.w, c.h);
        EXPECT_FALSE(part.IsValid()) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(part.GetWidth(), 0);
        EXPECT_EQ(part.GetData(), nullptr);
    }
    CBitmap32 invalidSource;
    EXPECT_FALSE(CBitmap32(&invalidSource, 0, 0, 1, 1).IsValid());
    EXPECT_FALSE(CBitmap32(nullptr, 0, 0, 1, 1).IsValid());
}

TEST(CBitmap32, CopiesAreIndependentAndKeepValidity) {
    CBitmap32 source = Make(2, 1, {7, 8});
    CBitmap32 copy(source);
    copy.GetData()[0] = 9;
    EXPECT_EQ(Of(source), Pixels({7, 8}));
    CBitmap32 invalid;
    copy.CopyFrom(invalid);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.GetByteSize(), 0);
    copy.CopyFrom(source);
    EXPECT_EQ(Of(copy), Pixels({7, 8}));
}

TEST(CBitmap32, KeyTransparentClearsTheBottomLeftColourAndFillsItsEdge) {
    // Bottom-left colour 0x00AA00 appears nowhere else: only that pixel turns transparent and
    // takes its right neighbour's colour (it has no left one).
    CBitmap32 bitmap = Make(2, 2, {0xFF111111u, 0xFF222222u, 0xFF00AA00u, 0xFF333333u});
    bitmap.KeyTransparent();
    EXPECT_EQ(Of(bitmap), Pixels({0xFF111111u, 0xFF222222u, 0x00333333u, 0xFF333333u}));
    // Alpha does not take part in the key: the top pixel of the same colour goes too, and a
    // transparent pixel whose neighbours are all transparent keeps its colour.
    CBitmap32 keyed = Make(1, 2, {0x10ABCDEFu, 0xFFABCDEFu});
    keyed.KeyTransparent();
    EXPECT_EQ(Of(keyed), Pixels({0x00ABCDEFu, 0x00ABCDEFu}));
}

TEST(CBitmap32, FillEdgeColourPrefersLeftRightAboveBelow) {
    // A filled pixel gets a neighbour's colour but keeps alpha 0, so it does not become a source
    // itself. In the second case element 3 is still transparent once filled with 1, so element 4
    // to its right takes 2 from above.
    struct Case {
        Pixels in, out;
    } cases[] = {
        // Middle of a 3 x 3: left wins over the others.
        {{0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0x00000000u, 0xFF000006u, 0xFF000007u, 0xFF000008u,
          0xFF000009u},
         {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0x00000004u, 0xFF000006u, 0xFF000007u, 0xFF000008u,
          0xFF000009u}},
        // Left and right transparent: above serves.
        {{0xFF000001u, 0xFF000002u, 0xFF000003u, 0x00000000u, 0x00000000u, 0x00000000u, 0xFF000007u, 0xFF000008u,
          0xFF000009u},
         {0xFF000001u, 0xFF000002u, 0xFF000003u, 0x00000001u, 0x00000002u, 0x00000003u, 0xFF000007u, 0xFF000008u,
          0xFF000009u}},
    };
    for (const Case& c : cases) {
        CBitmap32 bitmap = Make(3, 3, c.in);
        bitmap.FillEdgeColour();
        EXPECT_EQ(Of(bitmap), c.out);
    }
}

TEST(CBitmap32, SmoothEdgesTakesThirtyTwoPerTransparentNeighbour) {
    // Eight neighbours count, corners included: 255 - 32 = 223 all round the centre, and 255 - 2 *
    // 32 = 191 between two transparent pixels. The last case depends on working in place from left
    // to right: element 0 takes 32 down to 0, and element 1 then takes 255 down to 223.
    struct Case {
        int w, h;
        Pixels in;
        std::vector<uint32_t> alphas;
    } cases[] = {
        // Every neighbour of a transparent centre loses 32.
        {3,
         3,
         {0xFFu << 24, 0xFFu << 24, 0xFFu << 24, 0xFFu << 24, 0, 0xFFu << 24, 0xFFu << 24, 0xFFu << 24, 0xFFu << 24},
         {223, 223, 223, 223, 0, 223, 223, 223, 223}},
        // Between two transparent pixels: 64.
        {3, 1, {0, 0xFFu << 24, 0}, {0, 191, 0}},
        // A pixel reaching 0 before its visit acts as transparent itself; alpha below 32 stays.
        {4, 1, {0, 32u << 24, 0xFFu << 24, 31u << 24}, {0, 0, 223, 31}},
    };
    for (const Case& c : cases) {
        CBitmap32 bitmap = Make(c.w, c.h, c.in);
        bitmap.SmoothEdges();
        std::vector<uint32_t> alphas;
        for (uint32_t p : Of(bitmap)) alphas.push_back(Alpha(p));
        EXPECT_EQ(alphas, c.alphas);
    }
}

TEST(CBitmap32, SetAlphaFromNeverRaisesAlpha) {
    CBitmap32 bitmap = Make(3, 1, {0xC8102030u, 0xC8102030u, 0x10102030u});
    CBitmap32 mask = Make(2, 1, {0xFFFFFFFFu, 0xFF1E3C5Au}); // white; mean (30 + 60 + 90) / 3 = 60
    // A covered pixel ends with the smaller of its own alpha and the mask's mean colour: min(200,
    // 255) = 200, min(200, 60) = 60 or 0x3C. The third pixel lies past the two-pixel mask and
    // keeps 0x10.
    bitmap.SetAlphaFrom(&mask);
    EXPECT_EQ(Of(bitmap), Pixels({0xC8102030u, 0x3C102030u, 0x10102030u}));
    CBitmap32 black(4, 4, 0);
    bitmap.SetAlphaFrom(&black);
    EXPECT_EQ(Of(bitmap), Pixels({0x00102030u, 0x00102030u, 0x00102030u}));
    bitmap.SetAlphaFrom(nullptr);
    EXPECT_EQ(Alpha(Of(bitmap)[0]), 0u);
}

TEST(CBitmap32, ResizeIsNearestNeighbour) {
    CBitmap32 bitmap = Make(2, 1, {1, 2});
    const uint32_t* before = bitmap.GetData();
    bitmap.Resize(2, 1);
    EXPECT_EQ(bitmap.GetData(), before) << "same size: nothing changes";
    // Expected columns follow x * old / new, rounded down: growing 2 to 4 reads columns 0 0 1 1,
    // and shrinking 4 to 2 below reads 0 and 2, which hold 1 and 3.
    bitmap.Resize(4, 2);
    EXPECT_EQ(Of(bitmap), Pixels({1, 1, 2, 2, 1, 1, 2, 2}));
    EXPECT_EQ(bitmap.GetByteSize(), 32);
    CBitmap32 big = Make(4, 1, {1, 2, 3, 4});
    big.Resize(2, 1);
    EXPECT_EQ(Of(big), Pixels({1, 3}));
    // Sizes of zero or less leave the bitmap as it was, unlike the constructor, which raises them
    // to 1.
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-3, 2}}) {
        big.Resize(w, h);
        EXPECT_EQ(Of(big), Pixels({1, 3}));
    }
}

TEST(CBitmap32, OpaqueBoundsCoverThePixelsWithAlpha) {
    CBitmap32 clear(10, 10, 0);
    std::fill(clear.GetData(), clear.GetData() + 100, 0x00FFFFFFu);
    // The box is left, top, right, bottom, the last two inclusive. With no opaque pixel it comes
    // out inverted, {9, 9, 0, 0} for 10 x 10. Elements 18 and 72 are (8, 1) and (2, 7), which
    // gives {2, 1, 8, 7}.
    struct Case {
        std::vector<int> opaque; // pixel indices made opaque
        int32_t box[4];
    } cases[] = {
        {{}, {9, 9, 0, 0}},
        {{4 * 10 + 3}, {3, 4, 3, 4}},
        {{1 * 10 + 8, 7 * 10 + 2}, {2, 1, 8, 7}},
    };
    for (const Case& c : cases) {
        CBitmap32 bitmap(clear);
        for (int i : c.opaque) bitmap.GetData()[i] = 0x01000000u;
        int32_t* box = bitmap.GetOpaqueBounds();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), std::vector<int32_t>(c.box, c.box + 4));
        MEM_FREE(box);
    }
    CBitmap32 invalid;
    // An invalid bitmap still returns an allocated box, here of zeros, so the caller frees it in
    // the same way.
    int32_t* box = invalid.GetOpaqueBounds();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), std::vector<int32_t>(4, 0));
    MEM_FREE(box);
}

TEST(CBitmap32, ToTBitmapWritesRedGreenBlueAlpha) {
    CBitmap32 bitmap = Make(1, 1, {0x44112233u});
    std::unique_ptr<TBitmap> out(bitmap.ToTBitmap());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetFormat(), kBitmapFormat32);
    const uint8_t* bytes = out->GetScanline(0, nullptr, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>({0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(CBitmap32().ToTBitmap(), nullptr);
}

TEST(CBitmap32, ReadsTBitmapsByFormatAndFlag) {
    TBitmap rgb;
    rgb.SetFormat(kBitmapFormat24);
    rgb.SetWidth(2);
    rgb.SetHeight(1);
    uint8_t* row = rgb.GetScanline(0, nullptr, nullptr);
    const uint8_t bgr[] = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40};
    std::copy(std::begin(bgr), std::end(bgr), row);
    // Stored bytes run blue, green, red, so 0x30 0x20 0x10 reads as 0x102030. Alpha becomes 0xFF
    // unless the fourth argument asks to keep it.
    EXPECT_EQ(Of(CBitmap32(&rgb, false, false)), Pixels({0xFF102030u, 0xFF405060u}));
    EXPECT_FALSE(CBitmap32(&rgb, false, false, true).IsValid()) << "alpha needs 32 bits";

    TBitmap grey;
    grey.SetFormat(kBitmapFormat8);
    grey.SetWidth(2);
    grey.SetHeight(1);
    EXPECT_FALSE(CBitmap32(&grey, false, false).IsValid());
    EXPECT_FALSE(CBitmap32(static_cast<IBitmap*>(nullptr), false, false).IsValid());

    // removeBack keys out the bottom-left colour; smooth then softens what borders it.
    TBitmap argb;
    argb.SetFormat(kBitmapFormat32);
    argb.SetWidth(3);
    argb.SetHeight(1);
    // In a single row the first word is also the bottom-left pixel, so black is the key. Keyed
    // out, it takes white from its right; smoothing then lowers that neighbour from 255 to 223, or
    // 0xDF, and does not reach the last pixel.
    const uint32_t words[] = {0x80000000u, 0x80FFFFFFu, 0x80FFFFFFu};
    std::memcpy(argb.GetScanline(0, nullptr, nullptr), words, sizeof(words));
    EXPECT_EQ(Of(CBitmap32(&argb, false, false, true)), Pixels(words, words + 3));
    EXPECT_EQ(Of(CBitmap32(&argb, true, false, false)), Pixels({0x00FFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_EQ(Of(CBitmap32(&argb, true, true, false)), Pixels({0x00FFFFFFu, 0xDFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_EQ(Of(CBitmap32(&argb, false, true, false)), Pixels({0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}))
        << "smooth alone does nothing";
}

namespace {
// Ring after ring painted in turn, as the ellipse gradient is defined.
Pixels EllipseByRings(int w, int h, uint32_t c1, uint32_t c2) {
    Pixels out(size_t(w * h), c1);
    const double r = std::min(w, h) * 0.5;
    // Each ring lies one pixel further in and overwrites the middle of the one before. Stopping
    // below half the shorter side keeps both half-axes above 0 for the divisions: 7 x 5 gives r =
    // 2.5, rings 0 to 2 and a last half-height of 0.5. The mix i / r stays below 1, so c2 itself
    // is not reached.
    for (int i = 0; i < r; ++i) {
        const uint32_t colour = GR_Colour_MergeRGB(c1, c2, static_cast<float>(i / r));
        for (int y = i; y < h - i; ++y)
            for (int x = i; x < w - i; ++x) {
                const double ax = (w - 2.0 * i) / 2.0, ay = (h - 2.0 * i) / 2.0;
                // Distance runs from the centre to the pixel's corner, not its middle; adding 0.5
                // would move pixels across ring borders.
                const double dx = x - w / 2.0, dy = y - h / 2.0;
                if ((dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) <= 1.0) out[size_t(y * w + x)] = colour;
            }
    }
    for (uint32_t& p : out) p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    return out;
}
} // namespace

TEST(CBitmap32, GradientsFollowTheirKinds) {
    // Script colours: black to red 200 (red in the low byte).
    const uint32_t from = 0x000000u, to = 0x0000C8u;
    auto reds = [](const CBitmap32& b) {
        std::vector<int> out;
        for (uint32_t p : Of(b)) out.push_back(int(p >> 16 & 0xFF));
        return out;
    };
    // One bitmap is reused, so each call must replace both size and pixels. Kinds 0 and 1 divide
    // the position by the full size and stop short of the end colour; kinds 4, 5 and 2 divide the
    // distance to the nearest edge by half a side.
    CBitmap32 bitmap;
    bitmap.CreateGradient(4, 1, from, to, 0);
    EXPECT_EQ(reds(bitmap), std::vector<int>({0, 50, 100, 150})) << "t = 0, 0.25, 0.5, 0.75";
    EXPECT_EQ(Alpha(Of(bitmap)[0]), 0xFFu);
    bitmap.CreateGradient(1, 4, from, to, 1);
    EXPECT_EQ(reds(bitmap), std::vector<int>({0, 50, 100, 150}));
    bitmap.CreateGradient(4, 1, from, to, 4); // min(x, 3 - x) / 2
    EXPECT_EQ(reds(bitmap), std::vector<int>({0, 100, 100, 0}));
    bitmap.CreateGradient(1, 5, from, to, 5); // min(y, 4 - y) / 2.5
    EXPECT_EQ(reds(bitmap), std::vector<int>({0, 80, 160, 80, 0}));
    bitmap.CreateGradient(3, 3, from, to, 2); // min of the four distances / 1.5
    EXPECT_EQ(reds(bitmap), std::vector<int>({0, 0, 0, 0, 133, 0, 0, 0, 0}));
    bitmap.CreateGradient(3, 2, from, to, 9);
    EXPECT_EQ(Of(bitmap), Pixels(6, 0xFF000000u)) << "an unknown kind leaves black";
    bitmap.CreateGradient(0, 7, from, to, 0);
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 7);
    EXPECT_EQ(Of(bitmap), Pixels(7, 0xFF000000u)) << "a size <= 0 paints nothing";
    // Rounding to nearest: 200 x 1/3 = 66.67.
    bitmap.CreateGradient(3, 1, from, to, 0); // t = 0, 1/3, 2/3
    EXPECT_EQ(reds(bitmap), std::vector<int>({0, 67, 133}));
}

TEST(CBitmap32, EllipseGradientMatchesRingByRingPainting) {
    const int sizes[][2] = {{1, 1}, {2, 3}, {7, 5}, {16, 9}, {33, 33}};
    for (const auto& size : sizes) {
        CBitmap32 bitmap;
        bitmap.CreateGradient(size[0], size[1], 0x102030u, 0xF0E0D0u, 3);
        // Equality is exact, so both painters must agree on each pixel's ring and on the rounding
        // of the mixed colour.
        EXPECT_EQ(Of(bitmap), EllipseByRings(size[0], size[1], 0x102030u, 0xF0E0D0u)) << size[0] << "x" << size[1];
    }
}
