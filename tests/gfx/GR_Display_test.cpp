// Device creation and the frame steps of the display, on the recording device.
#include "gfx/GR_Display.h"
#include "gfx/Window_Main.h"
#include "gfx/device/recording/Recording_Device.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace gfx;

// Brings the display up with GR_CreateDevice, takes it down with GR_D3D_Release, and checks what
// lands in the global g_Display in between. A headless start gives a recording device whose calls
// can be counted, while a real window leads to OpenGL, or to a skipped test where the machine
// offers none. The tests share g_Display and g_Window, so each device created here is released at
// the end of its test.
TEST(Display, HeadlessStartUpCreatesARecordingDeviceAndRunsFrames) {
    ASSERT_TRUE(Window_Create(320, 240, kInfoVerticalSync, true));
    ASSERT_TRUE(GR_CreateDevice(nullptr, 320, 240, kInfoVerticalSync | kInfoInterpolation, true));
    auto* device = dynamic_cast<RecordingDevice*>(g_Display.device);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(g_Display.verticalSync);
    EXPECT_TRUE(g_Display.interpolation);
    EXPECT_EQ(g_Display.renderTargetSlots, 4);
    EXPECT_TRUE(GR_ShadersSupported());
    ASSERT_TRUE(GR_BeginScene());
    EXPECT_FALSE(GR_BeginScene()) << "one scene at a time";
    ASSERT_TRUE(GR_EndScene());
    ASSERT_TRUE(GR_Present());
    // The refused second begin never reached the device, so one call is counted, not two.
    EXPECT_EQ(device->CountCalls(RecordedCallKind::BeginScene), 1);
    EXPECT_EQ(device->CountCalls(RecordedCallKind::Present), 1);

    // A lost device is reset at the next scene begin.
    device->SetStatus(DeviceStatus::NotReset);
    ASSERT_TRUE(GR_BeginScene());
    EXPECT_EQ(device->CountCalls(RecordedCallKind::Reset), 1);
    GR_EndScene();

    int64_t memory = 0;
    EXPECT_FALSE(GR_GetAdapterMemory(&memory)) << "the recording device does not know its memory";
    EXPECT_EQ(memory, 0);
    GR_D3D_Release();
    EXPECT_EQ(g_Display.device, nullptr);
}

TEST(Display, AntialiasLevelsOtherThanThePowersTurnItOff) {
    // Levels are not rounded: 3 turns antialiasing off instead of becoming 2 or 4, and so does 32,
    // although it is a power of two.
    struct Case {
        int32_t level, chosen;
    } cases[] = {{2, 2}, {4, 4}, {8, 8}, {16, 16}, {3, 0}, {32, 0}, {0, 0}, {-4, 0}};
    for (const Case& test : cases) {
        Display_SetAntialias(test.level);
        EXPECT_EQ(g_Display.multisample, test.chosen) << test.level;
    }
}

TEST(Display, WindowedStartUpCreatesTheOpenGLDevice) {
    // The last argument 0 keeps a driver already chosen in the environment. SDL reads the variable
    // when its video part starts, so it is set before the window is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Window_Create(96, 64, kInfoShowCursor, false)) GTEST_SKIP() << "no window can be made here";
    if (!GR_CreateDevice(g_Window.window, 96, 64, 0, false)) {
        // GTEST_SKIP leaves the test at once, so the window must be destroyed first.
        Window_Destroy();
        GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
    }
    gfx::test::PinDriverLibraries();
    EXPECT_EQ(dynamic_cast<RecordingDevice*>(g_Display.device), nullptr);
    EXPECT_FALSE(g_Display.adapters.empty());
    EXPECT_GT(Display_GetWidth(), 0);
    ASSERT_TRUE(GR_BeginScene());
    ASSERT_TRUE(GR_EndScene());
    EXPECT_TRUE(GR_Present());
    EXPECT_FALSE(g_Window.showOnce) << "the first present shows the window";
    GR_D3D_Release();
    Window_Destroy();
}

TEST(Display, WithoutAWindowTheOpenGLDeviceFailsCleanly) {
    // Not headless and no window: the factory falls back to recording, never crashes.
    ASSERT_TRUE(GR_CreateDevice(nullptr, 64, 64, 0, false));
    EXPECT_NE(dynamic_cast<RecordingDevice*>(g_Display.device), nullptr);
    GR_D3D_Release();
}
