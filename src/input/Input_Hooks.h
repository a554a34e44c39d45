// What a higher folder gives input at run time: what the input code asks of the layers that own
// views, GUI space, the screen and the debug overlay. app/ fills every entry at start-up, from
// Main_InstallProcessWiring: the view, GUI-matrix and back-buffer entries in Main_InstallViewHooks
// (Main_Views.cpp), the overlay in Main_Debug.cpp, the pause event, GUI size and DPI in
// Main_PlatformFamily.cpp. A null entry gives the neutral answer noted beside it, which is what a
// game without views, GUI scaling or overlay sees (window pixels are room and GUI pixels).
#pragma once

#include <cstdint>

struct InputHooks {
    // A window point mapped into the room through the views (the mouse_x and mouse_y mapping);
    // null: the same point.
    void (*windowToRoom)(int32_t x, int32_t y, float* roomX, float* roomY);
    // The same through one view (-1: through the views); null: the same point.
    void (*windowToRoomView)(int32_t view, int32_t x, int32_t y, float* roomX, float* roomY);
    // The topmost view whose port holds the window point, -1 when none; null: -1.
    int32_t (*viewUnder)(int32_t x, int32_t y);
    // The GUI inverse matrix, 16 floats row by row (row vectors); null: identity.
    void (*guiInverseMatrix)(float out[16]);
    // The GUI size set by the display built-ins (-1 where not set); null: both -1.
    void (*guiSize)(int32_t* width, int32_t* height);
    // The back-buffer size; null: the display state's back-buffer size.
    void (*backBufferSize)(int32_t* width, int32_t* height);
    // The letterbox offsets of the application surface in the window; null: 0, 0.
    void (*appSurfaceOffsets)(int32_t* x, int32_t* y);
    // The overlay drawing around the virtual buttons (window-pixel projection, states saved
    // and restored); null: the input code sets and restores a window-pixel projection itself.
    void (*overlayBegin)();
    void (*overlayEnd)();
    // The screen's dots per inch; null or 0: 96.
    float (*dpiX)();
    float (*dpiY)();
    // Whether the main window is visible; null: true.
    bool (*windowVisible)();
    // Focus lost: the platform's pause event for the next step; null: nothing.
    void (*pauseEvent)();
};

namespace input_hooks_detail {
// The one table, read through Input_Hooks() (inline: some entries are read on hot paths).
inline constinit InputHooks g_table{};
} // namespace input_hooks_detail

inline const InputHooks& Input_Hooks() {
    return input_hooks_detail::g_table;
}
void Input_SetHooks(const InputHooks& hooks);
