// The window procedure's translation of SDL events, and window fitting.
#include "gfx/GR_Display.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Main.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns the callbacks into short strings in one list, so a test can compare kind, value and order
// of events in a single check. The positions of button presses and releases are left out of the
// text.
class InputLog : public IWindowInput {
public:
    std::vector<std::string> events;
    void KeyDown(int32_t key, bool repeat) override {
        events.push_back("down " + std::to_string(key) + (repeat ? " repeat" : ""));
    }
    void KeyUp(int32_t key) override { events.push_back("up " + std::to_string(key)); }
    void Character(uint32_t code) override { events.push_back("char " + std::to_string(code)); }
    void MouseMove(int32_t x, int32_t y) override {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseDown(int32_t button, int32_t, int32_t) override { events.push_back("press " + std::to_string(button)); }
    void MouseUp(int32_t button, int32_t, int32_t) override { events.push_back("release " + std::to_string(button)); }
    void WheelUp() override { events.push_back("wheel up"); }
    void WheelDown() override { events.push_back("wheel down"); }
    void ClearInput() override { events.push_back("clear"); }
    void PauseEvent() override { events.push_back("pause"); }
    void DevicesChanged() override { events.push_back("devices"); }
    void QuitRequested() override { events.push_back("quit"); }
};

// The event is zeroed first, so a test names just the fields it cares about. The scancode is the
// only key identity filled in; the translation under test has to work from that.
SDL_Event Key(bool down, SDL_Scancode scancode, uint16_t mod = 0, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

// For a resize event SDL carries the new width and height in data1 and data2; other window events
// here leave them 0.
SDL_Event WindowEvent(uint8_t kind, int32_t width = 0, int32_t height = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = width;
    event.window.data2 = height;
    return event;
}

class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Window_Create(640, 480, 0, true));
        // The current hooks are copied and one member is replaced, so whatever else is installed
        // stays in force.
        GfxHooks gfx = Gfx_Hooks();
        gfx.windowInput = &m_log;
        Gfx_SetHooks(gfx);
    }
    void TearDown() override {
        GfxHooks gfx = Gfx_Hooks();
        // m_log dies with the fixture, so the hook must not keep pointing at it.
        gfx.windowInput = nullptr;
        Gfx_SetHooks(gfx);
    }
    InputLog m_log;
};

} // namespace

TEST_F(WindowProcTest, ModifierKeysReportGenericThenSidedCodes) {
    // A modifier is reported twice, first under its generic Windows key code and then under the
    // code for its side: 16 then 161 for the right shift, 16 then 160 for the left. Releasing it
    // follows the same order.
    Window_Proc(Key(true, SDL_SCANCODE_RSHIFT));
    Window_Proc(Key(false, SDL_SCANCODE_RSHIFT));
    Window_Proc(Key(true, SDL_SCANCODE_LSHIFT));
    Window_Proc(Key(true, SDL_SCANCODE_RCTRL));
    Window_Proc(Key(true, SDL_SCANCODE_LALT));
    Window_Proc(Key(true, SDL_SCANCODE_A, 0, 1));
    // Backspace also yields a character, because SDL sends no text input event for it. The A key
    // above yields a key event only; its character would arrive as text.
    Window_Proc(Key(true, SDL_SCANCODE_BACKSPACE));
    std::vector<std::string> expected = {"down 16",        "down 161", "up 16",    "up 161",  "down 16",
                                         "down 160",       "down 17",  "down 163", "down 18", "down 164",
                                         "down 65 repeat", "down 8",   "char 8"};
    EXPECT_EQ(m_log.events, expected);
}

TEST_F(WindowProcTest, KeyTableCoversTheMainKeys) {
    // Letters and digits map to their ASCII codes, F1 to F12 run from 112 to 123, and a key
    // outside the table gives 0.
    struct Case {
        SDL_Scancode scancode;
        int32_t virtualKey;
    } cases[] = {{SDL_SCANCODE_Z, 'Z'},     {SDL_SCANCODE_0, '0'},    {SDL_SCANCODE_9, '9'},    {SDL_SCANCODE_F1, 112},
                 {SDL_SCANCODE_F12, 123},   {SDL_SCANCODE_LEFT, 37},  {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_KP_0, 96},
                 {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_UNKNOWN, 0}};
    for (const Case& test : cases) EXPECT_EQ(Window_VirtualKeyFor(test.scancode), test.virtualKey) << test.scancode;
}

TEST_F(WindowProcTest, AltEnterTogglesFullScreenOnlyWhenAllowedAndAltF4Quits) {
    // These globals are shared with other tests, so the starting point is set explicitly.
    g_Display.fullScreen = false;
    g_Display.resizeCountdown = 0;
    g_Window.allowFullscreenToggle = false;
    Window_Proc(Key(true, SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_FALSE(g_Display.fullScreen);
    g_Window.allowFullscreenToggle = true;
    Window_Proc(Key(true, SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_TRUE(g_Display.fullScreen);
    // The toggle sets the countdown to 1, where a change of window size uses 10, so the reset
    // follows almost at once.
    EXPECT_EQ(g_Display.resizeCountdown, 1);
    g_Display.fullScreen = false;
    // Forgets what the Alt+Enter presses logged. The comparison below then shows that Alt+F4 gives
    // a quit request and no key event.
    m_log.events.clear();
    Window_Proc(Key(true, SDL_SCANCODE_F4, KMOD_LALT));
    EXPECT_EQ(m_log.events, std::vector<std::string>{"quit"});
}

TEST_F(WindowProcTest, FirstSizeIsIgnoredThenUserResizeRequestsTheClientSize) {
    g_Display.resizeCountdown = 0;
    // The first size report after the window is created is not taken as the user's doing: no
    // request is made and userResized stays false.
    Window_Proc(WindowEvent(SDL_WINDOWEVENT_RESIZED, 800, 600));
    EXPECT_EQ(g_Display.resizeCountdown, 0);
    EXPECT_FALSE(g_Display.userResized);
    // Minimising must not start a display reset.
    Window_Proc(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(g_Display.resizeCountdown, 0);
    // From the second report on, a new size counts as the user's. It is stored as the request and
    // starts the countdown of 10.
    Window_Proc(WindowEvent(SDL_WINDOWEVENT_RESIZED, 1024, 768));
    EXPECT_TRUE(g_Display.userResized);
    EXPECT_EQ(g_Display.requestWidth, 1024);
    EXPECT_EQ(g_Display.requestHeight, 768);
    EXPECT_EQ(g_Display.resizeCountdown, 10);
    // A size without area cannot be displayed, so a zero width is stored as the request -1.
    Window_Proc(WindowEvent(SDL_WINDOWEVENT_RESIZED, 0, 768));
    EXPECT_EQ(g_Display.requestWidth, -1);
}

TEST_F(WindowProcTest, FocusWheelMouseAndText) {
    // Losing the focus clears the input and then sends the pause event; gaining it clears the
    // input once more, so no key stays held across the switch.
    Window_Proc(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(g_Display.windowActive);
    Window_Proc(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(g_Display.windowActive);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The sign alone counts: two notches down in one event give a single wheel down.
    wheel.wheel.y = -2;
    Window_Proc(wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the right button 3, while the input interface reports it as 2.
    button.button.button = SDL_BUTTON_RIGHT;
    Window_Proc(button);
    button.type = SDL_MOUSEBUTTONUP;
    Window_Proc(button);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Holds an ASCII letter, a two-byte UTF-8 sequence and a byte that is not valid UTF-8. The
    // pair C3 A9 decodes to 3·64 + 41 = 233, and the stray FF is skipped without a character.
    std::snprintf(text.text.text, sizeof text.text.text, "a\xC3\xA9\xFF");
    Window_Proc(text);
    std::vector<std::string> expected = {"clear",   "pause",     "clear",   "wheel down",
                                         "press 2", "release 2", "char 97", "char 233"};
    EXPECT_EQ(m_log.events, expected);
    EXPECT_EQ(g_Window.heldButtons, 0);
}

TEST(WindowFit, LargerThanScreenShrinksKeepingAspectWhenAsked) {
    // An oversized side is cut to the screen. With kInfoKeepAspect the other side shrinks by the
    // same factor: 2560 to 1280 is one half, so 1000 becomes 500. Height must also leave room for
    // the caption of 23 and a border of 4 at top and bottom, giving 993, unless the window is
    // borderless and may use the full 1024.
    struct Case {
        int32_t width, height;
        uint32_t flags;
        int32_t fittedWidth, fittedHeight;
    } cases[] = {
        {800, 600, 0, 800, 600},
        {2000, 600, 0, 1280, 600},
        {2560, 1000, kInfoKeepAspect, 1280, 500},
        {800, 1200, 0, 800, 1024 - 23 - 8},
        {800, 1200, kInfoBorderless, 800, 1024},
        {1000, 2048, kInfoKeepAspect | kInfoBorderless, 500, 1024},
    };
    for (const Case& test : cases) {
        int32_t width = test.width, height = test.height;
        Window_FitToScreen(1280, 1024, 23, 4, test.flags, &width, &height);
        EXPECT_EQ(width, test.fittedWidth) << test.width << "x" << test.height;
        EXPECT_EQ(height, test.fittedHeight) << test.width << "x" << test.height;
    }
}

#include "platform/Platform_Services.h"

namespace {

// The pass's platform services start the event queue whether or not a window is made; the quit
// request of the pass's end goes into it, and the services' end drops the pass's hold on it.
TEST(WindowQuit, TheEndOfAPassPostsTheQuitRequestToTheEventQueue) {
    // SDL counts the starts of a subsystem. If an earlier test left the event queue running,
    // freeing the services does not stop it, so the last check applies only when the queue was off
    // at the start.
    const bool queueBefore = SDL_WasInit(SDL_INIT_EVENTS) != 0;
    ASSERT_TRUE(Platform_InitServices());
    EXPECT_TRUE(Platform_ServicesRunning());
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    // Removes quit events left by other tests, so the one found below must come from
    // Window_PostQuit.
    SDL_FlushEvent(SDL_QUIT);
    Window_PostQuit();
    SDL_Event event{};
    // SDL_GETEVENT takes the event out of the queue, so it does not remain for later tests.
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
    EXPECT_EQ(event.type, static_cast<uint32_t>(SDL_QUIT));
    Platform_FreeServices();
    EXPECT_FALSE(Platform_ServicesRunning());
    if (!queueBefore) {
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    }
    // Without a window there is nothing to give the focus to.
    Window_Focus();
    EXPECT_FALSE(g_Window.focusWanted);
}

} // namespace
