// Input tests drive the window procedure with SDL events pushed into SDL's own queue, on SDL's
// dummy video driver (events can be queued and pumped without a display). Each test starts
// from empty input tables with the input handlers installed behind the window procedure.
#pragma once

#include "gfx/Window_Main.h"
#include "input/Input_Hooks.h"
#include "input/Input_Main.h"
#include "input/Input_Record.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "input/VirtualButton_Table.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace input_test {

inline bool StartSdlVideo() {
    static const bool started = [] {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return started;
}

inline void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode keycode = SDLK_UNKNOWN, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode != SDLK_UNKNOWN ? keycode : SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&event);
}

inline void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

inline void PushMotion(int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

inline void PushButton(bool down, uint8_t button, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

inline void PushWheel(int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    SDL_PushEvent(&event);
}

inline void PushWindowEvent(uint8_t kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
}

// The cursor's screen position, fixed so that records do not depend on the machine.
inline void FixedCursor(int32_t* x, int32_t* y) {
    *x = 11;
    *y = 22;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartSdlVideo()) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(Window_Create(640, 480, 0, true));
        IO_SetPointerTables(nullptr, nullptr);
        std::memset(IO_PointerWindowTable(), 0, sizeof(uint32_t) * IO_POINTER_RECORDS * IO_POINTER_WORDS);
        std::memset(IO_PointerStepTable(), 0, sizeof(uint32_t) * IO_POINTER_RECORDS * IO_POINTER_WORDS);
        IO_RecordOpen(false, false, nullptr);
        IO_ResetState();
        IO_SetCursorSource(FixedCursor);
        Input_SetHooks({});
        IO_InstallWindowInput();
        // The run's first merge copies the current tables over the pending ones; tests start after it.
        IO_Update();
    }
    void TearDown() override {
        IO_RemoveWindowInput();
        IO_RecordOpen(false, false, nullptr);
        IO_SetCursorSource(nullptr);
        VirtualButton_FreeTable();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The window procedure handles everything queued, then the step's input update runs.
    static void Frame() {
        Window_PumpEvents();
        IO_Update();
    }
    static std::string Text() { return IO_GetKeyboardString(); }
};

} // namespace input_test
