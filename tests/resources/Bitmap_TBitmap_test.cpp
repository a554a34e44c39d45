/*
 * Loads small BMP files, built in memory from a field-by-field description, into a TBitmap and
 * compares what CBitmap32 reads from it; damaged variants must fail and leave no block behind. The
 * later tests use the block directly: a header, then packed rows, created zeroed by the first
 * GetScanline from the format and size set until then. Setting a larger size afterwards does not
 * enlarge the block, so the setters come first. Attach and the loader add rules about who owns a
 * block.
 */
#include "core/Memory_Manager.h"
#include "resources/Bitmap_Bitmap32.h"
#include "resources/Bitmap_Loader.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Image_Decode.h"

#include "imageseeds/ImageSeeds_Encoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using BMP = image_encoders::BMPImage;

Bytes MakeBMP(const BMP& bmp) {
    return image_encoders::EncodeBMP(bmp);
}

// Reads the BMP into a TBitmap and converts it to 32-bit pixels (opaque, or keeping alpha).
std::vector<uint32_t> ReadPixels(const Bytes& file, int* width, int* height, bool keepAlpha = false) {
    TBitmap bitmap;
    *width = *height = -1;
    // A failed load or read returns no pixels and leaves width and height at -1, so the size
    // checks in the caller fail as well.
    if (!bitmap.LoadFromStream(file.data(), file.size(), 0)) return {};
    CBitmap32 pixels(&bitmap, false, false, keepAlpha);
    if (!pixels.IsValid()) return {};
    *width = pixels.GetWidth();
    *height = pixels.GetHeight();
    return std::vector<uint32_t>(pixels.GetData(), pixels.GetData() + *width * *height);
}

struct ReadCase {
    std::string name;
    BMP bmp;
    // Top row first and 0xAARRGGBB, whatever the row order in the file.
    std::vector<uint32_t> expected;
    bool keepAlpha = false;
};

std::vector<ReadCase> ReadCases() {
    // The braces list width, height, bits per pixel, compression, information header size, table
    // entry count, table bytes and row bytes. Table entries are four bytes, blue first, and the
    // fourth is not used as alpha.
    std::vector<ReadCase> cases;
    // 24 bits, width 1: each row 3 bytes padded to 4; bottom-up.
    cases.push_back({"24bitPaddedRows",
                     {1, 2, 24, 0, 40, 0, {}, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0}},
                     {0xFF060504u, 0xFF030201u}});
    // A negative height marks rows stored top first; the bitmap must report it as 1. Two pixels
    // take 6 bytes, padded to 8.
    cases.push_back({"24bitTopDown",
                     {2, -1, 24, 0, 40, 0, {}, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0}},
                     {0xFF030201u, 0xFF060504u}});
    cases.push_back({"32bitOpaque", {1, 1, 32, 0, 40, 0, {}, {0x10, 0x20, 0x30, 0x40}}, {0xFF302010u}});
    cases.push_back({"32bitKeepAlpha", {1, 1, 32, 0, 40, 0, {}, {0x10, 0x20, 0x30, 0x40}}, {0x40302010u}, true});
    cases.push_back({"32bitBitFields", {1, 1, 32, 3, 40, 0, {}, {0x10, 0x20, 0x30, 0x40}}, {0xFF302010u}});
    // 8 bits: indices through the table; an index past the table is black.
    cases.push_back({"8bitPalette",
                     {3, 1, 8, 0, 40, 2, {0x10, 0x20, 0x30, 0x99, 0x40, 0x50, 0x60, 0x99}, {1, 0, 7, 0}},
                     {0xFF605040u, 0xFF302010u, 0xFF000000u}});
    // 4 bits, two pixels a byte, high nibble first.
    cases.push_back({"4bitPalette",
                     {3, 1, 4, 0, 40, 0, {1, 2, 3, 0, 4, 5, 6, 0}, {0x10, 0x00, 0, 0}},
                     {0xFF060504u, 0xFF030201u, 0xFF030201u}});
    // Nine pixels need two bytes, highest bit first: 0x80 0x80 sets pixels 0 and 8, and the rest
    // use entry 0, black.
    cases.push_back({"1bitPalette",
                     {9, 1, 1, 0, 40, 0, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, {0x80, 0x80, 0, 0}},
                     {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                      0xFF000000u, 0xFFFFFFFFu}});
    // A larger information header: the table follows it.
    cases.push_back({"infoHeader108", {1, 1, 8, 0, 108, 1, {7, 8, 9, 0}, {0, 0, 0, 0}}, {0xFF090807u}});
    return cases;
}

} // namespace

TEST(TBitmapBMP, ReadsTheStoredFormats) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        EXPECT_EQ(ReadPixels(MakeBMP(c.bmp), &w, &h, c.keepAlpha), c.expected);
        EXPECT_EQ(w, c.bmp.width);
        EXPECT_EQ(h, c.bmp.height < 0 ? -c.bmp.height : c.bmp.height);
    }
}

TEST(TBitmapBMP, UntrustworthyHeadersAreRefused) {
    // Each case changes one field of a file that reads, so a refusal has one cause. The sizes are
    // tight: a row is 6 bytes padded to 8, two rows fill the 16 bytes exactly, and 15 bytes or an
    // offset one further on leave too few.
    const BMP good{2, 2, 24, 0, 40, 0, {}, Bytes(16, 0x55)};
    std::vector<std::pair<std::string, BMP>> cases;
    auto add = [&](const char* name, auto change) {
        BMP bmp = good;
        change(bmp);
        cases.emplace_back(name, bmp);
    };
    add("zeroWidth", [](BMP& b) { b.width = 0; });
    add("negativeWidth", [](BMP& b) { b.width = -2; });
    add("zeroHeight", [](BMP& b) { b.height = 0; });
    add("hugeWidth", [](BMP& b) { b.width = kImageMaxSide + 1; });
    add("hugeHeight", [](BMP& b) { b.height = 0x7FFFFFFF; });
    // This height has no positive counterpart in 32 bits, so it has to be refused before the sign
    // is dropped.
    add("mostNegativeHeight", [](BMP& b) { b.height = int(0x80000000u); });
    add("rowsPastTheEnd", [](BMP& b) { b.rows.resize(15); });
    add("pixelOffsetPastTheEnd", [](BMP& b) { b.pixelOffsetAdjust = 1; });
    // The headers take 14 + 40 = 54 bytes; 20 less points to byte 34, inside the information
    // header.
    add("pixelOffsetInsideHeader", [](BMP& b) { b.pixelOffsetAdjust = -20; });
    add("smallInfoHeader", [](BMP& b) { b.infoSize = 12; });
    add("run-length compression", [](BMP& b) { b.compression = 1; });
    // Bitmap_FormatFromBits turns a count of 2 into the 32-bit format, so the loader has to refuse
    // it by itself.
    add("oddBitCount", [](BMP& b) { b.bits = 2; });
    add("zeroBitCount", [](BMP& b) { b.bits = 0; });
    for (const auto& [name, bmp] : cases) {
        SCOPED_TRACE(name);
        Bytes file = MakeBMP(bmp);
        TBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadFromStream(file.data(), file.size(), 0));
        EXPECT_EQ(bitmap.GetBlock(), nullptr);
        uint8_t* row = nullptr;
        EXPECT_EQ(bitmap.GetScanline(0, &row, nullptr), nullptr) << "an empty bitmap has no rows";
    }
    // The control case reads.
    Bytes file = MakeBMP(good);
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadFromStream(file.data(), file.size(), 0));
}

TEST(TBitmapBMP, EveryTruncationFailsCleanly) {
    Bytes file = MakeBMP({3, 3, 8, 0, 40, 2, {1, 2, 3, 0, 4, 5, 6, 0}, Bytes(12, 1)});
    for (size_t length = 0; length < file.size(); ++length) {
        // Each prefix gets a buffer of its own exact length, so a read past it leaves the
        // allocation instead of finding the rest of the file. The longest prefix lacks just the
        // final padding byte, which is required too.
        Bytes prefix(file.begin(), file.begin() + long(length));
        TBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadFromStream(prefix.data(), prefix.size(), 0)) << length;
    }
}

TEST(TBitmapBMP, DataThatAreNotBMPOrAStreamAtItsEndLeaveTheBitmapEmpty) {
    Bytes file = MakeBMP({1, 1, 24, 0, 40, 0, {}, {1, 2, 3, 0}});
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(file.data(), file.size(), 0));
    EXPECT_FALSE(bitmap.LoadFromStream(file.data(), file.size(), file.size()));
    EXPECT_EQ(bitmap.GetBlock(), nullptr) << "a load frees what was there";
    Bytes png = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(bitmap.LoadFromStream(png.data(), png.size(), 0));
    EXPECT_FALSE(bitmap.LoadFromStream(nullptr, 0, 0));
}

TEST(TBitmap, StridesFollowTheFormatTable) {
    // Strides are whole bytes rounded down, without the padding to four that BMP files use: 17 / 8
    // = 2, 5 / 8 = 0, 5 / 2 = 2. An unknown format such as 99 counts as four bytes a pixel.
    struct Case {
        uint32_t format;
        int width;
        int stride;
    } cases[] = {{kBitmapFormat1, 5, 0},  {kBitmapFormat1, 17, 2},  {kBitmapFormat4, 5, 2},
                 {kBitmapFormat8, 5, 5},  {kBitmapFormat15, 3, 6},  {kBitmapFormat16, 3, 6},
                 {kBitmapFormat24, 3, 9}, {kBitmapFormat32, 3, 12}, {99, 3, 12}};
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetFormat(c.format);
        bitmap.SetWidth(c.width);
        EXPECT_EQ(bitmap.GetStride(), c.stride) << c.format << " " << c.width;
    }
    EXPECT_EQ(Bitmap_FormatFromBits(24), kBitmapFormat24);
    EXPECT_EQ(Bitmap_FormatFromBits(2), kBitmapFormat32);
}

TEST(TBitmap, GetScanlineMakesAZeroBlockAndStaysInsideIt) {
    TBitmap bitmap;
    EXPECT_EQ(bitmap.GetFormat(), kBitmapFormat32);
    bitmap.SetFormat(kBitmapFormat24);
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    uint8_t* row = nullptr;
    int stride = 0;
    // The return value is the start of the pixels whichever line is asked for; the line itself
    // comes back through the second argument, here 1 * 9 bytes on. A line past the height gives
    // null for both.
    uint8_t* pixels = bitmap.GetScanline(1, &row, &stride);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(stride, 9);
    EXPECT_EQ(row, pixels + 9);
    EXPECT_EQ(bitmap.GetBlockSize(), 9 * 2 + kBitmapHeaderSize);
    EXPECT_EQ(pixels, bitmap.GetBlock() + kBitmapHeaderSize);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(pixels[i], 0);
    EXPECT_EQ(bitmap.GetScanline(2, &row, nullptr), nullptr);
    EXPECT_EQ(row, nullptr);
    // Growing the size after the block exists must not hand out rows past it.
    bitmap.SetHeight(5);
    // Five rows of 9 need 45 bytes and the block holds 18, so even row 0 is refused.
    EXPECT_EQ(bitmap.GetScanline(0, &row, nullptr), nullptr);
}

TEST(TBitmap, AssignCopiesTheBlockAndAttachChecksIt) {
    TBitmap source;
    source.SetFormat(kBitmapFormat32);
    source.SetWidth(2);
    source.SetHeight(1);
    uint8_t* pixels = source.GetScanline(0, nullptr, nullptr);
    ASSERT_NE(pixels, nullptr);
    pixels[0] = 0xAB;
    TBitmap copy;
    copy.Assign(&source);
    ASSERT_NE(copy.GetBlock(), nullptr);
    EXPECT_NE(copy.GetBlock(), source.GetBlock());
    EXPECT_EQ(copy.GetScanline(0, nullptr, nullptr)[0], 0xAB);
    EXPECT_EQ(copy.GetWidth(), 2);

    // A block whose header claims more pixels than it holds is refused (and freed).
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(kBitmapHeaderSize + 8));
    Bitmap_WriteHeader(block, 2, 2, 32);
    TBitmap attached;
    // Two rows of two 4-byte pixels need 16 bytes; 8 hold one row. Attach owns the block either
    // way, so it must come from MEM_ALLOC and must not be freed or used here after the call.
    EXPECT_FALSE(attached.Attach(block, kBitmapHeaderSize + 8));
    EXPECT_EQ(attached.GetBlock(), nullptr);
    block = static_cast<uint8_t*>(MEM_ALLOC(kBitmapHeaderSize + 16));
    Bitmap_WriteHeader(block, 2, 2, 32);
    EXPECT_TRUE(attached.Attach(block, kBitmapHeaderSize + 16));
    EXPECT_EQ(attached.GetHeight(), 2);
    EXPECT_EQ(attached.GetStride(), 8);
}

TEST(BitmapLoader, HandsOutIndependentCopiesOfItsOneFrame) {
    const uint32_t pixels[] = {0x11223344u, 0x55667788u};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, 2, 1));
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->IsAnimated());
    EXPECT_EQ(loader->GetFrameCount(), 1);
    EXPECT_EQ(loader->GetFrame(1), nullptr);
    EXPECT_EQ(loader->GetFrame(-1), nullptr);
    // Each frame belongs to the caller and has its own block, so writing to one must not show in
    // the other.
    std::unique_ptr<TBitmap> a(loader->GetFrame(0));
    std::unique_ptr<TBitmap> b(loader->GetFrame(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    uint8_t* rowA = a->GetScanline(0, nullptr, nullptr);
    uint8_t* rowB = b->GetScanline(0, nullptr, nullptr);
    ASSERT_NE(rowA, nullptr);
    EXPECT_NE(rowA, rowB);
    uint32_t first = 0;
    std::memcpy(&first, rowA, 4);
    EXPECT_EQ(first, 0x11223344u);
    rowA[0] = 0;
    EXPECT_EQ(rowB[0], 0x44);
    EXPECT_EQ(a->GetFormat(), kBitmapFormat32);
    EXPECT_EQ(BitmapLoader_Create(pixels, 0, 1), nullptr);
    EXPECT_EQ(BitmapLoader_Create(nullptr, 1, 1), nullptr);
}
