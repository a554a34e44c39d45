/*
 * Round-trips images through the test encoder EncodeJPEG and JPEG_Decode, checking decoded pixel
 * values, top-down row order, failure on every truncated prefix and on damaged headers, and the
 * pixel limit set with Image_SetMaxPixels. Each successful decode returns a buffer that the test
 * frees with MEM_FREE. On failure the decoder returns nullptr and sets the width, and the height
 * where checked, to -1. The pixel limit is global state, so the last test sets it back to 0 before
 * its final decode.
 */
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include "imageseeds/ImageSeeds_Encoders.h"

#include <gtest/gtest.h>

#include <cstdlib>

using image_encoders::Bytes;
using image_encoders::EncodeJPEG;

namespace {

// Flat colour blocks survive JPEG nearly unchanged.
constexpr int kTolerance = 6;

// Repeats one pixel's sample bytes width × height times, so a 16 × 8 three-component image is 384
// bytes.
Bytes Flat(int width, int height, const Bytes& sample) {
    Bytes samples;
    for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), sample.begin(), sample.end());
    return samples;
}

// Compares all four 8-bit channels of two packed pixels, alpha included, and each must be within
// kTolerance.
void ExpectNear(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        EXPECT_LE(std::abs(a - e), kTolerance) << std::hex << "pixel " << actual << " expected " << expected;
    }
}

struct JPEGCase {
    const char* name;
    int components;
    Bytes sample;
    uint32_t expected;
};

} // namespace

TEST(ImageJPEG, DecodesOneThreeAndFourComponents) {
    const JPEGCase cases[] = {
        {"grey", 1, {0x5A}, 0xFF5A5A5Au},
        {"rgb", 3, {0xC8, 0x40, 0x20}, 0xFFC84020u},
        // Four bytes b0..b3 are red, green, blue and alpha.
        {"four", 4, {0x30, 0x60, 0x90, 0x80}, 0x80306090u},
    };
    for (const JPEGCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each component count uses the same 16 × 8 size. The expected words pack alpha, red,
        // green and blue from the high byte to the low. Grey is copied into all three colours, and
        // alpha is 0xFF for one and three components.
        Bytes data = EncodeJPEG(16, 8, c.components, Flat(16, 8, c.sample));
        ASSERT_FALSE(data.empty());
        int w = 0, h = 0;
        uint32_t* pixels = JPEG_Decode(data.data(), data.size(), &w, &h);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, 16);
        ASSERT_EQ(h, 8);
        // Checks every seventh pixel, at indices 0, 7, ... 126, which is 19 of the 128.
        for (int i = 0; i < w * h; i += 7) ExpectNear(pixels[i], c.expected);
        MEM_FREE(pixels);
    }
}

TEST(ImageJPEG, RowsComeOutTopDown) {
    // Top half white, bottom half black, progressive coding.
    Bytes samples(16 * 16, 0x00);
    // The first 16 × 8 bytes are rows 0 to 7, so the top half is white.
    std::fill(samples.begin(), samples.begin() + 16 * 8, uint8_t(0xFF));
    Bytes data = EncodeJPEG(16, 16, 1, samples, true);
    int w = 0, h = 0;
    uint32_t* pixels = JPEG_Decode(data.data(), data.size(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    ExpectNear(pixels[0], 0xFFFFFFFFu);
    // Index 15 × 16 + 15 is the last pixel of the last row.
    ExpectNear(pixels[15 * 16 + 15], 0xFF000000u);
    MEM_FREE(pixels);
}

TEST(ImageJPEG, EveryTruncationFailsCleanly) {
    Bytes samples(24 * 24 * 3);
    // i * 37 cut to a byte gives neighbouring samples different values.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 37);
    for (bool progressive : {false, true}) {
        Bytes data = EncodeJPEG(24, 24, 3, samples, progressive);
        // The last two bytes are the end marker, which the decoder need not reach.
        for (size_t length = 0; length + 2 < data.size(); ++length) {
            // Each prefix stops at least one byte before the end marker, so every length short of
            // the full coded data must fail.
            Bytes prefix(data.begin(), data.begin() + long(length));
            int w = 0, h = 0;
            uint32_t* pixels = JPEG_Decode(prefix.data(), prefix.size(), &w, &h);
            EXPECT_EQ(pixels, nullptr) << "progressive " << progressive << " length " << length;
            EXPECT_EQ(w, -1);
            MEM_FREE(pixels);
        }
    }
}

TEST(ImageJPEG, DataTheLibraryRejectsFailWithoutEndingTheProcess) {
    Bytes data = EncodeJPEG(8, 8, 3, Flat(8, 8, {1, 2, 3}));
    // Find the start-of-frame marker and damage its fields.
    size_t sof = 0;
    // The scan starts at 2, past the start-of-image marker, so 0 can stand for not found.
    for (size_t i = 2; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    Bytes badPrecision = data;
    badPrecision[sof + 4] = 3; // sample precision 3 bits
    Bytes zeroWidth = data;
    // In the standard frame header, bytes 7 and 8 after the marker hold the width, so this sets it
    // to 0.
    zeroWidth[sof + 7] = 0;
    zeroWidth[sof + 8] = 0;
    Bytes badComponents = data;
    // Byte 9 after the marker is the component count.
    badComponents[sof + 9] = 0;
    // A start-of-image marker followed at once by the end marker, with no frame at all.
    Bytes noImage = {0xFF, 0xD8, 0xFF, 0xD9};
    Bytes garbage = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34};
    for (const Bytes* bad : {&badPrecision, &zeroWidth, &badComponents, &noImage, &garbage}) {
        int w = 0, h = 0;
        uint32_t* pixels = JPEG_Decode(bad->data(), bad->size(), &w, &h);
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
        MEM_FREE(pixels);
    }
    int w = 0, h = 0;
    // A null buffer of size 0 also yields nullptr.
    EXPECT_EQ(JPEG_Decode(nullptr, 0, &w, &h), nullptr);
}

TEST(ImageJPEG, SizesPastThePixelLimitAreRefused) {
    Bytes data = EncodeJPEG(8, 8, 1, Flat(8, 8, {9}));
    // The 8 × 8 image has 64 pixels, one more than this limit allows.
    Image_SetMaxPixels(63);
    int w = 0, h = 0;
    EXPECT_EQ(JPEG_Decode(data.data(), data.size(), &w, &h), nullptr);
    // Setting 0 lets the same 64-pixel data decode.
    Image_SetMaxPixels(0);
    uint32_t* pixels = JPEG_Decode(data.data(), data.size(), &w, &h);
    EXPECT_NE(pixels, nullptr);
    MEM_FREE(pixels);
}
