/*
 * Feeds the window's reports into the input state and runs the input module's start, step and end.
 * WindowInput hands each key, character and mouse report to its handler as it arrives. IO_Update
 * later merges the window's input into the step's state and adds pads and virtual buttons, or
 * takes the state from a playback file instead. Reports reach the handlers while the object is
 * installed in the graphics hooks.
 */
#include "input/Input_Main.h"

#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Main.h"
#include "input/Gamepad_Main.h"
#include "input/Input_Hooks.h"
#include "input/Input_Record.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "input/Joystick_System.h"
#include "input/VirtualButton_Table.h"
#include "world/Run_Main.h"

#include <cstring>

namespace {

// The window procedure's reports as the input handlers take them.
class WindowInput final : public IWindowInput {
public:
    void KeyDown(int32_t virtualKey, bool repeat) override { IO_Win32_KeyDown(virtualKey, 0, repeat); }
    void KeyUp(int32_t virtualKey) override { IO_Win32_KeyUp(virtualKey, 0); }
    void Character(uint32_t codePoint) override {
        // Characters beyond 16 bits arrive as their two UTF-16 halves.
        if (codePoint > 0xFFFF) {
            // U+1F600 leaves v at 0xF600, which is sent as 0xD83D and then 0xDE00.
            const uint32_t v = codePoint - 0x10000;
            IO_Win32_Char(0xD800 + (v >> 10));
            IO_Win32_Char(0xDC00 + (v & 0x3FF));
            return;
        }
        IO_Win32_Char(codePoint);
    }
    void MouseMove(int32_t x, int32_t y) override { IO_Win32_MouseMove(x, y); }
    void MouseDown(int32_t button, int32_t x, int32_t y) override { IO_Win32_MouseDown(button, x, y); }
    void MouseUp(int32_t button, int32_t x, int32_t y) override { IO_Win32_MouseUp(button, x, y); }
    void WheelUp() override {
        bool handled = false;
        IO_Win32_WheelUp(0, 0, 0, &handled);
    }
    void WheelDown() override {
        bool handled = false;
        IO_Win32_WheelDown(0, 0, 0, &handled);
    }
    void ClearInput() override { IO_Clear(); }
    void PauseEvent() override {
        if (Input_Hooks().pauseEvent != nullptr) Input_Hooks().pauseEvent();
    }
    void DevicesChanged() override { IO_DevicesChanged(); }
    // Clearing the running flag also ends a keyboard_wait or mouse_wait in progress, since both
    // test it.
    void QuitRequested() override { Run_SetRunning(0); }
};

WindowInput s_windowInput;

} // namespace

void IO_Init(const IOSettings& settings) {
    std::memset(IO_PointerStepTable(), 0, sizeof(uint32_t) * IO_POINTER_RECORDS * IO_POINTER_WORDS);
    IO_Clear();
    IO_ResetKeyMap();
    IO_ResetWindowMerge();
    IO_RecordOpen(settings.record, settings.playback, settings.inputFile.c_str());
    VirtualButton_CreateTable();
    VirtualButton_ResetHits();
}

void IO_Shutdown() {
    Joystick_CloseAll();
    Gamepad_Shutdown();
    IO_RecordClose();
    VirtualButton_FreeTable();
}

void IO_Update() {
    IO_ClearStepFlags();
    // Playback returns before the live merge, so live keys, pads and virtual buttons do not mix
    // with the recorded state.
    if (IO_RecordMode() == IORecordMode::PlayingBack) {
        IO_ReadFrameRecord();
        return;
    }
    IO_Win32_Update();
    Gamepad_Update();
    VirtualButton_Update();
    // Written last, so the record includes what the pads and virtual buttons changed.
    if (IO_RecordMode() == IORecordMode::Recording) IO_WriteFrameRecord();
}

void IO_InstallWindowInput() {
    // A copy with one entry changed goes back, so the other hooks keep their values.
    GfxHooks gfx = Gfx_Hooks();
    gfx.windowInput = &s_windowInput;
    Gfx_SetHooks(gfx);
}

void IO_RemoveWindowInput() {
    GfxHooks gfx = Gfx_Hooks();
    gfx.windowInput = nullptr;
    Gfx_SetHooks(gfx);
}

void IO_DevicesChanged() {
    Joystick_Poll();
    Gamepad_RescanControllers();
    if (!Gamepad_NoDirectInput()) Gamepad_RescanJoysticks();
}
