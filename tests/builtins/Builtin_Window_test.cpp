// The window, clipboard and priority built-ins: the clipboard on SDL's offscreen video driver,
// the title of a window made for the test, the priority of a thread of its own.
#include "Builtin_Platform_TestSupport.h"

#include "gfx/GR_Display.h"
#include "gfx/Window_Main.h"
#include "platform/Platform_QueryWindow.h"

#include <SDL.h>

#include <sys/resource.h>
#include <thread>

namespace {

class WindowBuiltins : public PlatformBuiltinTest {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    static void TearDownTestSuite() {
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void SetUp() override {
        PlatformBuiltinTest::SetUp();
        ASSERT_TRUE(video_) << SDL_GetError();
    }
    static bool video_;
};
bool WindowBuiltins::video_ = false;

TEST_F(WindowBuiltins, TheClipboardHoldsTheLastTextAndAnEmptyTextEmptiesIt) {
    EXPECT_EQ(CallNumber("clipboard_set_text", {S("h\xC3\xA9llo")}), 0);
    EXPECT_EQ(CallNumber("clipboard_has_text"), 1);
    EXPECT_EQ(CallText("clipboard_get_text"), "h\xC3\xA9llo");
    // A value that is not a text changes nothing.
    CallPlatform("clipboard_set_text", {N(5)});
    EXPECT_EQ(CallText("clipboard_get_text"), "h\xC3\xA9llo");
    CallPlatform("clipboard_set_text", {S("")});
    EXPECT_EQ(CallNumber("clipboard_has_text"), 0);
    EXPECT_EQ(CallText("clipboard_get_text"), "");
}

TEST_F(WindowBuiltins, TheTitleAndTheHandlesAreTheMainWindows) {
    // Without a window there is nothing to name or hand out.
    EXPECT_EQ(CallNumber("set_application_title", {S("nothing")}), 0);
    ScopedValue none(CallPlatform("window_handle"));
    EXPECT_EQ(none.v.kind, VALUE_PTR);
    EXPECT_EQ(none.v.ptr, nullptr);

    SDL_Window* window = SDL_CreateWindow("runner", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    g_Window.window = window;
    EXPECT_EQ(CallNumber("set_application_title", {S("B\xC3\xBCllets")}), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "B\xC3\xBCllets");
    ScopedValue handle(CallPlatform("window_handle"));
    EXPECT_EQ(handle.v.kind, VALUE_PTR);
    EXPECT_EQ(handle.v.ptr, window);
    ScopedValue device(CallPlatform("window_device"));
    EXPECT_EQ(device.v.kind, VALUE_PTR);
    EXPECT_EQ(device.v.ptr, g_Display.device);
    // A hidden window has no keyboard focus.
    EXPECT_FALSE(Window_HasFocus());
    EXPECT_EQ(CallNumber("window_has_focus"), 0);
    g_Window.window = nullptr;
    SDL_DestroyWindow(window);
}

TEST(WindowPriority, PrioritiesMapToNiceValuesAndAnyOtherIsNormal) {
    const int32_t expected[][2] = {{-3, 19}, {-2, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -5}, {3, -10}, {7, 0}, {-4, 0}};
    for (const auto& row : expected) EXPECT_EQ(Window_NiceForPriority(row[0]), row[1]) << row[0];
}

TEST(WindowPriority, TheCallingThreadTakesTheIdlePriority) {
    // The nice value belongs to a thread: the test changes only a thread of its own.
    int seen = -100;
    std::thread worker([&seen] {
        ScopedValue result(CallPlatform("set_program_priority", {N(-3)}));
        seen = getpriority(PRIO_PROCESS, 0);
    });
    worker.join();
    EXPECT_EQ(seen, 19);
}

} // namespace
