/*
 * Keeps one process-wide set of GUI settings and one application-surface state in file-local
 * statics, handed out by reference through accessors. The GUI setters overwrite all their fields
 * and then, only while inGui is set and a hook is installed, run the mapping hook so the change
 * takes effect at once. Otherwise the new values are just stored. GUI_GetWidth and GUI_GetHeight
 * fall back to the back-buffer size whenever no size is set. AppSurface_ShownRect is a pure
 * calculation that uses no stored state.
 */
#include "platform/Platform_QueryDisplay.h"

#include "gfx/GR_Display.h"

#include <algorithm>

namespace {

GUISettings s_gui;
AppSurfaceState s_surface;
void (*s_updateMapping)() = nullptr;

// Outside the GUI events, or before a hook is installed, a change is only recorded.
void UpdateMappingInGui() {
    if (s_gui.inGui && s_updateMapping != nullptr) s_updateMapping();
}

} // namespace

GUISettings& GUI_Settings() {
    return s_gui;
}

void GUI_ResetSettings() {
    s_gui = GUISettings{};
}

void GUI_SetSize(int32_t width, int32_t height) {
    s_gui.width = width;
    s_gui.height = height;
    // Setting a size also clears any earlier maximise offsets and scales.
    s_gui.offsetX = s_gui.offsetY = GUI_OFFSET_UNSET;
    s_gui.scaleX = s_gui.scaleY = 1.0f;
    s_gui.maximise = false;
    UpdateMappingInGui();
}

void GUI_SetMaximise(const float* values, int count) {
    s_gui.offsetX = s_gui.offsetY = GUI_OFFSET_UNSET;
    s_gui.scaleX = s_gui.scaleY = 1.0f;
    s_gui.maximise = true;
    // A size of -1 makes the getters follow the back buffer.
    s_gui.width = s_gui.height = -1;
    float* const targets[] = {&s_gui.scaleX, &s_gui.scaleY, &s_gui.offsetX, &s_gui.offsetY};
    // values must hold min(count, 4) floats. A count of 0 or less applies none, and 2 sets only
    // the two scales.
    for (int i = 0; i < std::min(count, 4); ++i) *targets[i] = values[i];
    UpdateMappingInGui();
}

int32_t GUI_GetWidth() {
    // 0 is a set size; only negative values fall back.
    return s_gui.width >= 0 ? s_gui.width : g_Display.backBufferWidth;
}

int32_t GUI_GetHeight() {
    return s_gui.height >= 0 ? s_gui.height : g_Display.backBufferHeight;
}

void GUI_SetMappingHook(void (*update)()) {
    s_updateMapping = update;
}

AppSurfaceState& AppSurface_State() {
    return s_surface;
}

void AppSurface_Reset() {
    s_surface = AppSurfaceState{};
}

void AppSurface_Enable(bool enable) {
    // The size is remembered before the flag changes and only when the surface is enabled now, so
    // disabling it a second time keeps the first remembered size.
    if (s_surface.enabled) {
        s_surface.rememberedWidth = s_surface.width;
        s_surface.rememberedHeight = s_surface.height;
    }
    s_surface.enabled = enable;
}

ShownRect AppSurface_ShownRect(int32_t surfaceWidth, int32_t surfaceHeight, int32_t windowWidth, int32_t windowHeight,
                               bool keepAspect) {
    ShownRect rect{0, 0, windowWidth, windowHeight};
    // A surface or window without area has no aspect to keep.
    if (!keepAspect || surfaceWidth <= 0 || surfaceHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return rect;
    const float aspect = static_cast<float>(surfaceWidth) / static_cast<float>(surfaceHeight);
    const float w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
    // When the window is taller than the surface's aspect, the image fills the width and is
    // centred vertically: 320x240 in 800x800 gives a drawn height of 600, top 100, bottom 700.
    // When it is wider, 320x240 in 1000x600 gives a drawn width of 800, left 100, right 900. An
    // equal aspect takes neither branch.
    if (h > w / aspect) {
        const float drawnHeight = static_cast<float>(surfaceHeight) / static_cast<float>(surfaceWidth) * w;
        rect.top = static_cast<int32_t>((h - drawnHeight) / 2.0f);
        rect.bottom = rect.top + static_cast<int32_t>(drawnHeight);
    } else if (w / aspect > h) {
        const float drawnWidth = h * aspect;
        rect.left = static_cast<int32_t>((w - drawnWidth) / 2.0f);
        rect.right = rect.left + static_cast<int32_t>(drawnWidth);
    }
    return rect;
}
