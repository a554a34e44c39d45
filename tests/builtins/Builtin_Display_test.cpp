// The display and window built-ins on a headless display: the device settings a reset applies,
// vertex buffer methods, the window size request and its reset countdown, the caption and
// window colour, automatic drawing and vector-sprite antialiasing.
#include "builtins/Builtin_Display.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "support/Builtin_ListCaller.h"
#include "world/Step_Main.h"

#include <gtest/gtest.h>

namespace {

// Runs a display built-in by name through NumberFromList and returns its numeric result. Arguments
// default to none, so getters can be called without any.
double Display(const char* name, std::vector<RValue> args = {}) {
    return NumberFromList(Display_Builtins(), name, std::move(args));
}
// Calls a built-in only for its side effect. The returned RValue is freed at once so that no test
// leaks it.
void Apply(const char* name, std::vector<RValue> args) {
    RValue result = CallFromList(Display_Builtins(), name, std::move(args));
    RValue_Free(result);
}

// Each test runs on a headless 640x480 display with a fresh global display state. TearDown undoes
// the global settings that the tests change through built-ins.
class DisplayBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears countdowns, size requests and flags that an earlier test may have left in the
        // global display state.
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0, true));
        // window_set_size compares a request against this client size, so the {640, 480} case
        // below counts as the size the window already has.
        g_Display.clientWidth = 640;
        g_Display.clientHeight = 480;
    }
    void TearDown() override {
        // Automatic drawing and the batch method are process-wide and tests switch them off.
        // Restoring them here keeps later tests unaffected.
        Step_SetAutomaticDraw(true);
        GR_Batch_SetMethod(kBatchMethodShared);
        GR_Shutdown();
    }
};

// Each case sets the level and vsync, then expects the derived multisample value, the vsync flag,
// and a countdown of 1 meaning a reset on the next frame.
TEST_F(DisplayBuiltinsTest, DisplayResetTakesTheLowByteOfTheLevelAndResetsNextFrame) {
    struct Case {
        double level;
        bool vsync;
        int32_t multisample;
    };
    // 258 is 0x102, so its low byte gives 2. 4 + 1024 gives 4. The table expects 0 for level 3 and
    // 16 for level 16.
    const Case cases[] = {{258, true, 2}, {3, false, 0}, {16, true, 16}, {4 + 1024, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Zeroing the countdown first shows that display_reset sets it to 1 itself and does not
        // inherit it from the previous case.
        g_Display.resizeCountdown = 0;
        Apply("display_reset", {make_real(c.level), make_bool(c.vsync)});
        EXPECT_EQ(g_Display.multisample, c.multisample);
        EXPECT_EQ(g_Display.verticalSync, c.vsync);
        EXPECT_EQ(g_Display.resizeCountdown, 1);
    }
}

// Method 1 is accepted. 5 and -1 are both refused and leave 1 in place.
TEST_F(DisplayBuiltinsTest, AnUnknownVertexBufferMethodLeavesTheOldOne) {
    Apply("display_set_windows_vertex_buffer_method", {make_real(1)});
    EXPECT_EQ(Display("display_get_windows_vertex_buffer_method"), 1);
    Apply("display_set_windows_vertex_buffer_method", {make_real(5)});
    EXPECT_EQ(Display("display_get_windows_vertex_buffer_method"), 1);
    Apply("display_set_windows_vertex_buffer_method", {make_real(-1)});
    EXPECT_EQ(Display("display_get_windows_vertex_buffer_method"), 1);
}

TEST_F(DisplayBuiltinsTest, AWindowSizeRequestStartsAResetOnlyForANewPositiveSize) {
    struct Case {
        double w, h;
        int32_t countdown;
        int32_t requestWidth;
    };
    const Case cases[] = {
        {640, 480, 0, 640},  // the size it has
        {0, 480, 0, -1},     // nothing at all
        {800, 600, 10, 800}, // ten frames on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        // Both values are reset each case. A request width of -1 shows when window_set_size did
        // not record a request at all.
        g_Display.resizeCountdown = 0;
        g_Display.requestWidth = -1;
        Apply("window_set_size", {make_real(c.w), make_real(c.h)});
        EXPECT_EQ(g_Display.resizeCountdown, c.countdown);
        EXPECT_EQ(g_Display.requestWidth, c.requestWidth);
    }
    // A reset due next frame is not put off.
    g_Display.resizeCountdown = 1;
    // With a reset due next frame (countdown 1), a new size request must not move it out to the
    // ten-frame delay.
    Apply("window_set_size", {make_real(900), make_real(700)});
    EXPECT_EQ(g_Display.resizeCountdown, 1);
}

// Checks that the caption, colour, draw flag and antialias level round-trip, plus the headless
// defaults for visibility, stay-on-top and orientation.
TEST_F(DisplayBuiltinsTest, CaptionColourAndFlagsAreKept) {
    Apply("window_set_caption", {make_string("Barrage")});
    // The caption is a string, so it is fetched as a raw RValue, checked by kind and freed, rather
    // than read through Display.
    RValue caption = CallFromList(Display_Builtins(), "window_get_caption", {});
    ASSERT_EQ(caption.kind, VALUE_STRING);
    EXPECT_STREQ(RValue_GetText(caption), "Barrage");
    RValue_Free(caption);
    // A non-string caption argument leaves the caption as an empty string.
    Apply("window_set_caption", {make_real(3)});
    caption = CallFromList(Display_Builtins(), "window_get_caption", {});
    EXPECT_STREQ(RValue_GetText(caption), "");
    RValue_Free(caption);

    Apply("window_set_colour", {make_real(0x123456)});
    EXPECT_EQ(Display("window_get_color"), 0x123456);
    Apply("draw_enable_drawevent", {make_real(0)});
    EXPECT_FALSE(Step_AutomaticDraw());
    // The antialias level is clamped: 2 reads back as 1 and -1 reads back as 0.
    Apply("draw_set_swf_aa_level", {make_real(2)});
    EXPECT_EQ(Display("draw_get_swf_aa_level"), 1);
    Apply("draw_set_swf_aa_level", {make_real(-1)});
    EXPECT_EQ(Display("draw_get_swf_aa_level"), 0);
    EXPECT_EQ(Display("window_get_visible"), 1);
    EXPECT_EQ(Display("window_get_stayontop"), 0);
    EXPECT_EQ(Display("display_get_orientation"), 0);
}

TEST_F(DisplayBuiltinsTest, FullScreenTwiceAsksForOneReset) {
    g_Display.resizeCountdown = 0;
    Apply("window_set_fullscreen", {make_bool(true)});
    EXPECT_EQ(g_Display.resizeCountdown, 1);
    EXPECT_EQ(Display("window_get_fullscreen"), 1);
    // Zeroing the countdown stands for the reset having run. Asking again for the mode already in
    // place must not start another reset.
    g_Display.resizeCountdown = 0; // the reset happened
    Apply("window_set_fullscreen", {make_bool(true)});
    EXPECT_EQ(g_Display.resizeCountdown, 0);
}

} // namespace
