// The application surface's place in the window, window-to-room mapping through the view ports,
// pixel reads, writes and copies on the recording device, and PNG files.
#include "core/Memory_Manager.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"
#include "support/Gfx_Test_Support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// --- placement and mapping ----------------------------------------------------------------------------

class ScreenMappingTest : public ::testing::Test {
protected:
    // The display state, the view port table, the application surface and the hooks are globals
    // that outlive a fixture, so each test starts from default values here and TearDown puts them
    // back for whatever runs next.
    void SetUp() override {
        g_Display = SDisplayState{};
        GR_ViewPort_Init();
        g_ApplicationSurface = SApplicationSurface{};
        // The whole hook table is copied, only its screen part is replaced, and the copy is
        // installed again; building a fresh GfxHooks instead would also drop hooks such as
        // savePathMapper.
        GfxHooks gfx = Gfx_Hooks();
        gfx.screen = SScreenHooks{};
        Gfx_SetHooks(gfx);
        g_GRTransform.version2 = false;
    }
    void TearDown() override {
        g_Display = SDisplayState{};
        g_ApplicationSurface = SApplicationSurface{};
        GfxHooks gfx = Gfx_Hooks();
        gfx.screen = SScreenHooks{};
        Gfx_SetHooks(gfx);
        GR_ViewPort_Init();
    }
    // A window of width x height showing a 320 x 240 application surface, aspect kept.
    static void Window(int32_t width, int32_t height) {
        // The client and game sizes are set alike. With a 320 x 240 window the application surface
        // fills it exactly, so tests using that size can read window coordinates as port
        // coordinates.
        g_Display.clientWidth = g_Display.gameWidth = width;
        g_Display.clientHeight = g_Display.gameHeight = height;
        g_Display.keepAspect = true;
        g_ApplicationSurface.width = 320;
        g_ApplicationSurface.height = 240;
    }
};

// Checks the rectangle the surface covers in the window. At 800 x 400 the height limits the scale
// to 400 / 240, the picture is 533.33 wide and each bar is 133.33; the edges 133.33 and 666.67 are
// expected as 133 and 666, cut and not rounded. At 400 x 600 the picture is 300 high, which leaves
// 150 above and below.
TEST_F(ScreenMappingTest, ApplicationSurfaceIsLetterboxedOnlyWhenAskedFor) {
    struct Case {
        int32_t width, height;
        bool keep;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {800, 400, true, 133, 0, 666, 400}, // bars left and right
        {400, 600, true, 0, 150, 400, 450}, // bars above and below
        {800, 400, false, 0, 0, 800, 400},
    };
    for (const Case& c : cases) {
        Window(c.width, c.height);
        // This has to follow Window(), which turns keepAspect on each time it is called.
        g_Display.keepAspect = c.keep;
        int32_t left, top, right, bottom;
        GR_GetAppSurfaceRect(&left, &top, &right, &bottom);
        EXPECT_EQ(left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
    }
}

TEST_F(ScreenMappingTest, APointInTheLetterboxBarMapsLeftOfTheRoom) {
    Window(800, 400);
    GR_ViewPort_Set(0, 0, 0, 320, 240, 100, 50, 320, 240, 0, -1, -1);
    int32_t x = 0, y = 0;
    // Window x 50 lies 83 left of the picture's edge at 133. The product is about -49.7, so the
    // expected -49 shows the offset is cut towards zero; rounding down would give -50.
    GR_WindowToRoom(0, 50, 200, &x, &y);
    EXPECT_LT(x, 100);
    EXPECT_EQ(x, 100 - 49); // int(320 / 534 x -83) = -49
    // The result depends on the 534 in the divisor: 320 / 534 x 100 is 59.9 and gives 59, while
    // 533, the difference between the edges 666 and 133, would give 60.
    GR_WindowToRoom(0, 133 + 100, 100, &x, &y);
    EXPECT_EQ(x, 100 + 59); // int(320 / 534 x 100)
    EXPECT_EQ(y, 50 + 60);  // int(240 / 400 x 100)
}

TEST_F(ScreenMappingTest, UnusedOrEmptyEntriesLeaveTheOutputs) {
    Window(320, 240);
    // The port's width is 0 here, so there is nothing to scale by and a point cannot be mapped
    // through this entry.
    GR_ViewPort_Set(2, 0, 0, 0, 240, 0, 0, 320, 240, 0, -1, -1);
    // Neither value is one the calls below could be expected to produce for (10, 10), so finding
    // them again shows that the outputs were not written.
    int32_t x = -5, y = -6;
    GR_WindowToRoom(1, 10, 10, &x, &y);
    GR_WindowToRoom(2, 10, 10, &x, &y);
    GR_WindowToRoom(40, 10, 10, &x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -6);
    // An entry with an empty port still counts as used; entries 1 and 40 were only asked about and
    // add nothing.
    EXPECT_EQ(g_Screen.usedCount, 1);
    GR_ViewPort_Clear(2);
    // Clearing an entry that is already clear must not lower the count again, or it would fall to
    // -1.
    GR_ViewPort_Clear(2);
    EXPECT_EQ(g_Screen.usedCount, 0);
}

// The port's centre (160, 120) shows the view's centre (1160, 2120). With the view turned by 90
// degrees, 40 to the right in the window becomes 40 down in the room, hence (1160, 2160), and
// GR_RoomToWindow has to undo exactly that turn.
TEST_F(ScreenMappingTest, TurnedViewsMapBothWays) {
    Window(320, 240);
    GR_ViewPort_Set(0, 0, 0, 320, 240, 1000, 2000, 320, 240, 90, -1, -1);
    int32_t roomX = 0, roomY = 0;
    GR_WindowToRoom(0, 200, 120, &roomX, &roomY); // 40 right of the port's centre
    int32_t windowX = 0, windowY = 0;
    GR_RoomToWindow(0, float(roomX), float(roomY), &windowX, &windowY);
    EXPECT_EQ(windowX, 200);
    EXPECT_EQ(windowY, 120);
    EXPECT_EQ(roomX, 1160);
    EXPECT_EQ(roomY, 2160);
}

// A view whose sizes are no numbers, or so large that no 32-bit point is left, maps nothing: the
// outputs stay as they were (converting such a value to an integer would be undefined).
TEST_F(ScreenMappingTest, PointsThatAreNoNumbersMapNothing) {
    Window(320, 240);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Case {
        const char* what;
        float viewX, viewWidth, angle;
    };
    const Case cases[] = {
        {"no-number width", 0, nan, 0}, {"huge position", huge, 320, 0}, {"turned, no-number width", 0, nan, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites entry 0, so the last one, turned by 30 degrees and without a usable
        // width, is still in place after the loop.
        GR_ViewPort_Set(0, 0, 0, 320, 240, c.viewX, 0, c.viewWidth, 240, c.angle, -1, -1);
        int32_t x = -5, y = -6;
        GR_WindowToRoom(0, 100, 100, &x, &y);
        EXPECT_EQ(x, -5);
        EXPECT_EQ(y, -6);
    }
    // A room point that is no number has a window point no target holds.
    int32_t windowX = 0, windowY = 0;
    // Only the x passed in is no number, yet both outputs are expected to become INT32_MIN, so a
    // caller never gets one usable coordinate beside an unusable one.
    GR_RoomToWindow(0, nan, 10.0f, &windowX, &windowY);
    EXPECT_EQ(windowX, INT32_MIN);
    EXPECT_EQ(windowY, INT32_MIN);
}

// Stands in for the hook that tells which views draw to the screen: views 0 and 1 do, and any
// other is left out of the search.
bool TwoViews(int32_t view) {
    return view == 0 || view == 1;
}
bool Room(int32_t* width, int32_t* height) {
    *width = 640;
    *height = 480;
    return true;
}

TEST_F(ScreenMappingTest, TheHighestViewUnderThePointWins) {
    Window(320, 240);
    GfxHooks gfx = Gfx_Hooks();
    gfx.screen.currentRoom = Room;
    gfx.screen.viewDrawsToScreen = TwoViews;
    Gfx_SetHooks(gfx);
    // View 0 shows the room's left half on the whole window, view 1 its right half on the right half.
    GR_ViewPort_Set(0, 0, 0, 320, 240, 0, 0, 320, 240, 0, -1, -1);
    // This port is 160 wide and shows 320 of the room, a scale of 2. Window x 250 is 90 into the
    // port, which gives 320 + 2 x 90 = 500.
    GR_ViewPort_Set(1, 160, 0, 160, 240, 320, 0, 320, 240, 0, -1, -1);
    // Both ports hold x 250, so the higher view number decides; x 20 is left of view 1's port and
    // falls to view 0.
    EXPECT_EQ(GR_WindowToRoomAnyView(250, 10), 1);
    EXPECT_EQ(GR_WindowToRoomAnyView(20, 10), 0);
    int32_t x = 0, y = 0;
    GR_WindowToRoomViews(250, 10, &x, &y);
    EXPECT_EQ(x, 320 + 180);
    GR_WindowToRoomViews(20, 10, &x, &y);
    EXPECT_EQ(x, 20);
    gfx = Gfx_Hooks();
    gfx.screen.currentRoom = nullptr;
    Gfx_SetHooks(gfx);
    // Without a current room no view is found, and GR_WindowToRoomViews then hands back the window
    // position itself: x held 20 from the call before, so 250 was written and not merely left.
    EXPECT_EQ(GR_WindowToRoomAnyView(250, 10), -1);
    GR_WindowToRoomViews(250, 10, &x, &y);
    EXPECT_EQ(x, 250);
}

// --- pixels ----------------------------------------------------------------------------------------------

class ScreenPixelTest : public RecordingGraphics {
protected:
    // Drawing and reading need an open frame. If it cannot be begun, the fatal assertion keeps the
    // test's body from running, though TearDown still does.
    void SetUp() override {
        RecordingGraphics::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
    }
    void TearDown() override {
        // The frame is ended before the base class takes down the device it was begun on.
        GR_EndFrame(false);
        RecordingGraphics::TearDown();
    }
};

TEST_F(ScreenPixelTest, BackBufferReadsAreCutToTheLimits) {
    g_Display.clientWidth = 64;
    g_Display.clientHeight = 64;
    GR_Draw_Clear(0xFF00FF00u);
    // Both sizes go in as the size asked for and come back as the size read. The columns asked for
    // run from -10 to 89, of which 0 to 63 exist, so 100 becomes 64; rows 2 to 5 all fit and the
    // height stays 4.
    int32_t width = 100, height = 4;
    uint8_t* pixels = GR_ReadBackBuffer(64, 64, -10, 2, &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(PixelAt(pixels, width, 63, 3).g, 255);
    MEM_FREE(pixels);
    // The first read left 64 in width, so it is set again. Column 70 is past the limit of 64,
    // nothing remains after the cut, and the null answer leaves no buffer to free.
    width = 10;
    EXPECT_EQ(GR_ReadBackBuffer(64, 64, 70, 0, &width, &height), nullptr);
}

// draw_getpixel's read: the current render target, a surface while one is set (the application
// surface while the views draw), else the back buffer; 0 outside the target.
TEST_F(ScreenPixelTest, APixelIsReadFromTheCurrentRenderTarget) {
    g_Display.clientWidth = 64;
    g_Display.clientHeight = 64;
    GR_Draw_Clear(0xFF0000FFu); // the back buffer red
    const int32_t surface = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Draw_Clear(0x8000FF00u); // the surface green, half transparent
    EXPECT_EQ(GR_ScreenGetPixel(2, 3), 0x8000FF00u);
    // Column 8 is one past the surface's last but well inside the 64 wide back buffer, so the 0
    // shows that the limits are those of the surface being drawn to.
    EXPECT_EQ(GR_ScreenGetPixel(8, 0), 0u);
    EXPECT_EQ(GR_ScreenGetPixel(-1, 0), 0u);
    // INT32_MIN is also what GR_RoomToWindow gives for a point that is no number, so such a point
    // reads as 0.
    EXPECT_EQ(GR_ScreenGetPixel(0, INT32_MIN), 0u);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_ScreenGetPixel(2, 3), 0xFF0000FFu);
    GR_Surface_Free(surface, true);
}

TEST_F(ScreenPixelTest, CopyingCutsTheOverhangAndMovesTheDestination) {
    const int32_t source = GR_Surface_Create(8, 8, -1), destination = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, source));
    GR_Draw_Clear(0xFF0000FFu);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, destination));
    // Opaque black gives every destination pixel a known red of 0, so any red found later came
    // from the copy.
    GR_Draw_Clear(0xFF000000u);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    STexture* from = GR_Texture_Get(GR_Surface_GetTexture(source));
    STexture* to = GR_Texture_Get(GR_Surface_GetTexture(destination));
    // Three columns hang over the source's left edge: the copy starts at x = 4 and the four
    // columns the destination has left are filled.
    ASSERT_TRUE(GR_CopyTexture(to, 1, 0, from, -3, 0, 8, 2));
    uint8_t* pixels = GR_ReadTexture(to, 0, 0, 8, 8);
    ASSERT_NE(pixels, nullptr);
    // Cutting 3 of the 8 columns leaves 5 and moves the start from 1 to 4, where only columns 4 to
    // 7 remain. Row 2 lies below the two copied rows and must stay black.
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(PixelAt(pixels, 8, x, 0).r, x >= 4 ? 255 : 0) << x;
        EXPECT_EQ(PixelAt(pixels, 8, x, 2).r, 0) << x;
    }
    MEM_FREE(pixels);
    GR_Surface_Free(source, false);
    GR_Surface_Free(destination, false);
}

TEST_F(ScreenPixelTest, WritingIntoARenderTargetLandsWhereAsked) {
    const int32_t id = GR_Surface_Create(8, 8, -1);
    STexture* texture = GR_Texture_Get(GR_Surface_GetTexture(id));
    std::vector<uint32_t> block(3 * 2, 0xFF102030u);
    // The block is 3 wide at x = 6 in a texture of 8, so its last column has no place and columns
    // 6 and 7 of rows 1 and 2 are written. Its words hold blue in the lowest byte, unlike the
    // clear colours above, so 0xFF102030 has red 0x10 and blue 0x30.
    ASSERT_TRUE(GR_WriteTexture(reinterpret_cast<const uint8_t*>(block.data()), texture, 6, 1, 3, 2));
    uint8_t* pixels = GR_ReadTexture(texture, 0, 0, 8, 8);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 1).r, 0x10);
    EXPECT_EQ(PixelAt(pixels, 8, 7, 2).b, 0x30);
    EXPECT_EQ(PixelAt(pixels, 8, 5, 1).r, 0);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 3).r, 0);
    MEM_FREE(pixels);
    GR_Surface_Free(id, false);
}

// --- PNG files --------------------------------------------------------------------------------------------

TEST(ScreenPngTest, WritingMakesMissingFoldersAndReadsBackTheSamePixels) {
    // The process id keeps test processes running at the same time out of each other's folder, and
    // removing the folder first makes sure the write has to create it.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("runner_png_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = folder / "a" / "b" / "shot.png";
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    ASSERT_TRUE(write_png_file(file.c_str(), rgba, 2, 2));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    uint8_t* pixels = nullptr;
    ASSERT_TRUE(GR_PNG_Read(data.data(), data.size(), false, &width, &height, &pixels));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // Read back as blue, green, red, alpha.
    const uint8_t bgra[16] = {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 30, 20, 10, 40};
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 16), std::vector<uint8_t>(bgra, bgra + 16));
    // The decoder's pixels are released with free, unlike the texture and back buffer reads above,
    // which go back through MEM_FREE.
    std::free(pixels);
    EXPECT_FALSE(write_png_file((folder / "empty.png").c_str(), rgba, 0, 2));
    std::filesystem::remove_all(folder);
}

// A save path mapper that accepts no name; its false answer alone must make write_png_file fail.
bool RefuseEverything(const char*, std::string*) {
    return false;
}

TEST(ScreenPngTest, TheSaveAreaMapperDecidesWhereFilesGo) {
    const uint8_t rgba[4] = {1, 2, 3, 4};
    GfxHooks gfx = Gfx_Hooks();
    gfx.savePathMapper = RefuseEverything;
    Gfx_SetHooks(gfx);
    EXPECT_FALSE(write_png_file("shot.png", rgba, 1, 1));
    // The mapper is global and would refuse the files of later tests too. The check above is an
    // EXPECT, which does not end the test on failure, so this is reached either way.
    gfx = Gfx_Hooks();
    gfx.savePathMapper = nullptr;
    Gfx_SetHooks(gfx);
}

} // namespace
