/*
 * Checks GIF_Decode on small images that EncodeGIF builds in memory, comparing whole pixels as
 * 0xAARRGGBB words. Tests start from one 2 x 2 image, change the fields they are about, then
 * encode and decode; others damage the encoded bytes instead. The output has the size of the
 * screen, not of the frame. A failed decode gives a null pointer and a width of -1, and pixels
 * that do come back are the caller's to release with MEM_FREE.
 */
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include "imageseeds/ImageSeeds_Encoders.h"

#include <gtest/gtest.h>

#include <string>

using image_encoders::Bytes;
using image_encoders::EncodeGIF;
using image_encoders::GIFImage;

namespace {

// Twelve different channel values, so a wrong index or swapped channels show up in the expected
// words.
const std::vector<GifColorType> kColours = {
    {0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}, {0xA0, 0xB0, 0xC0}};

// A graphic control block: flags, delay (2 bytes), transparent index.
Bytes Control(uint8_t flags, uint8_t index) {
    // Bit 0 of the flags says whether the transparent index counts. The delay stays 0.
    return {flags, 0, 0, index};
}

GIFImage Base() {
    GIFImage image;
    image.screenWidth = 2;
    image.screenHeight = 2;
    image.globalColours = kColours;
    image.width = 2;
    image.height = 2;
    // Each pixel uses its own table entry, so a misplaced pixel changes the result.
    image.indices = {0, 1, 2, 3};
    return image;
}

// Copies the pixels out so the decoder's buffer can be freed here. A failed decode gives an empty
// vector, and w and h keep what the decoder wrote.
std::vector<uint32_t> Decode(const Bytes& data, int* w, int* h) {
    uint32_t* pixels = GIF_Decode(data.data(), data.size(), w, h);
    std::vector<uint32_t> out;
    if (pixels != nullptr) out.assign(pixels, pixels + size_t(*w) * size_t(*h));
    MEM_FREE(pixels);
    return out;
}

struct GIFCase {
    std::string name;
    GIFImage image;
    std::vector<uint32_t> expected;
};

std::vector<GIFCase> Cases() {
    std::vector<GIFCase> cases;
    cases.push_back({"noControl", Base(), {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}});
    GIFImage transparent = Base();
    transparent.extensions = {Control(1, 2)};
    // Only the alpha is cleared: index 2 keeps its colour and becomes 0x00708090.
    cases.push_back({"transparentIndex", transparent, {0xFF102030u, 0xFF405060u, 0x00708090u, 0xFFA0B0C0u}});
    GIFImage bitClear = Base();
    bitClear.extensions = {Control(0, 2)};
    cases.push_back({"flagClear", bitClear, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}});
    GIFImage twoBlocks = Base();
    twoBlocks.extensions = {Control(1, 0), Control(1, 3)};
    // The second block replaces the first, so index 0 is opaque again and only index 3 is
    // transparent.
    cases.push_back({"laterBlockWins", twoBlocks, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0x00A0B0C0u}});
    GIFImage laterClear = Base();
    laterClear.extensions = {Control(1, 1), Control(0, 3)};
    // A later block with bit 0 clear does not cancel the earlier one: index 1 stays transparent,
    // and the XOR turns 0xFF405060 into 0x00405060.
    cases.push_back(
        {"clearBlockKeepsEarlier", laterClear, {0xFF102030u, 0xFF405060u ^ 0xFF000000u, 0xFF708090u, 0xFFA0B0C0u}});
    // A 1 x 1 frame at (1, 0) on a 2 x 2 screen: the rest is transparent black.
    GIFImage small = Base();
    small.left = 1;
    small.width = 1;
    small.height = 1;
    small.indices = {3};
    cases.push_back({"frameSmallerThanScreen", small, {0u, 0xFFA0B0C0u, 0u, 0u}});
    // No global table: the frame's own table serves.
    GIFImage local = Base();
    local.globalColours.clear();
    local.localColours = {{1, 2, 3}, {4, 5, 6}};
    local.indices = {1, 0, 0, 1};
    cases.push_back({"localTable", local, {0xFF040506u, 0xFF010203u, 0xFF010203u, 0xFF040506u}});
    // Interlaced rows land in their places.
    GIFImage interlaced = Base();
    interlaced.screenWidth = 1;
    interlaced.screenHeight = 4;
    interlaced.width = 1;
    interlaced.height = 4;
    interlaced.interlaced = true;
    interlaced.indices = {0, 1, 2, 3};
    // GIF interlacing sends four rows in the order 0, 2, 1, 3, so reading them as sequential would
    // swap the middle two.
    cases.push_back({"interlaced", interlaced, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}});
    return cases;
}

} // namespace

TEST(ImageGIF, DecodesTheFirstFrame) {
    for (const GIFCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes data = EncodeGIF(c.image);
        ASSERT_FALSE(data.empty());
        int w = 0, h = 0;
        std::vector<uint32_t> pixels = Decode(data, &w, &h);
        EXPECT_EQ(w, c.image.screenWidth);
        EXPECT_EQ(h, c.image.screenHeight);
        EXPECT_EQ(pixels, c.expected);
    }
}

// The 2 x 2 frame hangs over a 1 x 1 screen to the right and below, so only its first pixel, index
// 0, is left.
TEST(ImageGIF, FramePastTheScreenIsClipped) {
    GIFImage image = Base();
    image.screenWidth = 1;
    image.screenHeight = 1;
    image.left = 0;
    Bytes data = EncodeGIF(image);
    int w = 0, h = 0;
    EXPECT_EQ(Decode(data, &w, &h), std::vector<uint32_t>({0xFF102030u}));
}

TEST(ImageGIF, FrameWithoutAnyColourTableFails) {
    // The encoder insists on a table: drop the global one (4 entries after the 13-byte header)
    // and clear its flag in the screen descriptor.
    Bytes withTable = EncodeGIF(Base());
    // The cut below relies on a global table being there; bit 7 of byte 10 is its flag.
    ASSERT_EQ(withTable[10] & 0x80, 0x80);
    Bytes data(withTable.begin(), withTable.begin() + 13);
    // Four entries of 3 bytes each make the 12 bytes skipped.
    data.insert(data.end(), withTable.begin() + 13 + 12, withTable.end());
    data[10] &= 0x7F;
    int w = 0, h = 0;
    EXPECT_EQ(GIF_Decode(data.data(), data.size(), &w, &h), nullptr);
    EXPECT_EQ(w, -1);
}

TEST(ImageGIF, EveryTruncationFailsCleanly) {
    GIFImage image = Base();
    image.screenWidth = image.width = 16;
    image.screenHeight = image.height = 16;
    image.extensions = {Control(1, 1)};
    image.indices.resize(256);
    for (size_t i = 0; i < image.indices.size(); ++i) image.indices[i] = uint8_t(i * 7 % 4);
    // The loop ends two bytes short of the full size, so even the longest prefix lacks a byte
    // besides the trailer.
    Bytes data = EncodeGIF(image);
    // The trailer byte is not needed for the first frame.
    for (size_t length = 0; length + 1 < data.size(); ++length) {
        Bytes prefix(data.begin(), data.begin() + long(length));
        int w = 0, h = 0;
        uint32_t* pixels = GIF_Decode(prefix.data(), prefix.size(), &w, &h);
        EXPECT_EQ(pixels, nullptr) << length;
        EXPECT_EQ(w, -1);
        // EXPECT_EQ does not leave the loop, so a buffer returned against expectation is still
        // freed.
        MEM_FREE(pixels);
    }
}

TEST(ImageGIF, ScreenSizesOutsideTheLimitsFail) {
    GIFImage image = Base();
    Bytes data = EncodeGIF(image);
    struct Case {
        int width, height;
    } cases[] = {{0, 2}, {2, 0}, {kImageMaxSide + 1, 1}};
    for (const Case& c : cases) {
        Bytes bad = data;
        // Bytes 6 to 9 of a GIF are the screen's width and height, each with its low byte first.
        bad[6] = uint8_t(c.width);
        bad[7] = uint8_t(c.width >> 8);
        bad[8] = uint8_t(c.height);
        bad[9] = uint8_t(c.height >> 8);
        int w = 0, h = 0;
        EXPECT_EQ(GIF_Decode(bad.data(), bad.size(), &w, &h), nullptr) << c.width << "x" << c.height;
    }
    // The 2 x 2 screen has 4 pixels, one over this limit; the same bytes decode under the normal
    // one.
    Image_SetMaxPixels(3);
    int w = 0, h = 0;
    EXPECT_EQ(GIF_Decode(data.data(), data.size(), &w, &h), nullptr);
    // The limit outlives the test, so it is set back for the tests that run later.
    Image_SetMaxPixels(0);
}
