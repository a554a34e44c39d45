// The colour and draw-state built-ins: script colours from channels and HSV and back, merging,
// the draw colour and alpha, blend modes and alpha test in the wanted render states, clearing
// and reading pixels on the recording device, and the screen-save rectangle.
#include "builtins/Builtin_Colour.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/device/recording/Recording_Device.h"
#include "support/Builtin_ListCaller.h"

#include <gtest/gtest.h>

namespace {

// Exercises the colour built-ins in two ways: pure colour arithmetic through their returned
// numbers, and the draw state through a recording device. Getters are called through this helper,
// setters through Set, which also checks that they return nothing. The device tests need an
// initialised display with an open frame, which their fixture provides and closes again. Draw
// colour, alpha and render states are global, so values set by one call stay in force for the
// next.
double Colour(const char* name, std::vector<RValue> args) {
    return NumberFromList(Colour_Builtins(), name, std::move(args));
}

// Setters leave the result as the call prepared it.
void Set(const char* name, std::vector<RValue> args) {
    RValue result = CallFromList(Colour_Builtins(), name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_UNDEFINED) << name;
    // The result belongs to this helper, so it is released here.
    RValue_Free(result);
}

// Keeps the order of the values, which is the argument order of the script call.
std::vector<RValue> Reals(std::initializer_list<double> values) {
    std::vector<RValue> args;
    for (double v : values) args.push_back(make_real(v));
    return args;
}

TEST(ColourBuiltins, ColoursAreMadeAndSplitInSignedIntegerArithmetic) {
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    };
    // Red is the low byte: 255 + 128 * 256 = 33023. Splitting uses signed division and remainder,
    // so -1 gives red -1 % 256 = -1 and green -1 / 256 = 0. Hue runs over 0 to 255, so green at a
    // third of the circle is 85. Merging halfway turns 127.5 into 128 per channel.
    const Case cases[] = {
        {"make_colour_rgb", {255, 128, 0}, 33023},
        {"make_color_rgb", {256, 0, 0}, 256}, // spills into green
        {"make_colour", {0, 0, 255}, 16711680},
        {"make_colour_hsv", {0, 0, 255}, 16777215},
        {"make_color_hsv", {300, 255, 255}, Colour("make_colour_hsv", Reals({44, 255, 255}))}, // low byte 44
        {"colour_get_red", {-1}, -1},
        {"color_get_green", {-1}, 0},
        {"colour_get_blue", {-1}, 0},
        {"colour_get_green", {0x123456}, 0x34},
        {"color_get_blue", {0x123456}, 0x12},
        {"colour_get_hue", {255}, 0},
        {"colour_get_saturation", {255}, 255},
        {"color_get_value", {255}, 255},
        {"colour_get_hue", {65280}, 85},
        {"merge_colour", {0, 16777215, 0.5}, 8421504},
        {"merge_color", {0x0000FF, 0xFF0000, 0}, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Colour(c.name, Reals(c.args)), c.expected);
    }
}

class ColourDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from a blank display state, so nothing from an earlier test carries over.
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0, true));
        // The cast confirms that initialisation really picked the recording device. The pointer is
        // borrowed from g_Display and must not be used after GR_Shutdown.
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device, nullptr);
        GR_ViewPort_Init();
        ASSERT_TRUE(GR_BeginFrame());
    }
    void TearDown() override {
        // The frame is closed before the device is shut down, and the draw colour is reset because
        // it is global and would reach the next test.
        GR_EndFrame(false);
        GR_Draw_ResetColour();
        GR_Shutdown();
    }
    gfx::RecordingDevice* device = nullptr;
};

TEST_F(ColourDeviceTest, DrawColourAndAlphaKeepTheirOwnParts) {
    Set("draw_set_colour", Reals({0x123456}));
    // Alpha is limited to 0..1, so 1.5 reads back as 1 and -1 as 0, and the colour set before
    // stays untouched.
    Set("draw_set_alpha", Reals({1.5}));
    EXPECT_EQ(Colour("draw_get_alpha", {}), 1.0);
    EXPECT_EQ(Colour("draw_get_color", {}), 0x123456);
    Set("draw_set_alpha", Reals({0.5}));
    // Alpha is kept as a whole number out of 255: 0.5 * 255 = 127.5 is cut to 127, so it reads
    // back slightly below one half.
    EXPECT_EQ(Colour("draw_get_alpha", {}), static_cast<double>(127.0f / 255.0f));
    EXPECT_EQ(Colour("draw_get_colour", {}), 0x123456);
    Set("draw_set_alpha", Reals({-1}));
    EXPECT_EQ(Colour("draw_get_alpha", {}), 0.0);
}

TEST_F(ColourDeviceTest, BlendModesAndTheAlphaTestSetTheWantedStates) {
    struct Case {
        double mode;
        int32_t source, destination;
    };
    // Direct3D blend factors: 2 one, 4 inverse source colour, 1 zero, 5 source alpha, 6 inverse.
    const Case cases[] = {{1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {0, 5, 6}, {7, 5, 6}};
    // Mode 7 is not a known mode and gives the same factors as mode 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Set("draw_set_blend_mode", Reals({c.mode}));
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUSrcBlend), c.source);
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), c.destination);
    }
    // The last mode left the destination factor at 6, so reading 2 shows that the direct entry
    // took effect.
    Direct_draw_set_blend_mode(1);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), 2);
    Set("draw_set_blend_mode_ext", Reals({9, 3}));
    // The alpha factors are read here: the extended call sets them along with the colour ones.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUSrcBlendAlpha), 9);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlendAlpha), 3);
    Set("draw_set_alpha_test", Reals({1}));
    Set("draw_set_alpha_test_ref_value", Reals({200}));
    EXPECT_EQ(Colour("draw_get_alpha_test", {}), 1);
    EXPECT_EQ(Colour("draw_get_alpha_test_ref_value", {}), 200);
    Set("draw_set_colour_write_enable", Reals({1, 0, 1, 0}));
    // One bit per channel: red 1 and blue 4 are on, green 2 and alpha 8 are off.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUColourWriteEnable), 1 | 4);
}

TEST_F(ColourDeviceTest, ClearingAndReadingAPixelGiveTheScriptColour) {
    Set("draw_clear", Reals({0xFFFFFF}));
    EXPECT_EQ(Colour("draw_getpixel", Reals({3, 3})), 16777215);
    // draw_clear also fills alpha, so the extended read gives 0xFFFFFFFF, while draw_getpixel
    // leaves the alpha byte out.
    EXPECT_EQ(Colour("draw_getpixel_ext", Reals({3, 3})), 4294967295.0);
    // Alpha 2.0 is limited to 1 and becomes the top byte 0xFF; the -1 below is limited to 0,
    // leaving just the colour.
    Set("draw_clear_alpha", Reals({0x0000FF, 2.0}));
    EXPECT_EQ(Colour("draw_getpixel_ext", Reals({1, 1})), static_cast<double>(0xFF0000FFu));
    Set("draw_clear_alpha", Reals({0x00FF00, -1}));
    EXPECT_EQ(Colour("draw_getpixel_ext", Reals({1, 1})), static_cast<double>(0x0000FF00u));
    // Outside the target nothing can be read.
    EXPECT_EQ(Colour("draw_getpixel_ext", Reals({500, 500})), 0);
}

} // namespace
