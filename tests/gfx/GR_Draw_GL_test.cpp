// Shapes, text and surfaces drawn by the OpenGL device (SDL's offscreen driver on Mesa) and read
// back, compared with golden PNG images in tests/gfx/golden (support/Gfx_Golden.h).
#include "core/Memory_Manager.h"
#include "gfx/Colour_Pixels.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Main.h"
#include "resources/Font_Main.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// Draws a small scene per test, reads the back buffer and hands the pixels to a golden picture of
// the same 128 x 96 size, so changing the size calls for new pictures. Colour, font, alignment and
// circle precision stay set from one call to the next, which makes the order of setters and draws
// part of each scene. The fixture resets the text state and the precision first, and skips the
// test where drawing on OpenGL cannot be opened.
constexpr int32_t kDrawWidth = 128, kDrawHeight = 96;
constexpr char kDrawDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns the raw bytes of the whole file. A path that cannot be opened gives an empty vector, not
// an error.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DrawOnGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = OpenDrawingOnGL(kDrawWidth, kDrawHeight);
        if (!reason.empty()) GTEST_SKIP() << reason;
        Font_Init();
        Text_ResetDrawState();
        GR_Draw_SetCirclePrecision(24);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp skipped, and then there may be no device and
        // nothing to release.
        if (!g_Display.device) return;
        // Text and fonts are released while the device still exists; closing the drawing comes
        // last.
        Text_Shutdown();
        Font_DeleteAll();
        CloseDrawingOnGL();
    }

    std::vector<uint8_t> BackBuffer() { return ReadBackBufferRGBA(kDrawWidth, kDrawHeight); }

    void ExpectGolden(const std::string& name, const std::vector<uint8_t>& rgba) {
        ExpectGoldenImage(std::filesystem::path(RUNNER_GOLDEN_DIR) / (name + ".png"), rgba, kDrawWidth, kDrawHeight);
    }
};

TEST_F(DrawOnGLTest, CirclesOutlinedAndFilledAtTwoPrecisions) {
    // Colours hold red in the lowest byte: 0x40C0FF is red 255, green 192, blue 64.
    GR_Draw_SetColour(0x40C0FF); // orange
    GR_Draw_SetCirclePrecision(8);
    GR_Draw_Circle(28, 28, 20, 1);
    GR_Draw_Circle(28, 72, 16, 0);
    // The two circles on the left were drawn at precision 8; the two on the right get 48.
    GR_Draw_SetCirclePrecision(48);
    GR_Draw_SetColour(0xFFC040); // light blue
    GR_Draw_Circle(92, 28, 20, 1);
    GR_Draw_CircleColour(92, 72, 16, 0xFFFFFF, 0x800000, 0);
    ExpectGolden("circles", BackBuffer());
}

TEST_F(DrawOnGLTest, ThickLines) {
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_LineWidth(10, 10, 118, 60, 6);
    GR_Draw_LineWidthColour(10, 86, 118, 70, 10, 0x0000FF, 0xFF0000);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Line(10, 40, 60, 40);
    ExpectGolden("thick_lines", BackBuffer());
}

TEST_F(DrawOnGLTest, HealthBars) {
    const uint32_t back = 0x404040, low = 0x0000FF, middle = 0x00FFFF, high = 0x00FF00;
    // The five bars cover the amounts 0, 30, 60, 80 and 100, the values 0 to 3 of the argument
    // after the colours, and both closing flags on and off.
    GR_Draw_Healthbar(8, 8, 120, 22, 80, back, low, middle, high, 0, true, true);
    GR_Draw_Healthbar(8, 30, 120, 44, 30, back, low, middle, high, 1, true, true);
    GR_Draw_Healthbar(8, 52, 30, 88, 60, back, low, middle, high, 3, true, false);
    GR_Draw_Healthbar(40, 52, 62, 88, 0, back, low, middle, high, 2, true, true);
    GR_Draw_Healthbar(72, 52, 120, 88, 100, back, low, middle, high, 2, false, false);
    ExpectGolden("health_bars", BackBuffer());
}

TEST_F(DrawOnGLTest, RoundedRectangles) {
    GR_Draw_SetColour(0xFF80FF);
    GR_Draw_RoundRect(8, 8, 60, 40, 16, 16, 1);
    GR_Draw_RoundRectColour(68, 8, 120, 40, 24, 12, 0xFFFFFF, 0x0080FF, 0);
    // The first two rectangles use the fixture's precision of 24; from here on the corners are
    // drawn with the coarser 8.
    GR_Draw_SetCirclePrecision(8);
    GR_Draw_SetColour(0x80FF80);
    GR_Draw_RoundRect(8, 50, 120, 88, 30, 30, 0);
    ExpectGolden("rounded_rectangles", BackBuffer());
}

TEST_F(DrawOnGLTest, TextInTheBuiltInFont) {
    GR_Draw_SetColour(0xFFFFFF);
    Text_Draw(4, 4, "Hello, World!#0123456789#ABCxyz", -1, -1);
    GR_Draw_SetColour(0x00FFFF);
    Text_SetHAlign(1);
    Text_DrawTransformed(64, 70, "turned", -1, -1, 2, 2, 15);
    ExpectGolden("text_debug_font", BackBuffer());
}

TEST_F(DrawOnGLTest, TextInAFreeTypeFont) {
    if (!std::filesystem::exists(kDrawDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const int32_t font = Font_Add(kDrawDejaVu, 12, false, false, 32, 128);
    Text_SetFont(font);
    GR_Draw_SetColour(0xFFFFFF);
    Text_Draw(4, 4, "Sphinx of black", -1, -1);
    Text_Draw(4, 24, "quartz, judge my vow.", -1, 120);
    GR_Draw_SetColour(0x80FF80);
    Text_SetHAlign(2);
    // These letters have code points above the 128 passed to Font_Add (Å is 197), so the picture
    // also pins down how such characters come out.
    Text_Draw(124, 70, "Ωμέγα ÅÄÖ", -1, -1);
    ExpectGolden("text_freetype", BackBuffer());
}

TEST_F(DrawOnGLTest, GradientText) {
    if (!std::filesystem::exists(kDrawDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const int32_t font = Font_Add(kDrawDejaVu, 16, false, false, 32, 128);
    Text_SetFont(font);
    const uint32_t red = 0x0000FF, yellow = 0x00FFFF, blue = 0xFF0000, white = 0xFFFFFF;
    Text_DrawColour(4, 4, "Gradient", -1, -1, red, blue, blue, red, 1);
    // The first two colours belong to the top edge and the last two to the bottom, hence yellow
    // above and blue below.
    Text_DrawColour(4, 34, "Top down", -1, -1, yellow, yellow, blue, blue, 1);
    // Font -1 selects the built-in font again, so this has to follow the two texts in the added
    // font.
    Text_SetFont(-1);
    Text_DrawTransformedColour(8, 70, "debug font", -1, -1, 2, 2, 0, white, red, yellow, blue, 1);
    ExpectGolden("text_gradient", BackBuffer());
}

TEST_F(DrawOnGLTest, ASurfaceDrawnIntoThenDrawnAndSavedAsPng) {
    const int32_t surface = GR_Surface_Create(48, 32, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Draw_Clear(0xFF603000u);
    GR_Draw_SetColour(0x00C0FF);
    GR_Draw_Circle(24, 16, 12, 0);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Rectangle(1, 1, 46, 30, 1);
    Text_Draw(3, 3, "SURF", -1, -1);
    // Drawing must go back to the window before the surface is used as a source, since a texture
    // cannot reliably be read while it is being drawn into.
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_TRUE(GR_Surface_Draw(surface, 4, 4));
    // Scaled by 1.25, the 48 x 32 surface covers 60 x 40 pixels, from (60, 50) to (120, 90), and
    // so stays inside the picture.
    ASSERT_TRUE(GR_Surface_DrawExt(surface, 60, 50, 1.25f, 1.25f, 0, 0xFFFFFF, 0.75f));
    ASSERT_TRUE(GR_Surface_DrawStretched(surface, 4, 50, 24, 40, 0x80FF80, 1));
    GR_Batch_Flush();
    // Saved through the PNG writer, then read back from the file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("runner_surface_shot_" + std::to_string(::getpid())) / "snapshot.png";
    // Clears leftovers of an earlier run with the same process id. The folder is then absent, so
    // the write below also depends on write_png_file creating it.
    std::filesystem::remove_all(file.parent_path());
    std::vector<uint8_t> rgba = BackBuffer();
    ASSERT_TRUE(write_png_file(file.c_str(), rgba.data(), kDrawWidth, kDrawHeight));
    const std::vector<uint8_t> saved = ReadFile(file);
    int32_t width = 0, height = 0;
    uint8_t* decoded = nullptr;
    ASSERT_TRUE(GR_PNG_Read(saved.data(), saved.size(), false, &width, &height, &decoded));
    // The decoded pixels, 4 bytes each, are copied out because the caller owns the buffer and
    // frees it on the next line.
    std::vector<uint8_t> fromFile(decoded, decoded + size_t(width) * size_t(height) * 4u);
    std::free(decoded);
    // The PNG reader delivers red and blue the other way round from the back buffer copy, so they
    // are swapped before comparing.
    Pixels_SwapRedBlue(fromFile.data(), width, height);
    EXPECT_EQ(fromFile, rgba);
    ExpectGolden("surface", fromFile);
    std::filesystem::remove_all(file.parent_path());
    GR_Surface_Free(surface, false);
}

} // namespace
