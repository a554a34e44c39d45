/*
 * Serves the script calls about the keyboard, the mouse and Num Lock by reading and changing the
 * input state. The key and button checks look at that stored state, while the direct check and the
 * Num Lock query ask SDL. The clears and waits pump the window messages themselves, so that queued
 * input arrives before it is cleared or looked at. Synthesised keys pass through the same handlers
 * as the window's own key reports. A table at the end ties script names to routines and is handed
 * out as a list.
 */
#include "input/Input_Builtins.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Support_Timer.h"
#include "gfx/Window_Main.h"
#include "input/Input_State.h"
#include "world/Run_Main.h"

#include <SDL.h>

namespace {

bool s_doubleClick = true;

// The key rule over one table: 0 "no key set", 1 "some key set", 2..255 the entry.
uint8_t KeyRule(const uint8_t* table, int32_t key) {
    // The scan covers the whole table from entry 0 and stops at the first 1. With nothing but
    // entry 65 set, key 0 gives 0 and keys 1 and 65 give 1.
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k) any = table[k] == 1;
        return key == 0 ? !any : any;
    }
    // Keeps negative and too large keys from indexing outside the table.
    if (key < 2 || key >= IO_KEY_COUNT) return 0;
    return table[key] != 0 ? 1 : 0;
}

// A missing argument counts as key 0, so a table check called without one asks whether no key is
// set.
int32_t KeyArgument(int argc, RValue* args) {
    return argc > 0 ? ZOGetInt32(args, 0) : 0;
}

void PumpMessages() {
    // The hook replaces the window's own pump; the two do not both run.
    if (World_Hooks().run.pumpMessages != nullptr) {
        World_Hooks().run.pumpMessages();
    } else {
        Window_PumpEvents();
    }
}

// A wait can only end while the run goes on and a window can deliver input.
bool InputCanArrive() {
    // Without this test a wait would loop for ever once the run has stopped, or when SDL video was
    // not started.
    return Run_GetRunning() == 1 && SDL_WasInit(SDL_INIT_VIDEO);
}

BUILTIN_ROUTINE(F_KeyboardCheck) {
    RValue_SetReal(result, Direct_keyboard_check(KeyArgument(argc, args)));
}

BUILTIN_ROUTINE(F_KeyboardCheckPressed) {
    RValue_SetReal(result, KeyRule(IO_Current().keys.pressed, KeyArgument(argc, args)));
}

BUILTIN_ROUTINE(F_KeyboardCheckReleased) {
    RValue_SetReal(result, KeyRule(IO_Current().keys.released, KeyArgument(argc, args)));
}

// Held on the keyboard now, whatever the tables say.
BUILTIN_ROUTINE(F_KeyboardCheckDirect) {
    const int32_t key = KeyArgument(argc, args);
    int numKeys = 0;
    const uint8_t* state = SDL_GetKeyboardState(&numKeys);
    int32_t scancodes[8];
    const int32_t count = Window_ScancodesFor(key, scancodes, 8);
    bool held = false;
    // One key may have several scancodes, and one of them down is enough. The bound is tested
    // first, so state is not read past its end.
    for (int32_t i = 0; i < count; ++i) held = held || (scancodes[i] < numKeys && state[scancodes[i]] != 0);
    RValue_SetReal(result, held ? 1 : 0);
}

BUILTIN_ROUTINE(F_KeyboardGetNumlock) {
    RValue_SetReal(result, (SDL_GetModState() & KMOD_NUM) != 0 ? 1 : 0);
}

// A synthesised key reaches the window as a real one would: the generic modifier codes are
// followed by the left-hand code.
void SynthesiseKey(int32_t key, bool down) {
    const int32_t sided = key == kVkShift     ? kVkLeftShift
                          : key == kVkControl ? kVkLeftControl
                          : key == kVkAlt     ? kVkLeftAlt
                                              : 0;
    if (down) {
        IO_Win32_KeyDown(key, 0, false);
        if (sided) IO_Win32_KeyDown(sided, 0, false);
    } else {
        IO_Win32_KeyUp(key, 0);
        // The release mirrors the press; with the generic code alone, the left-hand code would
        // stay down.
        if (sided) IO_Win32_KeyUp(sided, 0);
    }
}

constexpr int32_t kVkNumLock = 144;

BUILTIN_ROUTINE(F_KeyboardSetNumlock) {
    RValue_SetReal(result, 0);
    const bool on = argc > 0 && ZOGetBool(args, 0);
    const SDL_Keymod mod = SDL_GetModState();
    if (((mod & KMOD_NUM) != 0) == on) return;
    // SDL changes its own modifier flags here, not the lock of the real keyboard.
    // F_KeyboardGetNumlock reads those same flags.
    SDL_SetModState(static_cast<SDL_Keymod>(on ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM)));
    SynthesiseKey(kVkNumLock, true);
    SynthesiseKey(kVkNumLock, false);
}

BUILTIN_ROUTINE(F_KeyboardKeyPress) {
    RValue_SetReal(result, 0);
    SynthesiseKey(KeyArgument(argc, args), true);
}

BUILTIN_ROUTINE(F_KeyboardKeyRelease) {
    RValue_SetReal(result, 0);
    SynthesiseKey(KeyArgument(argc, args), false);
}

BUILTIN_ROUTINE(F_KeyboardSetMap) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    IO_SetKeyMap(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_KeyboardGetMap) {
    RValue_SetReal(result, IO_GetKeyMap(KeyArgument(argc, args)));
}

BUILTIN_ROUTINE(F_KeyboardUnsetMap) {
    RValue_SetReal(result, 0);
    IO_ResetKeyMap();
}

// The check is a template argument, so the three button routines share one body. Device 0 is
// asked, and a missing button counts as 0.
template <int32_t (*Check)(int32_t, int32_t)>
BUILTIN_ROUTINE(F_MouseCheck) {
    RValue_SetReal(result, Check(argc > 0 ? ZOGetInt32(args, 0) : 0, 0));
}

BUILTIN_ROUTINE(F_MouseWheelUp) {
    RValue_SetReal(result, IO_WheelUp(0) ? 1 : 0);
}

BUILTIN_ROUTINE(F_MouseWheelDown) {
    RValue_SetReal(result, IO_WheelDown(0) ? 1 : 0);
}

BUILTIN_ROUTINE(F_KeyboardClear) {
    RValue_SetReal(result, 0);
    const int32_t key = KeyArgument(argc, args);
    // Key messages still queued are taken in first; pumped after the clear, they could set the key
    // again.
    PumpMessages();
    IO_ClearKey(key);
}

BUILTIN_ROUTINE(F_MouseClear) {
    RValue_SetReal(result, 0);
    const int32_t button = argc > 0 ? ZOGetInt32(args, 0) : 0;
    PumpMessages();
    if (button == IO_MB_ANY) {
        for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) IO_ClearMouseButton(b, 0);
        return;
    }
    IO_ClearMouseButton(button, 0);
}

BUILTIN_ROUTINE(F_IoClear) {
    RValue_SetReal(result, 0);
    PumpMessages();
    IO_Clear();
}

BUILTIN_ROUTINE(F_IoHandle) {
    RValue_SetReal(result, 0);
    PumpMessages();
}

// Registered without arguments but reads one; a call without it stores nothing.
BUILTIN_ROUTINE(F_DeviceMouseDbclickEnable) {
    RValue_SetReal(result, 0);
    if (argc > 0) s_doubleClick = ZOGetBool(args, 0);
}

BUILTIN_ROUTINE(F_KeyboardWait) {
    IO_SetLastKey(0);
    PumpMessages();
    // The pending state is watched because this loop pumps messages without running IO_Update. A
    // key may be noticed about 50 ms late, the length of one sleep.
    while (IO_Pending().lastKey == 0 && InputCanArrive()) {
        Timing_Sleep(INPUT_WAIT_SLEEP_US);
        PumpMessages();
    }
}

BUILTIN_ROUTINE(F_MouseWait) {
    // The count is taken before the first pump, so a press already queued ends the wait without a
    // sleep. Comparing counts rather than button states also catches a press that is released
    // within the same pump.
    const uint32_t before = IO_MouseDownMessages();
    PumpMessages();
    while (IO_MouseDownMessages() == before && InputCanArrive()) {
        Timing_Sleep(INPUT_WAIT_SLEEP_US);
        PumpMessages();
    }
}

// Features this platform does not have: nothing happens and the result is 0.
BUILTIN_ROUTINE(F_Nothing) {
    RValue_SetReal(result, 0);
}

const BuiltinImpl kInputBuiltins[] = {
    {"keyboard_get_numlock", F_KeyboardGetNumlock},
    {"keyboard_set_numlock", F_KeyboardSetNumlock},
    {"keyboard_key_press", F_KeyboardKeyPress},
    {"keyboard_key_release", F_KeyboardKeyRelease},
    {"keyboard_set_map", F_KeyboardSetMap},
    {"keyboard_get_map", F_KeyboardGetMap},
    {"keyboard_unset_map", F_KeyboardUnsetMap},
    {"keyboard_check", F_KeyboardCheck},
    {"keyboard_check_pressed", F_KeyboardCheckPressed},
    {"keyboard_check_released", F_KeyboardCheckReleased},
    {"keyboard_check_direct", F_KeyboardCheckDirect},
    {"mouse_check_button", F_MouseCheck<IO_CheckMouseButton>},
    {"mouse_check_button_pressed", F_MouseCheck<IO_CheckMouseButtonPressed>},
    {"mouse_check_button_released", F_MouseCheck<IO_CheckMouseButtonReleased>},
    {"mouse_wheel_up", F_MouseWheelUp},
    {"mouse_wheel_down", F_MouseWheelDown},
    {"keyboard_clear", F_KeyboardClear},
    {"mouse_clear", F_MouseClear},
    {"io_clear", F_IoClear},
    {"io_handle", F_IoHandle},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable},
    {"keyboard_wait", F_KeyboardWait},
    {"mouse_wait", F_MouseWait},
    {"browser_input_capture", F_Nothing},
    {"gpio_set", F_Nothing},
    {"gpio_clear", F_Nothing},
    {"gpio_get", F_Nothing},
    {"gpio_set_mode", F_Nothing},
    {"F_GPIO_Set_Function", F_Nothing},
};

} // namespace

// keyboard_check goes through here too, so scripts and direct callers get the same answer.
uint8_t Direct_keyboard_check(int32_t key) {
    return KeyRule(IO_Current().keys.down, key);
}

bool Input_DoubleClickEnabled() {
    return s_doubleClick;
}

BuiltinImplList Input_Builtins() {
    return MakeBuiltinImplList(kInputBuiltins);
}
