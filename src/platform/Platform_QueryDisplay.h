// The display settings the platform built-ins set and query: the size of GUI space, its scale
// and offsets when it follows the window, and the application surface's flags and remembered
// size. The drawing pass reads the same records (it owns the surface itself and the GUI
// matrices); until it installs its mapping hook, a change of the GUI settings only records them.
// Main thread only.
#pragma once

#include <cstdint>

// An offset of this value is not given.
constexpr float GUI_OFFSET_UNSET = 2147483648.0f;

struct GUISettings {
    int32_t width = -1;  // below 0: the window width
    int32_t height = -1; // below 0: the window height
    float offsetX = GUI_OFFSET_UNSET, offsetY = GUI_OFFSET_UNSET;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool maximise = false;
    bool inGui = false; // the GUI events are running
};

GUISettings& GUI_Settings();
// The start values (each time a game file is walked).
void GUI_ResetSettings();
// display_set_gui_size: the size, offsets unset, scales 1, maximise off.
void GUI_SetSize(int32_t width, int32_t height);
// display_set_gui_maximise: offsets unset, scales 1, maximise on, size -1 x -1; then the given
// values, in the order scale x, scale y, offset x, offset y (`count` of them, at most 4).
void GUI_SetMaximise(const float* values, int count);
// The GUI size with the window's size where none is set.
int32_t GUI_GetWidth();
int32_t GUI_GetHeight();
// The drawing pass's recomputation of the GUI matrices, run at once when the settings change
// while the GUI events run (null: none yet).
void GUI_SetMappingHook(void (*update)());

// The application surface's flags as the built-ins set them.
struct AppSurfaceState {
    bool enabled = true;     // the views draw into the surface
    bool drawEnabled = true; // the drawing pass copies it to the window itself
    int32_t width = -1, height = -1;
    int32_t rememberedWidth = -1, rememberedHeight = -1;
};
AppSurfaceState& AppSurface_State();
void AppSurface_Reset();
// application_surface_enable: remembers the current size when the surface is enabled now.
void AppSurface_Enable(bool enable);

// Where a surface of sw x sh is shown in a window of w x h: the whole window, or with keepAspect
// the largest centred rectangle of the surface's aspect (offsets truncated). Gives left, top,
// right, bottom.
struct ShownRect {
    int32_t left, top, right, bottom;
};
ShownRect AppSurface_ShownRect(int32_t surfaceWidth, int32_t surfaceHeight, int32_t windowWidth, int32_t windowHeight,
                               bool keepAspect);
