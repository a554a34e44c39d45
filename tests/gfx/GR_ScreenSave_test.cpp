// Saving the screen: action_snapshot, screen_save and screen_save_part read a fake back buffer
// (blue, green, red, alpha bytes) and write real PNG files, which are decoded again to check that
// red stays red and blue stays blue; the empty name, and a back end that cannot read.
#include "builtins/Builtin_Action.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "gfx/GR_ScreenSave.h"
#include "gfx/Gfx_Hooks.h"
#include "support/Builtin_ListCaller.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A 4 x 2 back buffer: top row red, green, blue, white; bottom row half-transparent black.
struct FakeBackBuffer {
    static constexpr int32_t kWidth = 4, kHeight = 2;
    // Held in a static because Fill and Read are static members, with no object to share it
    // through.
    static std::vector<uint8_t>& Pixels() {
        static std::vector<uint8_t> pixels;
        return pixels;
    }
    static void Fill() {
        // The bytes are blue, green, red, alpha, so the first pixel, {0, 0, 255, 255}, is red. If
        // the save left the order as it is, that pixel would come out blue in the PNG.
        const uint8_t bgra[kWidth * kHeight][4] = {{0, 0, 255, 255},     {0, 255, 0, 255}, {255, 0, 0, 255},
                                                   {255, 255, 255, 255}, {0, 0, 0, 128},   {0, 0, 0, 128},
                                                   {0, 0, 0, 128},       {0, 0, 0, 128}};
        Pixels().assign(&bgra[0][0], &bgra[0][0] + sizeof bgra);
    }
    static void Size(int32_t* w, int32_t* h) {
        *w = kWidth;
        *h = kHeight;
    }
    // w and h carry the wanted size in and the size really read out. x and y are taken as not
    // negative, so a part that starts left of the screen has to be cut before it gets here.
    static uint8_t* Read(int32_t limit_w, int32_t limit_h, int32_t x, int32_t y, int32_t* w, int32_t* h) {
        // As the graphics read-back: the size asked for comes in through w and h and is cut to the
        // target's limits.
        const int32_t cw = std::min({*w, limit_w - x, kWidth - x}), ch = std::min({*h, limit_h - y, kHeight - y});
        // Nothing is left to read, and w and h keep the values they came with.
        if (cw <= 0 || ch <= 0) return nullptr;
        // The caller owns the block and gives it back through Free.
        auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(cw * ch * 4)));
        // Copied row by row because the rows of the source are kWidth pixels apart, while those of
        // the result lie close together at cw pixels.
        for (int32_t r = 0; r < ch; ++r)
            std::memcpy(out + r * cw * 4, Pixels().data() + ((y + r) * kWidth + x) * 4, static_cast<size_t>(cw * 4));
        *w = cw;
        *h = ch;
        return out;
    }
    // Pairs with the malloc in Read.
    static void Free(uint8_t* pixels) { std::free(pixels); }
};

// An 8-bit RGBA PNG file through libpng's simplified writer.
bool WritePng(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    // libpng wants the struct zeroed and the version set before any call. The two zeros in the
    // write call mean that the pixels are 8-bit already and that the rows follow each other
    // without gaps.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, name, 0, pixels, 0, nullptr) != 0;
}

// A width and height of 0 mean the file could not be read, so the tests check the width before
// they look at pixels.
struct ScreenSaveDecoded {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
ScreenSaveDecoded ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ScreenSaveDecoded out;
    // Reading the header fills in the size and the file's own format. The format wanted is
    // therefore set after this call, as it would be overwritten before it.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format just set, four bytes a pixel: 4 by 2 gives 32 bytes.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) return {};
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    return out;
}

class ScreenSave : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a literal. Each test gets
        // a new folder, and no file from another test can make a check pass.
        char pattern[] = "/tmp/screen_save_XXXXXX";
        folder = ::mkdtemp(pattern);
        FakeBackBuffer::Fill();
        ScreenSaveBackEnd backEnd;
        backEnd.targetSize = FakeBackBuffer::Size;
        backEnd.readPixels = FakeBackBuffer::Read;
        backEnd.freePixels = FakeBackBuffer::Free;
        backEnd.writePng = WritePng;
        // The hooks are copied, changed in one member and set again, so the other hooks stay as
        // they were.
        GfxHooks gfx = Gfx_Hooks();
        gfx.screenSave = backEnd;
        Gfx_SetHooks(gfx);
        Error_ResetState();
        // Cleared so that a message found later comes from the test itself.
        Error_SetLastText("");
    }
    void TearDown() override {
        GfxHooks gfx = Gfx_Hooks();
        gfx.screenSave = {};
        Gfx_SetHooks(gfx);
        std::error_code ignored;
        // The overload with an error code does not throw when a file cannot be removed.
        std::filesystem::remove_all(folder, ignored);
    }
    void Call(BuiltinImplList list, const char* name, std::vector<RValue> args) {
        RValue result = CallFromList(list, name, std::move(args));
        // The result belongs to the caller even when the builtin gives nothing useful back, so it
        // is freed here.
        RValue_Free(result);
    }
    std::string Path(const char* name) const { return folder + "/" + name; }
    std::string folder;
    ErrorCapture errors;
};

TEST_F(ScreenSave, SnapshotWritesRedAsRedAndKeepsAlpha) {
    Call(ActionEffect_Builtins(), "action_snapshot", {make_string(Path("shot.png").c_str())});
    const ScreenSaveDecoded png = ReadPng(Path("shot.png"));
    ASSERT_EQ(png.width, 4);
    ASSERT_EQ(png.height, 2);
    // The first 16 bytes are the top row, four pixels of four bytes.
    const std::vector<uint8_t> top(png.rgba.begin(), png.rgba.begin() + 16);
    EXPECT_EQ(top, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    // Byte 19 is 4 * 4 + 3, the alpha of the first pixel in the bottom row.
    EXPECT_EQ(png.rgba[19], 128); // the snapshot keeps the read alpha
}

TEST_F(ScreenSave, ScreenSaveMakesEveryPixelOpaqueAndPartCutsToTheScreen) {
    Call(ScreenSave_Builtins(), "screen_save", {make_string(Path("all.png").c_str())});
    ScreenSaveDecoded png = ReadPng(Path("all.png"));
    ASSERT_EQ(png.width, 4);
    EXPECT_EQ(png.rgba[0], 255); // red
    // The same byte that the snapshot leaves at 128: screen_save writes every pixel with full
    // alpha.
    EXPECT_EQ(png.rgba[19], 255);
    Call(ScreenSave_Builtins(), "screen_save_part",
         {make_string(Path("part.png").c_str()), make_real(-2), make_real(0), make_real(5), make_real(9)});
    png = ReadPng(Path("part.png"));
    // From x = -2 a width of 5 reaches columns -2 to 2, of which 0 to 2 are on the screen, so 3
    // remain. The height of 9 is cut to the 2 rows there are.
    ASSERT_EQ(png.width, 3);
    ASSERT_EQ(png.height, 2);
    // The first pixel is red, so the part begins at column 0 after the cut.
    EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin(), png.rgba.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    Call(ScreenSave_Builtins(), "screen_save_part",
         {make_string(Path("none.png").c_str()), make_real(4), make_real(0), make_real(5), make_real(9)});
    // x = 4 is the first column past the right edge. Nothing is left to save, and no empty file is
    // made.
    EXPECT_FALSE(std::filesystem::exists(Path("none.png")));
}

// The scripted screenshots: the window's picture as screen_save writes it, opaque.
TEST_F(ScreenSave, AsShownWritesTheWholeScreenOpaque) {
    ScreenSave_AsShown(Path("shown.png").c_str());
    const ScreenSaveDecoded png = ReadPng(Path("shown.png"));
    ASSERT_EQ(png.width, 4);
    ASSERT_EQ(png.height, 2);
    EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin(), png.rgba.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin() + 16, png.rgba.begin() + 20), (std::vector<uint8_t>{0, 0, 0, 255}))
        << "the half-transparent black is written opaque";
}

TEST_F(ScreenSave, AnEmptyNameIsReportedAndAFailedReadWritesNothing) {
    Command_ScreenSave("");
    EXPECT_NE(std::string(Error_LastText()).find("Trying to save screen to empty image file name."), std::string::npos);
    // Cleared between the two calls, or the message of the first would let the check of the second
    // pass.
    Error_SetLastText("");
    Command_ScreenSave(nullptr);
    EXPECT_NE(std::string(Error_LastText()).find("Trying to save screen to empty image file name."), std::string::npos);
    ScreenSaveBackEnd blind;
    // The size is still reported, so the save gets as far as the read, and the null from
    // readPixels is the only failure.
    blind.targetSize = FakeBackBuffer::Size;
    blind.readPixels = [](int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) -> uint8_t* { return nullptr; };
    blind.freePixels = FakeBackBuffer::Free;
    blind.writePng = WritePng;
    GfxHooks gfx = Gfx_Hooks();
    gfx.screenSave = blind;
    Gfx_SetHooks(gfx);
    Error_SetLastText("");
    Command_ScreenSave(Path("blind.png").c_str());
    EXPECT_FALSE(std::filesystem::exists(Path("blind.png")));
    // A failed read is silent: it leaves no file and no error text.
    EXPECT_EQ(Error_LastText(), std::string());
}

} // namespace
