// The application surface and GUI space.
//
// The views draw into the application surface (an off-screen surface of the game's size),
// which the drawing pass then copies to the back buffer, letterboxed when the window keeps the
// aspect ratio. The GUI events draw in GUI space, laid over the shown part of the surface (or
// the whole window when maximised); its inverse maps window pixels to GUI points.
//
// The surface's id and size are the graphics layer's record (g_ApplicationSurface); whether it
// is asked for and whether it is in use this frame are the screen state's two flags.
#pragma once

#include "gfx/Math_Matrix.h"

#include <cstdint>

struct AppSurfaceSettings {
    bool draw_enabled = true;
    int32_t remembered_width = -1, remembered_height = -1;
    bool resize_pending = false;
    int32_t requested_width = -1, requested_height = -1;
};

// The value of an unset GUI offset.
constexpr float kGuiOffsetUnset = 2147483648.0f;

struct GuiSettings {
    int32_t width = -1, height = -1; // negative: the back-buffer size
    bool maximise = false;
    float scale_x = 1, scale_y = 1;
    float offset_x = kGuiOffsetUnset, offset_y = kGuiOffsetUnset;
    GR_Matrix inverse{}; // window pixel -> GUI point
    bool in_gui = false;
};

AppSurfaceSettings& AppSurface_Settings();
GuiSettings& Gui_Settings();

// Game load: the surface takes the header's size, GUI space and the port scale their start.
void AppSurface_ResetForGame(int32_t width, int32_t height);

// application_surface_enable: turning off remembers the current size for the next enabling.
void AppSurface_Enable(bool on);
bool AppSurface_Enabled();
void AppSurface_DrawEnable(bool on);
// surface_resize on the application surface: applied by the next pass.
void AppSurface_RequestResize(int32_t width, int32_t height);
// Whether the current pass draws the views into the surface.
bool AppSurface_InUse();

// Start of the drawing pass: creates, resizes or frees the surface as the settings ask.
void PrepareApplicationSurface();

// The rectangle a sw x sh image fills inside (x, y, w, h): the whole of it, or with
// keep_aspect the largest centred part of the image's shape. A rectangle or image without area
// gives the whole rectangle (nothing to keep).
struct AppSurfaceRect {
    float x, y, width, height;
};
AppSurfaceRect AppSurface_Placement(int32_t sw, int32_t sh, float x, float y, float w, float h, bool keep_aspect);

// Copies a surface to the current target over (x, y, w, h); `raw` draws it with culling,
// depth, lighting, fog, blending, alpha and stencil tests off.
void Room_DrawAppSurface(int32_t surface, float x, float y, float w, float h, bool keep_aspect, bool raw);

// display_set_gui_size and display_set_gui_maximise (argc values: scale x, scale y, offset x,
// offset y); both re-map at once while the GUI events run.
void Gui_SetSize(int32_t width, int32_t height);
void Gui_SetMaximise(int argc, const float* values);
// The GUI size scripts read: the set size, else the back-buffer size.
int32_t Gui_GetWidth();
int32_t Gui_GetHeight();

// Viewport, projection and view of GUI space over the back buffer.
void GUI_BeginDraw();
// The GUI view matrix, its inverse and the view box for a back buffer of W x H.
void GUI_UpdateMapping();
// A window pixel as a GUI point, through the inverse of the last mapping.
void Gui_WindowToGui(float x, float y, float* gx, float* gy);
