/*
 * Checks PNG_Decode and PNG_DecodeTexture on images that EncodePNG builds in memory, covering
 * stored formats, scaling, size limits and damaged data. The decoder holds one decoded image
 * between calls and returns it again even when it is given other data, so a test that wants a
 * fresh decode calls PNG_Release first. The pixels belong to that held record and must be copied
 * or read before the release. The global scale and the pixel limit are shared state too, which is
 * why each test begins with a ScaleGuard.
 */
#include "resources/Image_Decode.h"
#include "support/Console_Capture.h"

#include "imageseeds/ImageSeeds_Encoders.h"

#include <gtest/gtest.h>

#include <string>

using image_encoders::Bytes;
using image_encoders::EncodePNG;
using image_encoders::PNGImage;

namespace {

// Puts the shared decoder state back in its destructor, so this also happens when a failed ASSERT
// returns early from a test. Tests that decode without releasing first rely on the previous guard
// having dropped the held image.
struct ScaleGuard {
    ~ScaleGuard() {
        Image_SetTextureGlobalScale(1);
        Image_SetMaxPixels(0);
        PNG_Release();
    }
};

// Releases before decoding, so that the result comes from this data and not from a held image, and
// again only after the pixels are copied, since they belong to the decoder. A failed decode gives
// an empty vector.
std::vector<uint32_t> DecodeCopy(const Bytes& data, int* w, int* h) {
    PNG_Release();
    uint32_t* pixels = PNG_Decode(data.data(), data.size(), w, h, false);
    std::vector<uint32_t> out;
    if (pixels != nullptr) out.assign(pixels, pixels + size_t(*w) * size_t(*h));
    PNG_Release();
    return out;
}

// Builds an 8-bit RGBA image from 0xAARRGGBB words. PNG stores alpha last, so 0x7F123456 becomes
// the bytes 12 34 56 7F.
PNGImage RGBA(int w, int h, const std::vector<uint32_t>& argb) {
    PNGImage image{w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}};
    for (uint32_t p : argb) {
        image.rows.push_back(uint8_t(p >> 16));
        image.rows.push_back(uint8_t(p >> 8));
        image.rows.push_back(uint8_t(p));
        image.rows.push_back(uint8_t(p >> 24));
    }
    return image;
}

// The braces that fill the image below give width, height, colour type, bit depth, interlacing,
// packed row bytes, palette and palette alphas, in that order.
struct FormatCase {
    std::string name;
    PNGImage image;
    std::vector<uint32_t> expected; // 0xAARRGGBB
};

std::vector<FormatCase> FormatCases() {
    std::vector<FormatCase> cases;
    cases.push_back({"grey8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x00, 0x80}, {}, {}}, {0xFF000000u, 0xFF808080u}});
    // 1-bit grey: bits 1,0,1 expand to white, black, white.
    cases.push_back(
        {"grey1", {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA0}, {}, {}}, {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}});
    // The single grey value 0x40 is copied to all three colour channels, and 0x7F becomes the
    // alpha.
    cases.push_back({"greyAlpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0x40, 0x7F}, {}, {}}, {0x7F404040u}});
    cases.push_back({"rgb",
                     {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC}, {}, {}},
                     {0xFF112233u, 0xFFAABBCCu}});
    // Two alphas for three palette entries: the third entry has none and comes out opaque.
    cases.push_back({"paletteWithTransparency",
                     {3,
                      1,
                      PNG_COLOR_TYPE_PALETTE,
                      8,
                      false,
                      {0, 1, 2},
                      {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
                      {0x00, 0x80}},
                     {0x00102030u, 0x80405060u, 0xFF708090u}});
    cases.push_back({"paletteOpaque",
                     {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, {{1, 2, 3}, {4, 5, 6}}, {}},
                     {0xFF040506u, 0xFF010203u}});
    // 4-bit palette: two pixels per byte.
    cases.push_back({"palette4",
                     {2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x10}, {{1, 2, 3}, {4, 5, 6}}, {}},
                     {0xFF040506u, 0xFF010203u}});
    // Colours come back unchanged at low alpha, as 0x01ABCDEF shows: they are not multiplied by
    // it.
    cases.push_back({"rgba",
                     RGBA(2, 2, {0x00000000u, 0x7F123456u, 0xFFFFFFFFu, 0x01ABCDEFu}),
                     {0x00000000u, 0x7F123456u, 0xFFFFFFFFu, 0x01ABCDEFu}});
    // 16-bit channels come out as 8-bit ones (the high byte), 4 bytes per pixel.
    cases.push_back(
        {"rgba16",
         {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0x9A, 0x01}, {}, {}},
         {0x9A123456u}});
    // In a 3 x 3 image the second and third interlace passes are empty, because they start at
    // column 4 and row 4.
    PNGImage interlaced = RGBA(3, 3, {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 0xFF000009u});
    interlaced.interlaced = true;
    cases.push_back({"interlaced", interlaced, {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 0xFF000009u}});
    return cases;
}

} // namespace

// The sizes are asserted before the pixels are compared, so a failed decode stops there with its
// case name in the trace.
TEST(ImagePNG, DecodesEveryStoredFormatToBGRA) {
    ScaleGuard guard;
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        Bytes data = EncodePNG(c.image);
        ASSERT_FALSE(data.empty());
        int w = 0, h = 0;
        std::vector<uint32_t> pixels = DecodeCopy(data, &w, &h);
        ASSERT_EQ(w, c.image.width);
        ASSERT_EQ(h, c.image.height);
        EXPECT_EQ(pixels, c.expected);
    }
}

TEST(ImagePNG, PixelWordsAreBlueGreenRedAlphaInMemory) {
    ScaleGuard guard;
    Bytes data = EncodePNG(RGBA(1, 1, {0x44112233u}));
    int w = 0, h = 0;
    // Read as bytes, the word 0x44112233 must lie in memory as 33 22 11 44, which is the
    // little-endian order.
    auto* bytes = reinterpret_cast<const uint8_t*>(PNG_Decode(data.data(), data.size(), &w, &h, false));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
}

TEST(ImagePNG, HeldRecordIsReturnedAgainUntilReleased) {
    ScaleGuard guard;
    Bytes first = EncodePNG(RGBA(1, 1, {0xFF0000FFu}));
    Bytes second = EncodePNG(RGBA(2, 1, {0xFFFF0000u, 0xFFFF0000u}));
    int w = 0, h = 0;
    PNG_Release();
    uint32_t* a = PNG_Decode(first.data(), first.size(), &w, &h, false);
    ASSERT_NE(a, nullptr);
    uint32_t* b = PNG_Decode(second.data(), second.size(), &w, &h, false);
    // The second image is not looked at while the first is held: the same pointer comes back, with
    // the first image's width of 1 and its blue pixel.
    EXPECT_EQ(b, a);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(b[0], 0xFF0000FFu);
    PNG_Release();
    PNG_Release(); // nothing held: no effect
    uint32_t* c = PNG_Decode(second.data(), second.size(), &w, &h, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w, 2);
    // After the release the same bytes are really decoded, giving the 2-pixel red image.
    EXPECT_EQ(c[0], 0xFFFF0000u);
}

TEST(ImagePNG, GlobalScaleHalvesWhileBothSidesAllow) {
    ScaleGuard guard;
    // 4 x 4: each 2 x 2 block averages to a known value.
    std::vector<uint32_t> argb(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            argb[size_t(y * 4 + x)] =
                uint32_t(((x / 2) * 2 + (y / 2)) * 0x10 + (x % 2) * 4 + (y % 2) * 8) * 0x01010101u;
    // The multiplication copies one value into all four channels. The largest is 0x30 + 12 = 0x3C,
    // so no channel carries into the next. Block (1, 0) holds 0x20, 0x24, 0x28 and 0x2C, whose
    // mean is 0x26.
    Bytes data = EncodePNG(RGBA(4, 4, argb));
    // Scale 2 halves once and scale 4 twice. Scale 3 still halves only once, and scale 8 stops at
    // 1 x 1. Without apply the scale has no effect.
    struct Case {
        int scale;
        bool apply;
        int width, height;
    } cases[] = {{1, true, 4, 4}, {2, false, 4, 4}, {2, true, 2, 2}, {3, true, 2, 2}, {4, true, 1, 1}, {8, true, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Image_SetTextureGlobalScale(c.scale);
        // Without this the image held from the previous case would come back at its old size.
        PNG_Release();
        int w = 0, h = 0;
        uint32_t* pixels = PNG_Decode(data.data(), data.size(), &w, &h, c.apply);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        int tw = 0, th = 0;
        // The size-only call must agree with the decode for every scale, including those that stop
        // early.
        EXPECT_TRUE(PNG_DecodeTexture(data.data(), data.size(), &tw, &th, c.apply));
        EXPECT_EQ(tw, w);
        EXPECT_EQ(th, h);
        // True for scales 2 and 3, which must give the same averaged pixels.
        if (c.width == 2) {
            // Block (bx, by) holds base + 0, 4, 8, 12: mean base + 6.
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 2; ++bx)
                    EXPECT_EQ(pixels[by * 2 + bx], uint32_t((bx * 2 + by) * 0x10 + 6) * 0x01010101u);
        }
    }
}

// A side of 1 cannot be halved, so both calls must leave the size alone, and the pixel must come
// through without averaging.
TEST(ImagePNG, OnePixelImageIsNotHalved) {
    ScaleGuard guard;
    Image_SetTextureGlobalScale(2);
    Bytes data = EncodePNG(RGBA(1, 1, {0x80402010u}));
    int w = 0, h = 0;
    uint32_t* pixels = PNG_Decode(data.data(), data.size(), &w, &h, true);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(pixels[0], 0x80402010u);
    int tw = 0, th = 0;
    ASSERT_TRUE(PNG_DecodeTexture(data.data(), data.size(), &tw, &th, true));
    EXPECT_EQ(tw, 1) << "the texture size matches what the decode gives";
    EXPECT_EQ(th, 1);
}

// Reads the size of a second image while the first is held. The 3 x 5 answer shows that the held
// image is not used for it, unlike in PNG_Decode.
TEST(ImagePNG, HeaderReadLeavesAHeldDecodeAlone) {
    ScaleGuard guard;
    Bytes held = EncodePNG(RGBA(2, 1, {0xFF00FF00u, 0xFF00FF00u}));
    Bytes other = EncodePNG(RGBA(3, 5, std::vector<uint32_t>(15, 0u)));
    int w = 0, h = 0;
    uint32_t* pixels = PNG_Decode(held.data(), held.size(), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    int tw = 0, th = 0;
    ASSERT_TRUE(PNG_DecodeTexture(other.data(), other.size(), &tw, &th, false));
    EXPECT_EQ(tw, 3);
    EXPECT_EQ(th, 5);
    EXPECT_EQ(pixels[1], 0xFF00FF00u) << "the held pixels are still alive";
    // Getting the same pointer back shows that the record is still held after the size was read.
    EXPECT_EQ(PNG_Decode(held.data(), held.size(), &w, &h, false), pixels);
}

TEST(ImagePNG, FailuresAreLoggedOnTheDebugConsole) {
    ScaleGuard guard;
    Bytes good = EncodePNG(RGBA(1, 1, {0u}));
    Bytes notPNG = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
    // 40 bytes cover the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of the next chunk's
    // header. The signature is therefore accepted, and only the general error line is logged.
    Bytes truncated(good.begin(), good.begin() + 40);
    struct Case {
        const Bytes* data;
        const char* log;
    } cases[] = {
        {&notPNG, "Not a PNG\nReadPNG :: a PNG error occured\n"},
        {&truncated, "ReadPNG :: a PNG error occured\n"},
        {&good, ""},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the text compared holds this decode's output alone.
        ConsoleCapture console;
        int w = 0, h = 0;
        PNG_Release();
        PNG_Decode(c.data->data(), c.data->size(), &w, &h, false);
        EXPECT_EQ(console.debug.text, c.log);
    }
}

TEST(ImagePNG, EveryTruncationFailsCleanly) {
    ScaleGuard guard;
    ConsoleCapture console;
    std::vector<uint32_t> argb(64);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint32_t(i * 0x01030507u);
    Bytes data = EncodePNG(RGBA(8, 8, argb));
    // The closing IEND chunk takes 12 bytes. Stopping before the cut that removes just that chunk
    // means each prefix also lacks image data or its checksum.
    for (size_t length = 0; length + 12 < data.size(); ++length) {
        // An exact-size copy, so reading one byte past the end is an ASan report.
        Bytes prefix(data.begin(), data.begin() + long(length));
        int w = 0, h = 0;
        PNG_Release();
        EXPECT_EQ(PNG_Decode(prefix.data(), prefix.size(), &w, &h, false), nullptr) << length;
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
    }
}

TEST(ImagePNG, CorruptOrForeignDataFails) {
    ScaleGuard guard;
    Bytes good = EncodePNG(RGBA(2, 2, {1u, 2u, 3u, 4u}));
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes badCrc = good;
    // The IHDR checksum starts at byte 29: 8 for the signature, 4 for the length, 4 for the type
    // and 13 for the data.
    badCrc[29] ^= 0xFF; // inside the IHDR checksum
    Bytes badData = good;
    // The last 12 bytes are IEND and the 4 before them the data chunk's checksum, so 20 from the
    // end is still in its data.
    badData[good.size() - 20] ^= 0x5A; // inside the compressed rows
    Bytes notPNG = {'h', 'e', 'l', 'l', 'o'};
    for (const Bytes* data : {&badSignature, &badCrc, &badData, &notPNG}) {
        int w = 0, h = 0;
        PNG_Release();
        EXPECT_EQ(PNG_Decode(data->data(), data->size(), &w, &h, false), nullptr);
        EXPECT_EQ(w, -1);
        int tw = 0, th = 0;
        // This damage lies after the header, so the size read is not required to notice it.
        if (data != &badData) {
            EXPECT_FALSE(PNG_DecodeTexture(data->data(), data->size(), &tw, &th, false));
        }
    }
    int w = 0, h = 0;
    EXPECT_EQ(PNG_Decode(nullptr, 0, &w, &h, false), nullptr);
}

TEST(ImagePNG, SizesPastTheLimitsAreRefusedBeforeDecoding) {
    ScaleGuard guard;
    // One grey row a single pixel wider than the side limit; its height and format are ordinary,
    // so the width is what gets it refused.
    PNGImage wide{kImageMaxSide + 1, 1, PNG_COLOR_TYPE_GRAY, 8, false, Bytes(size_t(kImageMaxSide) + 1, 0x7F), {}, {}};
    Bytes data = EncodePNG(wide);
    ASSERT_FALSE(data.empty());
    int w = 0, h = 0;
    EXPECT_EQ(PNG_Decode(data.data(), data.size(), &w, &h, false), nullptr);
    PNG_Release();
    Bytes small = EncodePNG(RGBA(4, 4, std::vector<uint32_t>(16, 0u)));
    // 4 x 4 is 16 pixels: refused at a limit of 15 and accepted at 16, so the limit itself is
    // still allowed.
    Image_SetMaxPixels(15);
    EXPECT_EQ(PNG_Decode(small.data(), small.size(), &w, &h, false), nullptr);
    Image_SetMaxPixels(16);
    EXPECT_NE(PNG_Decode(small.data(), small.size(), &w, &h, false), nullptr);
}
