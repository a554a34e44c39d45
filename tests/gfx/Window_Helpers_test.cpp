// The window helpers without a window (headless): cursor kinds, the caption, the size requests
// that start a display reset, and the window colour.
#include "gfx/GR_Display.h"
#include "gfx/Window_Helpers.h"
#include "gfx/Window_Main.h"

#include <gtest/gtest.h>

namespace {

// The display state is a global that outlives a test. It is put back to its defaults before the
// window is created and again after it is destroyed, so no countdown or full-screen flag leaks
// into the next test.
class WindowHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Display = SDisplayState{};
        ASSERT_TRUE(Window_Create(320, 240, 0, true));
    }
    void TearDown() override {
        Window_Destroy();
        g_Display = SDisplayState{};
    }
};

TEST_F(WindowHelpersTest, CursorKindsSelectTheirTableEntries) {
    // Several kinds may share an entry, such as -1 and -5, and kinds without one give -1.
    const struct {
        int32_t kind, entry;
    } cases[] = {{0, 0},    {-1, 1},   {-2, 0},   {-3, 2},   {-4, 3},   {-5, 1},   {-9, 7},   {-10, 8}, {-12, 10},
                 {-13, 11}, {-18, 11}, {-19, 12}, {-20, 13}, {-21, 10}, {-22, 14}, {-23, -1}, {1, -1}};
    for (const auto& c : cases) EXPECT_EQ(Window_CursorEntryFor(c.kind), c.entry) << c.kind;
    Window_SetCursor(-20); // cr_help
    EXPECT_EQ(Window_GetCursor(), -20);
    EXPECT_EQ(g_Window.cursorKind, 13);
    // Kind 7 has no entry, so the window keeps showing entry 13 while the getter reports 7.
    Window_SetCursor(7); // only stored
    EXPECT_EQ(Window_GetCursor(), 7);
    EXPECT_EQ(g_Window.cursorKind, 13);
}

TEST_F(WindowHelpersTest, AnEmptyCaptionClearsTheTitle) {
    Window_SetCaption("Stage 1");
    EXPECT_STREQ(Window_GetCaption(), "Stage 1");
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");
}

TEST_F(WindowHelpersTest, OnlyANewSizeStartsADisplayReset) {
    Window_SetSize(320, 240);
    EXPECT_EQ(g_Display.resizeCountdown, 0);
    // A zero width is refused as a whole, and the request stays at 320.
    Window_SetSize(0, 100);
    EXPECT_EQ(g_Display.requestWidth, 320);
    Window_SetSize(400, 300);
    EXPECT_EQ(g_Display.resizeCountdown, 10);
    EXPECT_EQ(g_Display.requestWidth, 400);
    // At 1 the reset is due next, so a new size neither restarts the countdown nor is taken up.
    g_Display.resizeCountdown = 1; // about to reset: left alone
    Window_SetSize(500, 300);
    EXPECT_EQ(g_Display.resizeCountdown, 1);
    g_Display.resizeCountdown = 0;
    g_Display.fullScreen = true;
    Window_SetSize(600, 300);
    EXPECT_EQ(g_Display.resizeCountdown, 0);
    // With no countdown running the getter reports the window's own 320, not the 400 requested
    // earlier.
    EXPECT_EQ(Window_GetRequestedWidth(), 320);
}

TEST_F(WindowHelpersTest, TheWindowColourIsKeptOpaque) {
    Window_SetColour(0x123456);
    // The value reads back without an alpha byte.
    EXPECT_EQ(Window_GetColour(), 0x123456u);
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_EQ(Window_GetWidth(), 320);
    EXPECT_EQ(Window_GetHeight(), 240);
}

} // namespace
