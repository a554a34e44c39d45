/*
 * Tests the image decoding entry points. Image_DetectKind tells the kind from leading magic bytes.
 * Image_Decode picks the decoder for PNG, GIF and JPEG data built by the seed encoders, and
 * returns a block the caller frees with MEM_FREE. Data whose JPEG magic fails is not retried as
 * another kind. Image_HalveBox is checked against a plain per-channel mean, and a PNG_Decode
 * result held by the decoder must survive a later Image_Decode. Pixels compare as 32-bit words
 * with alpha in the top byte.
 */
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include "imageseeds/ImageSeeds_Encoders.h"

#include <gtest/gtest.h>

#include <random>

using image_encoders::Bytes;

TEST(ImageDecode, KindIsToldByMagicBytes) {
    struct Case {
        Bytes data;
        ImageKind kind;
    } cases[] = {
        {{0xFF, 0xD8, 0xFF}, ImageKind::JPEG},
        {{0xFF, 0xD8}, ImageKind::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageKind::GIF},
        {{'G', 'I', 'F'}, ImageKind::Unknown},
        {{0x89, 'P', 'N', 'G'}, ImageKind::PNG},
        {{0x89, 'P', 'N'}, ImageKind::Unknown},
        {{}, ImageKind::Unknown},
        {{'B', 'M', 0, 0}, ImageKind::Unknown},
    };
    for (const Case& c : cases) {
        // Exact-size copies: a magic check reading past short data is an ASan report.
        Bytes copy = c.data;
        EXPECT_EQ(Image_DetectKind(copy.data(), copy.size()), c.kind) << copy.size();
    }
    // A null pointer with a nonzero size must still give Unknown rather than be read.
    EXPECT_EQ(Image_DetectKind(nullptr, 4), ImageKind::Unknown);
}

TEST(ImageDecode, DecodeChoosesTheDecoderAndHandsBackAnOwnedBlock) {
    image_encoders::PNGImage png{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {0x11, 0x22, 0x33, 0x44}, {}, {}};
    image_encoders::GIFImage gif;
    gif.screenWidth = gif.width = 1;
    gif.screenHeight = gif.height = 1;
    gif.globalColours = {{0x11, 0x22, 0x33}, {0, 0, 0}};
    gif.indices = {0};
    struct Case {
        Bytes data;
        uint32_t pixel;
    } cases[] = {
        {image_encoders::EncodePNG(png), 0x44112233u},
        {image_encoders::EncodeGIF(gif), 0xFF112233u},
        {image_encoders::EncodeJPEG(8, 8, 1, Bytes(64, 0x80)), 0xFF808080u},
    };
    // The lowest byte is compared with a tolerance of 4 because JPEG is lossy. The alpha byte must
    // match exactly: 0x44 from the PNG's own alpha, 0xFF for GIF and JPEG.
    for (const Case& c : cases) {
        int w = 0, h = 0;
        uint32_t* pixels = Image_Decode(c.data.data(), c.data.size(), &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_GE(w, 1);
        EXPECT_NEAR(double(pixels[0] & 0xFF), double(c.pixel & 0xFF), 4.0);
        EXPECT_EQ(pixels[0] >> 24, c.pixel >> 24);
        MEM_FREE(pixels);
    }
}

TEST(ImageDecode, JPEGMagicThatFailsIsNotTriedAsAnythingElse) {
    // JPEG magic followed by a whole PNG: it fails as JPEG and is not retried.
    image_encoders::PNGImage png{1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x10}, {}, {}};
    Bytes data = {0xFF, 0xD8, 0xFF};
    Bytes encoded = image_encoders::EncodePNG(png);
    data.insert(data.end(), encoded.begin(), encoded.end());
    int w = 0, h = 0;
    EXPECT_EQ(Image_Decode(data.data(), data.size(), &w, &h), nullptr);
    // A failed decode reports width -1, so the caller can tell failure apart from a zero-sized
    // image.
    EXPECT_EQ(w, -1);
    Bytes unknown = {1, 2, 3};
    EXPECT_EQ(Image_Decode(unknown.data(), unknown.size(), &w, &h), nullptr);
}

namespace {
// Per-channel truncated mean, the plain way.
uint32_t Mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Each byte is summed separately, so the total (at most 4 x 255 = 1020) never carries into the
    // next channel; the shift by two then truncates, e.g. bytes 1, 2, 2, 2 give 7 >> 2 = 1.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = (a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) + (d >> shift & 0xFF);
        out |= (sum >> 2) << shift;
    }
    return out;
}
} // namespace

TEST(ImageHalveBox, AveragesEachChannelLikeThePlainSum) {
    std::mt19937 random(7);
    const int sizes[][2] = {{2, 2}, {4, 6}, {5, 3}, {7, 7}, {16, 9}};
    for (const auto& size : sizes) {
        const int sw = size[0], sh = size[1], dw = sw / 2, dh = sh / 2;
        std::vector<uint32_t> src(size_t(sw * sh));
        for (uint32_t& p : src) p = uint32_t(random());
        std::vector<uint32_t> dst(size_t(dw * dh));
        Image_HalveBox(dw, dh, dst.data(), sw, sh, src.data());
        for (int j = 0; j < dh; ++j)
            for (int i = 0; i < dw; ++i) {
                // The expected source origin uses a 16.16 fixed step of (sw << 16) / dw; for sw 5
                // and dw 2 the step is 163840 (2.5), so i = 1 reads column 163840 >> 16 = 2. Each
                // source side here is at least twice the destination's, so column sx + 1 and row
                // sy + 1 stay inside.
                const int sx = int((int64_t(i) * ((int64_t(sw) << 16) / dw)) >> 16);
                const int sy = int((int64_t(j) * ((int64_t(sh) << 16) / dh)) >> 16);
                const uint32_t* r0 = &src[size_t(sy * sw)];
                const uint32_t* r1 = &src[size_t((sy + 1) * sw)];
                ASSERT_EQ(dst[size_t(j * dw + i)], Mean4(r0[sx], r0[sx + 1], r1[sx], r1[sx + 1]))
                    << sw << "x" << sh << " at " << i << "," << j;
            }
        // In place gives the same result.
        std::vector<uint32_t> inPlace = src;
        // Source and destination are the same buffer here; the result must not depend on pixels
        // already overwritten.
        Image_HalveBox(dw, dh, inPlace.data(), sw, sh, inPlace.data());
        EXPECT_TRUE(std::equal(dst.begin(), dst.end(), inPlace.begin()));
    }
}

TEST(ImageHalveBox, NeighboursPastTheEdgeRepeatTheEdge) {
    // Same size: the last column and row have no right or lower neighbour inside the image.
    std::vector<uint32_t> src = {0x04040404u, 0x08080808u, 0x0C0C0C0Cu, 0x10101010u};
    std::vector<uint32_t> dst(4);
    // With equal sizes the step is exactly one pixel, so neighbours fall past the last column and
    // row. The corner dst[3] then averages four copies of 0x10101010. dst[1] repeats its own
    // column but has a real row below.
    Image_HalveBox(2, 2, dst.data(), 2, 2, src.data());
    EXPECT_EQ(dst[3], 0x10101010u);
    EXPECT_EQ(dst[1], Mean4(0x08080808u, 0x08080808u, 0x10101010u, 0x10101010u));
    // 1 x 1 from 1 x 1.
    uint32_t one = 0x12345678u, out = 0;
    Image_HalveBox(1, 1, &out, 1, 1, &one);
    EXPECT_EQ(out, one);
}

TEST(ImageHalveBox, RefusesSizesItCannotServe) {
    std::vector<uint32_t> pixels = {1, 2, 3, 4};
    const std::vector<uint32_t> before = pixels;
    // A zero destination side, a zero source side, or a destination wider than an in-place source
    // must each leave the buffer untouched.
    Image_HalveBox(0, 1, pixels.data(), 2, 2, pixels.data());
    Image_HalveBox(1, 1, pixels.data(), 0, 2, pixels.data());
    Image_HalveBox(4, 1, pixels.data(), 2, 2, pixels.data()); // growing in place
    EXPECT_EQ(pixels, before);
}

TEST(ImageDecode, PNGDecodeLeavesAHeldRecordAlone) {
    image_encoders::PNGImage heldImage{1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x20}, {}, {}};
    image_encoders::PNGImage otherImage{2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x40, 0x60}, {}, {}};
    Bytes held = image_encoders::EncodePNG(heldImage);
    Bytes other = image_encoders::EncodePNG(otherImage);
    // Releasing first means no PNG record is held when the test starts.
    PNG_Release();
    int w = 0, h = 0;
    // With false as the last argument the block stays held by the PNG decoder; the second call at
    // the end gets the same pointer back for the same bytes.
    uint32_t* pixels = PNG_Decode(held.data(), held.size(), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    uint32_t* copy = Image_Decode(other.data(), other.size(), &w, &h);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(copy[1], 0xFF606060u);
    MEM_FREE(copy);
    EXPECT_EQ(pixels[0], 0xFF202020u) << "the held pixels are still alive";
    EXPECT_EQ(PNG_Decode(held.data(), held.size(), &w, &h, false), pixels);
    // Released again so the held record does not outlive the test.
    PNG_Release();
}
