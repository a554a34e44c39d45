// Texture records: sizes, pixel blocks, image files, failures, render-target bookkeeping.
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace gfx;

namespace {

class TextureTest : public gfx::test::RecordingGraphics {};

// Walks the global record list. Tests compare the count before and after a failing call to see
// that no half-made record stays linked.
int32_t CountRecords() {
    int32_t count = 0;
    for (STexture* record = GR_Tex_ListHead(); record; record = record->next) ++count;
    return count;
}

// Builds a 16-byte header (the tag, then width, height and kind) followed by the pixels. Nothing
// checks that the pixels match the stated size, which lets the failure test build blocks that lie
// about it.
std::vector<uint8_t> RawBlock(uint32_t width, uint32_t height, uint32_t kind, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> block = {'R', 'A', 'W', ' '};
    // Least significant byte first, whatever the host: a width of 1 becomes 01 00 00 00.
    for (uint32_t value : {width, height, kind})
        for (int i = 0; i < 4; ++i) block.push_back(uint8_t(value >> (8 * i)));
    block.insert(block.end(), pixels.begin(), pixels.end());
    return block;
}

// libpng's write callback; the I/O pointer is the vector given to png_set_write_fn, so the file
// grows in memory.
void AppendPng(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// A 2 x 2 RGBA PNG: red, green / blue, transparent white.
std::vector<uint8_t> SmallPng() {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // libpng requires this order: the header chunks, then each row from top to bottom, then
    // png_write_end for the closing chunk.
    png_write_info(png, info);
    uint8_t rows[2][8] = {{255, 0, 0, 255, 0, 255, 0, 255}, {0, 0, 255, 255, 255, 255, 255, 0}};
    png_write_row(png, rows[0]);
    png_write_row(png, rows[1]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A width x height RGBA PNG whose pixel (x, y) is (x + seed, y * 3 + seed, x ^ y, 255 - seed).
std::vector<uint8_t> PatternPng(int32_t width, int32_t height, uint8_t seed) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4u);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4u];
            // The channels wrap at 256: with seed 0, x = 300 is stored as 44. Different formulas
            // for the channels make swapped channels or shifted rows show up in a comparison.
            pixel[0] = uint8_t(x + seed);
            pixel[1] = uint8_t(y * 3 + seed);
            pixel[2] = uint8_t(x ^ y);
            pixel[3] = uint8_t(255 - seed);
        }
    std::string png;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(GR_EncodePNG(rgba.data(), width, height, &png));
    return std::vector<uint8_t>(png.begin(), png.end());
}

// What a device texture holds, read through a lock of the recording device (B, G, R, A rows).
std::vector<uint8_t> DeviceBytes(STexture* record) {
    LockedRect locked;
    // A missing texture or a refused lock gives an empty vector, so the caller's comparison fails
    // with a message instead of the test crashing.
    if (!record->texture || !record->texture->Lock(0, nullptr, &locked, kLockReadOnly)) return {};
    const auto* bits = static_cast<const uint8_t*>(locked.bits);
    std::vector<uint8_t> bytes;
    // Copies width x 4 bytes from each row and steps by the pitch, so any padding between device
    // rows stays out of the result.
    for (int32_t y = 0; y < record->texture->Height(); ++y)
        bytes.insert(bytes.end(), bits + size_t(y) * size_t(locked.pitch),
                     bits + size_t(y) * size_t(locked.pitch) + size_t(record->texture->Width()) * 4u);
    record->texture->Unlock(0);
    return bytes;
}

// Gives the packed B, G, R, A bytes of a PNG, the same order DeviceBytes returns, so that the two
// can be compared directly.
std::vector<uint8_t> DecodedPixels(const std::vector<uint8_t>& png) {
    SDecodedImage image;
    EXPECT_TRUE(GR_DecodePNG(png.data(), png.size(), &image));
    return image.bgra;
}

} // namespace

TEST_F(TextureTest, SizesRoundUpToPowersOfTwoCappedAtTheDeviceLimit) {
    STexture* record = GR_Tex_Create(100, 50, 0, kTexKindARGB32);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 128);
    EXPECT_EQ(record->height, 64);
    EXPECT_EQ(record->texture->Width(), 128);
    GR_Tex_Free(record);

    // The fixture's graphics are shut down first, because the test is about to put its own device
    // into the global display.
    GR_Shutdown();
    DeviceCaps caps;
    caps.maxTextureWidth = caps.maxTextureHeight = 4096;
    g_Display.device = new RecordingDevice({}, &caps);
    // 5000 would round up to 8192, so the device limit of 4096 decides. Exact powers such as 1 and
    // 4096 stay as they are, and 513 goes to 1024.
    EXPECT_EQ(GR_Tex_RoundSize(5000), 4096);
    EXPECT_EQ(GR_Tex_RoundSize(1), 1);
    EXPECT_EQ(GR_Tex_RoundSize(4096), 4096);
    EXPECT_EQ(GR_Tex_RoundSize(513), 1024);
    // The test owns this device, so it deletes it and clears the global pointer before SetUp
    // builds a new one.
    delete g_Display.device;
    g_Display.device = nullptr;
    SetUp(); // for the fixture's own shutdown
}

TEST_F(TextureTest, RawBlocksAreConvertedToDeviceByteOrder) {
    auto block32 = RawBlock(1, 1, 0, {0x11, 0x22, 0x33, 0x44});
    STextureInfo info;
    STexture* record = GR_Tex_CreateFromMemory(block32.data(), block32.size(), &info, 0);
    ASSERT_NE(record, nullptr);
    // The conversion happens in the caller's own block: red and blue change places behind the
    // 16-byte header. A caller must not expect its buffer to be unchanged afterwards.
    EXPECT_EQ(std::vector<uint8_t>(block32.begin() + 16, block32.end()),
              (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x44}));
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(info.kind, kTexKindARGB32);
    LockedRect locked;
    ASSERT_TRUE(record->texture->Lock(0, nullptr, &locked, kLockReadOnly));
    // The device texture holds the same converted bytes.
    EXPECT_EQ(std::memcmp(locked.bits, "\x33\x22\x11\x44", 4), 0);
    record->texture->Unlock(0);
    GR_Tex_Free(record);

    auto block16 = RawBlock(1, 1, 1, {0x21, 0x43});
    record = GR_Tex_CreateFromMemory(block16.data(), block16.size(), &info, 0);
    ASSERT_NE(record, nullptr);
    // The four nibbles of the 16-bit pixel are reversed. The bytes 21 43 read as the word 0x4321,
    // which becomes 0x1234 and is stored low byte first as 34 12.
    EXPECT_EQ(block16[16], 0x34);
    EXPECT_EQ(block16[17], 0x12);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(record->kind, kTexKindARGB16);
    GR_Tex_Free(record);
}

TEST_F(TextureTest, BadRawBlocksGiveNull) {
    // Kinds 0 and 1 are the ones accepted in the test above; 2 is refused even though its pixel
    // data is long enough for a 32-bit pixel.
    auto otherKind = RawBlock(1, 1, 2, {1, 2, 3, 4});
    // A 4 x 4 image of 32-bit pixels needs 64 bytes, and 4 are present.
    auto shortBlock = RawBlock(4, 4, 0, {1, 2, 3, 4});
    // The byte count is close to 2 to the 66th, more than 64 bits can hold, and in 32-bit
    // arithmetic it would wrap to just 4. The size check has to refuse it without relying on the
    // plain product.
    auto huge = RawBlock(0xFFFFFFFF, 0xFFFFFFFF, 0, {});
    int32_t before = CountRecords();
    for (auto* block : {&otherKind, &shortBlock, &huge})
        EXPECT_EQ(GR_Tex_CreateFromMemory(block->data(), block->size(), nullptr, 0), nullptr);
    // The tag is right but the block ends before the 16-byte header is complete.
    uint8_t header[10] = {'R', 'A', 'W', ' '};
    EXPECT_EQ(GR_Tex_CreateFromMemory(header, sizeof header, nullptr, 0), nullptr);
    EXPECT_EQ(CountRecords(), before);
}

TEST_F(TextureTest, AFailedDeviceCreationLeavesNoRecordBehind) {
    int32_t before = CountRecords();
    // Makes the recording device refuse the next texture creation.
    m_device->FailTextureCreations(1);
    EXPECT_EQ(GR_Tex_Create(32, 32, 0, kTexKindARGB32), nullptr);
    // A texture asked for by size gives null and leaves no record, unlike a PNG with a sound
    // header, whose record survives without a device texture.
    EXPECT_EQ(CountRecords(), before);
}

TEST_F(TextureTest, PngFilesDecodeAndCorruptOnesFailCleanly) {
    std::vector<uint8_t> png = SmallPng();
    SDecodedImage image;
    ASSERT_TRUE(GR_DecodePNG(png.data(), png.size(), &image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // The same four pixels with red and blue swapped. The transparent pixel keeps its white
    // colour, so the decoder does not multiply colour by alpha.
    const uint8_t expected[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 0};
    EXPECT_EQ(std::memcmp(image.bgra.data(), expected, 16), 0);

    STextureInfo info;
    STexture* record = GR_Tex_CreateFromMemory(png.data(), png.size(), &info, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.fileFormat, 3);
    ASSERT_NE(record->texture, nullptr);
    GR_Tex_Free(record);

    // Cut after the signature, inside the header chunk, in the middle, and one byte before the
    // end. The last shows that even an incomplete closing chunk counts as failure.
    for (size_t cut : {size_t(8), size_t(20), png.size() / 2, png.size() - 1}) {
        EXPECT_FALSE(GR_DecodePNG(png.data(), cut, &image)) << cut;
    }
    std::vector<uint8_t> garbled = png;
    // Signature and header chunk fill the first 33 bytes, so starting at 40 leaves them sound and
    // damages what follows.
    for (size_t i = 40; i < garbled.size(); i += 3) garbled[i] ^= 0x5A;
    EXPECT_FALSE(GR_DecodePNG(garbled.data(), garbled.size(), &image));
    // With 30 bytes the header chunk itself is incomplete, so no record is made at all.
    EXPECT_EQ(GR_Tex_CreateFromMemory(garbled.data(), 30, nullptr, 0), nullptr);
}

TEST(ImageDecode, PngRowsGoWhereTheCallerSaysAtExactlyTheirSize) {
    const std::vector<uint8_t> png = PatternPng(7, 5, 9);
    const std::vector<uint8_t> packed = DecodedPixels(png);
    ASSERT_EQ(packed.size(), 7u * 5u * 4u);
    // Pixel (0, 0) with seed 9 is red 9, green 9, blue 0, alpha 255 - 9 = 246, stored here blue
    // first.
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 4), (std::vector<uint8_t>{0, 9, 9, 246}));
    // Rows 36 bytes apart: the 8 bytes past each row stay as they were.
    const size_t pitch = 36;
    // The fill value makes any write into the gap between rows visible.
    std::vector<uint8_t> rows(pitch * 5, 0xEE);
    ASSERT_TRUE(GR_PNG_ReadInto(png.data(), png.size(), 7, 5, rows.data(), pitch));
    for (size_t y = 0; y < 5; ++y) {
        // A packed row is 7 x 4 = 28 bytes, while rows in the target start 36 apart.
        EXPECT_EQ(std::memcmp(&rows[y * pitch], &packed[y * 28], 28), 0) << "row " << y;
        EXPECT_EQ(std::vector<uint8_t>(rows.begin() + std::ptrdiff_t(y * pitch + 28),
                                       rows.begin() + std::ptrdiff_t(y * pitch + 36)),
                  std::vector<uint8_t>(8, 0xEE))
            << "row " << y;
    }
    struct Refused {
        int32_t width, height;
        size_t pitch, size;
    };
    const Refused refused[] = {
        {7, 4, 28, png.size()},     // another height
        {8, 5, 32, png.size()},     // another width
        {7, 5, 27, png.size()},     // rows overlap
        {7, 5, 28, png.size() - 1}, // cut short
        {7, 5, 28, 30},             // the header alone
    };
    for (const Refused& c : refused) {
        // Sized from the pitch with 64 bytes to spare, so a wrongly accepted case would still
        // write inside the block and fail on the expectation.
        std::vector<uint8_t> block(c.pitch * 5 + 64, 0);
        EXPECT_FALSE(GR_PNG_ReadInto(png.data(), c.size, c.width, c.height, block.data(), c.pitch))
            << c.width << " x " << c.height << " pitch " << c.pitch << " size " << c.size;
    }
    EXPECT_FALSE(GR_PNG_ReadInto(png.data(), png.size(), 7, 5, nullptr, 28));
}

TEST_F(TextureTest, PngImagesAreOnTheDeviceWhenTheirRecordIsMadeOrFailThereAndThen) {
    // A small image, and one of a megabyte decoded through memory mapped for it alone.
    for (int32_t side : {7, 512}) {
        std::vector<uint8_t> png = PatternPng(side, side - 2, uint8_t(side));
        const std::vector<uint8_t> expected = DecodedPixels(png);
        // Made afresh in each round, so the error text checked below belongs to this image alone.
        ConsoleCapture consoles;
        STextureInfo info;
        STexture* record = GR_Tex_CreateFromMemory(png.data(), png.size(), &info, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(info.width, side);
        EXPECT_EQ(info.height, side - 2);
        EXPECT_EQ(record->source, nullptr) << "the file is no longer needed";
        ASSERT_NE(record->texture, nullptr) << side;
        std::fill(png.begin(), png.end(), 0); // the device holds its own pixels
        // Equal sizes are part of the check: the device texture is exactly the image's size, 7 x
        // 5, and is not rounded up to a power of two as in GR_Tex_Create.
        EXPECT_EQ(DeviceBytes(record), expected) << side;
        EXPECT_EQ(consoles.error.text, "");
        GR_Tex_Free(record);
    }

    // Damaged after a sound header, or refused by the device: the record stays without a device
    // texture, told at once, and no device object is left behind.
    const std::vector<uint8_t> png = PatternPng(64, 48, 3);
    std::vector<uint8_t> garbled = png;
    // The damage starts after the header and stops short of the last 12 bytes, the closing chunk,
    // so the file looks whole at both ends and fails while its pixels are decoded.
    for (size_t i = 60; i + 12 < garbled.size(); i += 7) garbled[i] ^= 0x5A;
    struct Failure {
        const char* what;
        const std::vector<uint8_t>* file;
        int32_t refusals;
    };
    for (const Failure& failure : {Failure{"garbled", &garbled, 0}, Failure{"refused", &png, 1}}) {
        // A copy for each case, because creating a texture from memory may write to the block, as
        // it does for raw pixels.
        std::vector<uint8_t> file = *failure.file;
        // Counted before the call; an equal count afterwards shows that a texture created before
        // the decoding failed was released again.
        const int32_t objects = m_device->LiveObjects();
        m_device->FailTextureCreations(failure.refusals);
        ConsoleCapture consoles;
        STexture* record = GR_Tex_CreateFromMemory(file.data(), file.size(), nullptr, 0);
        ASSERT_NE(record, nullptr) << failure.what;
        EXPECT_EQ(record->texture, nullptr) << failure.what;
        EXPECT_EQ(record->source, nullptr) << failure.what;
        // Both causes give the same message, so the text alone does not tell a damaged file from a
        // refusing device.
        EXPECT_EQ(consoles.error.text, "CreateTexture failed - 8876017c\n") << failure.what;
        EXPECT_EQ(m_device->LiveObjects(), objects) << failure.what;
        GR_Tex_Free(record);
    }
}

TEST(ImageDecode, Dxt5BlocksDecodeColourAndAlphaIndices) {
    // Alpha 255 and 0 with interpolated steps; colours pure red and pure blue.
    uint8_t block[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // Pixel 1 takes alpha index 1 (0) and colour index 1 (blue).
    block[2] = 1 << 3;
    // Alpha indices take 3 bits each from byte 2 on and colour indices 2 bits each from byte 12
    // on, so index 1 for the second pixel is 1 << 3 in the one and 1 << 2 in the other.
    block[12] = 1 << 2;
    uint8_t pixels[64];
    GR_DecodeDXT5Block(block, pixels);
    // The output is blue first: pixel 0 is opaque red (0, 0, 255, 255), and pixel 1, from offset
    // 4, is blue with alpha 0.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[4], 255);
    EXPECT_EQ(pixels[6], 0);
    EXPECT_EQ(pixels[7], 0);
}

TEST(ImageDecode, DdsHeadersAreCheckedAgainstTheData) {
    // The tag and header take 128 bytes, and the 16 after them are the single compressed block
    // that a 4 x 4 image needs.
    std::vector<uint8_t> dds(128 + 16, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    dds[4] = 124;
    dds[12] = 4; // height
    dds[16] = 4; // width
    dds[76] = 32;
    dds[80] = 0x4;
    std::memcpy(dds.data() + 84, "DXT5", 4);
    SDecodedImage image;
    ASSERT_TRUE(GR_DecodeDDS(dds.data(), dds.size(), &image));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.bgra.size(), 64u);
    EXPECT_FALSE(GR_DecodeDDS(dds.data(), dds.size() - 1, &image)) << "one block short";
    dds[16] = 8;
    EXPECT_FALSE(GR_DecodeDDS(dds.data(), dds.size(), &image)) << "two blocks wide, one present";
    // Back to a width the data can fill, so that the format tag is now the reason for the refusal.
    dds[16] = 4;
    std::memcpy(dds.data() + 84, "ATI2", 4);
    EXPECT_FALSE(GR_DecodeDDS(dds.data(), dds.size(), &image));
    EXPECT_FALSE(GR_DecodeDDS(dds.data(), 100, &image));
}

TEST_F(TextureTest, DrawingIntoATargetMarksItAndBindingResolvesOnce) {
    STexture* surface = GR_Tex_Create(32, 32, kTexOptionRenderTarget, kTexKindARGB32);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->depthSurface, nullptr);
    // Pushing saves the current targets, so each push here needs its own pop before the surface
    // can be freed.
    ASSERT_TRUE(GR_Target_Push());
    ASSERT_TRUE(GR_Target_Set(0, surface));
    // Setting the surface as target already marks it; no draw call is needed.
    EXPECT_TRUE(surface->flags & kTexDirtyTarget);
    ASSERT_TRUE(GR_Target_Push()); // another surface goes on top: this one is now saved
    EXPECT_FALSE(GR_Tex_Free(surface)) << "a surface saved on the target stack is kept";
    ASSERT_TRUE(GR_Target_Pop());
    // Popping brings the saved surface back as the current target; the second pop returns to
    // having none.
    EXPECT_EQ(GR_Target_Current(0), surface);
    ASSERT_TRUE(GR_Target_Pop());
    EXPECT_EQ(GR_Target_Current(0), nullptr);
    GR_Tex_Bind(0, surface);
    // Binding for reading resolves the surface and clears the mark, so a second bind has nothing
    // left to resolve.
    EXPECT_FALSE(surface->flags & kTexDirtyTarget);
    EXPECT_EQ(m_device->GetTexture(0), surface->texture);
    EXPECT_TRUE(GR_Tex_Free(surface));
    // Freeing also takes the texture off the stage it was bound to, so the device keeps no pointer
    // to it.
    EXPECT_EQ(m_device->GetTexture(0), nullptr);
}

TEST(ImageDecode, MutatedFilesNeverReadPastTheirData) {
    // Deterministic byte flips and cuts of a valid PNG and a valid DDS: every result is either a
    // clean failure or an image of the size its header claims (the sanitizers watch the reads).
    std::vector<uint8_t> png = SmallPng();
    std::vector<uint8_t> dds(128 + 16, 0x5A);
    std::memset(dds.data(), 0, 128);
    std::memcpy(dds.data(), "DDS ", 4);
    dds[4] = 124;
    dds[12] = 4;
    dds[16] = 4;
    dds[76] = 32;
    dds[80] = 0x4;
    std::memcpy(dds.data() + 84, "DXT5", 4);
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so a failing round comes back the same in
    // every run. The low bits of such a generator repeat after short periods, which is why the
    // lowest eight are dropped.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const std::vector<uint8_t>* original : {&png, &dds}) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> data = *original;
            // One to four changes a round. The XOR value lies between 1 and 255, never 0, so each
            // step really alters its byte.
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                data[next() % data.size()] ^= uint8_t(1 + next() % 255);
            // A copy cut short and sized exactly, so that any read past the end is caught.
            size_t keep = data.size() - next() % (data.size() / 2);
            // The cut removes less than half: of the 144 bytes of the DDS file, 73 to 144 remain.
            std::vector<uint8_t> exact(data.begin(), data.begin() + std::ptrdiff_t(keep));
            SDecodedImage image;
            if (GR_DecodeImage(exact.data(), exact.size(), &image)) {
                // A refusal is fine in any round; a success must deliver exactly four bytes for
                // each claimed pixel.
                EXPECT_EQ(image.bgra.size(), size_t(image.width) * size_t(image.height) * 4u);
            }
        }
    }
}
