/*
 * Decides at the start of each drawing pass whether the views go to an off-screen surface or the
 * back buffer, and lays GUI space over the result. The setters mostly record wishes in file-level
 * state; PrepareApplicationSurface turns the surface wishes into a creation, resize or release.
 * AppSurface_Placement does the letterboxing for both the copy to the target and the GUI mapping,
 * so the two agree. Window points are converted with the inverse left by the last
 * GUI_UpdateMapping, so a mapping has to come first.
 */
#include "render/AppSurface_Main.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cmath>
#include <cstring>

namespace {

AppSurfaceSettings s_surface;
GuiSettings s_gui;

// The render states a raw copy switches off: cull, z test, lighting, fog, blending, alpha test,
// stencil.
constexpr int32_t kRawStatesOff[] = {kGPUCullMode,    kGPUZTestEnable,     kGPULighting,     kGPUFogEnable,
                                     kGPUBlendEnable, kGPUAlphaTestEnable, kGPUStencilEnable};

// The surface's record: a surface lost with the device keeps it, without an image.
bool SurfacePresent() {
    return g_ApplicationSurface.id >= 0 && GR_Surface_Find(g_ApplicationSurface.id) != nullptr;
}

// Scripts read the id from this global, so it has to follow each change of
// g_ApplicationSurface.id.
void SetGlobalId(int32_t id) {
    Variable_GlobalState().application_surface = id;
}

// A raw byte copy: both matrix types must hold the same elements in the same order.
gfx::DeviceMatrix ToDevice(const GR_Matrix& matrix) {
    gfx::DeviceMatrix out;
    std::memcpy(out.m, matrix.m, sizeof out.m);
    return out;
}

} // namespace

AppSurfaceSettings& AppSurface_Settings() {
    return s_surface;
}
GuiSettings& Gui_Settings() {
    return s_gui;
}

void AppSurface_ResetForGame(int32_t width, int32_t height) {
    g_ApplicationSurface.width = width;
    g_ApplicationSurface.height = height;
    s_gui = GuiSettings{};
    g_Screen.portScaleX = g_Screen.portScaleY = 1.0f;
}

// The size is remembered only while the request is on. A second switch-off must not store the
// back-buffer size that PrepareApplicationSurface has by then put in the record.
void AppSurface_Enable(bool on) {
    if (g_Screen.appSurfaceRequested) {
        s_surface.remembered_width = g_ApplicationSurface.width;
        s_surface.remembered_height = g_ApplicationSurface.height;
    }
    g_Screen.appSurfaceRequested = on;
}

bool AppSurface_Enabled() {
    return g_Screen.appSurfaceRequested;
}

void AppSurface_DrawEnable(bool on) {
    s_surface.draw_enabled = on;
}

// A later request before the next pass replaces the earlier one; while the surface is off the
// request stays pending.
void AppSurface_RequestResize(int32_t width, int32_t height) {
    s_surface.resize_pending = true;
    s_surface.requested_width = width;
    s_surface.requested_height = height;
}

bool AppSurface_InUse() {
    return g_Screen.appSurfaceEnabled;
}

void PrepareApplicationSurface() {
    if (g_Screen.appSurfaceRequested) {
        // The in-use flag still tells of the previous pass, so false here means the surface is
        // being turned on now and gets back its remembered size.
        if (!g_Screen.appSurfaceEnabled) {
            g_ApplicationSurface.width = s_surface.remembered_width;
            g_ApplicationSurface.height = s_surface.remembered_height;
        }
        if (!GR_Surface_Exists(g_ApplicationSurface.id)) {
            // A surface needs a size: before any was known the back buffer's is taken.
            if (g_ApplicationSurface.width <= 0 || g_ApplicationSurface.height <= 0) {
                g_ApplicationSurface.width = g_Display.backBufferWidth;
                g_ApplicationSurface.height = g_Display.backBufferHeight;
            }
            const int32_t width = g_ApplicationSurface.width, height = g_ApplicationSurface.height;
            // One lost with the device (a display reset) is made again under its id.
            const int32_t lost = SurfacePresent() ? g_ApplicationSurface.id : -1;
            // A new surface with a resize already asked for (the game's first frame) is made at
            // the asked size at once, not made and made again: the end is the same.
            const bool sized = lost < 0 && s_surface.resize_pending;
            if (sized) {
                GR_Batch_Flush();
                s_surface.resize_pending = false;
            }
            g_ApplicationSurface.id = sized
                                          ? GR_Surface_Create(s_surface.requested_width, s_surface.requested_height, -1)
                                          : GR_Surface_Create(width, height, lost);
            g_ApplicationSurface.width = sized ? s_surface.requested_width : width;
            g_ApplicationSurface.height = sized ? s_surface.requested_height : height;
            // The display request keeps the size from before a pending resize: with 640x480
            // recorded and 1280x720 asked for, a new surface is 1280x720 and these become 640x480.
            g_Display.requestWidth = width;
            g_Display.requestHeight = height;
            SetGlobalId(g_ApplicationSurface.id);
        }
        if (s_surface.resize_pending) {
            s_surface.resize_pending = false;
            GR_Surface_Resize(g_ApplicationSurface.id, s_surface.requested_width, s_surface.requested_height);
            g_ApplicationSurface.width = s_surface.requested_width;
            g_ApplicationSurface.height = s_surface.requested_height;
        }
    } else {
        g_ApplicationSurface.width = g_Display.backBufferWidth;
        g_ApplicationSurface.height = g_Display.backBufferHeight;
        // Asks for the record, not the image, so that a surface lost with the device is released
        // too.
        if (SurfacePresent()) {
            const int32_t width = g_ApplicationSurface.width, height = g_ApplicationSurface.height;
            GR_Surface_Free(g_ApplicationSurface.id, true);
            g_ApplicationSurface.width = width;
            g_ApplicationSurface.height = height;
        }
        g_ApplicationSurface.id = kNoApplicationSurface;
        SetGlobalId(-1);
    }
    // Has to come last: the test at the top needs the old value to notice the change from off to
    // on.
    g_Screen.appSurfaceEnabled = g_Screen.appSurfaceRequested;
}

// Example: 640x480 in 1920x1080 has aspect 1.333, and 1920 / 1.333 = 1440 exceeds 1080, so the
// width shrinks to 1440 and x moves to 240. For 1280x720 in 800x600 the height shrinks to 450 and
// y moves to 75.
AppSurfaceRect AppSurface_Placement(int32_t sw, int32_t sh, float x, float y, float w, float h, bool keep_aspect) {
    AppSurfaceRect rect{x, y, w, h};
    // A minimised window (or an empty surface) has no shape to keep: no division by zero.
    if (!keep_aspect || sw <= 0 || sh <= 0 || w <= 0.0f || h <= 0.0f) return rect;
    const float aspect = static_cast<float>(sw) / static_cast<float>(sh);
    if (h > w / aspect) {
        rect.height = static_cast<float>(sh) / static_cast<float>(sw) * w;
        rect.y = y + (h - rect.height) / 2.0f;
    } else if (w / aspect > h) {
        rect.width = h * aspect;
        rect.x = x + (w - rect.width) / 2.0f;
    }
    return rect;
}

// The first flush sends queued drawing out before the raw states change; the second sends the quad
// while they still hold. An unknown surface draws nothing and changes no state.
void Room_DrawAppSurface(int32_t surface, float x, float y, float w, float h, bool keep_aspect, bool raw) {
    GR_Batch_Flush();
    if (!GR_Surface_Exists(surface)) return;
    const int32_t sw = GR_Surface_GetWidth(surface), sh = GR_Surface_GetHeight(surface);
    if (raw) {
        for (int32_t state : kRawStatesOff) GR_ApplyRenderState(state, 0);
    }
    const AppSurfaceRect rect = AppSurface_Placement(sw, sh, x, y, w, h, keep_aspect);
    GR_Surface_DrawStretched(surface, rect.x, rect.y, rect.width, rect.height, 0xFFFFFF, 1.0f);
    GR_Batch_Flush();
    if (raw) GR_GPUState_ForceApply();
}

void Gui_SetSize(int32_t width, int32_t height) {
    s_gui.width = width;
    s_gui.height = height;
    s_gui.maximise = false;
    s_gui.scale_x = s_gui.scale_y = 1.0f;
    s_gui.offset_x = s_gui.offset_y = kGuiOffsetUnset;
    if (s_gui.in_gui) GUI_UpdateMapping();
}

// Defaults go in first, so left-out values have a meaning: with argc 2 only the scales are set and
// both offsets stay unset. Values past the fourth are ignored.
void Gui_SetMaximise(int argc, const float* values) {
    s_gui.maximise = true;
    s_gui.width = s_gui.height = -1;
    s_gui.scale_x = s_gui.scale_y = 1.0f;
    s_gui.offset_x = s_gui.offset_y = kGuiOffsetUnset;
    float* fields[] = {&s_gui.scale_x, &s_gui.scale_y, &s_gui.offset_x, &s_gui.offset_y};
    for (int i = 0; i < argc && i < 4; ++i) *fields[i] = values[i];
    if (s_gui.in_gui) GUI_UpdateMapping();
}

// Zero counts as a set size and is returned as it is.
int32_t Gui_GetWidth() {
    return s_gui.width >= 0 ? s_gui.width : g_Display.backBufferWidth;
}
int32_t Gui_GetHeight() {
    return s_gui.height >= 0 ? s_gui.height : g_Display.backBufferHeight;
}

void GUI_BeginDraw() {
    const int32_t w = g_Display.backBufferWidth, h = g_Display.backBufferHeight;
    GR_SetViewport(0, 0, w, h);
    GR_Matrix ortho;
    GR_Matrix_Ortho(&ortho, static_cast<float>(w), static_cast<float>(-h), 1.0f, 32000.0f);
    GR_Matrix_Set(kMatrixProjection, ToDevice(ortho));
    GUI_UpdateMapping();
}

void GUI_UpdateMapping() {
    const float W = static_cast<float>(g_Display.backBufferWidth), H = static_cast<float>(g_Display.backBufferHeight);
    AppSurfaceRect shown{0, 0, W, H};
    if (g_Display.keepAspect && g_Screen.appSurfaceEnabled) {
        shown = AppSurface_Placement(g_ApplicationSurface.width, g_ApplicationSurface.height, 0, 0, W, H, true);
        shown.x = std::trunc(shown.x);
        shown.y = std::trunc(shown.y);
    }
    const float aw = shown.width, ah = shown.height;
    float sx = 1, sy = 1, tx = 0, ty = 0;
    if (s_gui.maximise) {
        // The projection is centred on the origin, so half the window is subtracted to put GUI
        // zero at the left edge. The floor keeps the shift whole: a width of 1281 gives -640.
        tx = -std::floor(W / 2.0f) + (s_gui.offset_x != kGuiOffsetUnset ? s_gui.offset_x : 0.0f);
        ty = -std::floor(H / 2.0f) + (s_gui.offset_y != kGuiOffsetUnset ? s_gui.offset_y : 0.0f);
        sx = s_gui.scale_x;
        sy = s_gui.scale_y;
    } else {
        // Example: a 320-wide GUI over a shown width of 1440 in a 1920 window gives sx 4.5 and,
        // below, tx -720.
        sx = s_gui.width < 0 ? 1.0f : aw / static_cast<float>(s_gui.width);
        sy = s_gui.height < 0 ? 1.0f : ah / static_cast<float>(s_gui.height);
        tx = -std::floor(aw / 2.0f);
        ty = -std::floor(ah / 2.0f);
    }
    // A zero scale (or GUI size) would make the inverse divide by zero: one unit per pixel.
    if (!(sx != 0.0f && std::isfinite(sx))) sx = 1.0f;
    if (!(sy != 0.0f && std::isfinite(sy))) sy = 1.0f;
    GR_Matrix view;
    GR_Matrix_Identity(&view);
    view.m[0][0] = sx;
    view.m[1][1] = sy;
    view.m[3][0] = tx;
    view.m[3][1] = ty;
    // Moves points at z 0 to depth 1, the near distance given in GUI_BeginDraw.
    view.m[3][2] = 1.0f;
    GR_Matrix_Set(kMatrixView, ToDevice(view));
    GR_Matrix_Identity(&s_gui.inverse);
    s_gui.inverse.m[0][0] = 1.0f / sx;
    s_gui.inverse.m[1][1] = 1.0f / sy;
    // Window pixels count from the corner, the view from the centre, so W / 2 is taken off as
    // well. With W 1920, tx -720 and sx 4.5, pixel 240 gives (240 - 240) / 4.5 = 0 and pixel 1680
    // gives 320.
    s_gui.inverse.m[3][0] = -(W / 2.0f + tx) / sx;
    s_gui.inverse.m[3][1] = -(H / 2.0f + ty) / sy;
    s_gui.inverse.m[3][2] = -1.0f;
    int32_t* box = g_GRTransform.viewBox;
    // Rounded outwards so that partly visible units at the edges stay inside the box.
    box[0] = static_cast<int32_t>(std::floor((-W / 2.0f - tx) / sx));
    box[1] = static_cast<int32_t>(std::floor((-H / 2.0f - ty) / sy));
    box[2] = static_cast<int32_t>(std::ceil((W / 2.0f - tx) / sx));
    box[3] = static_cast<int32_t>(std::ceil((H / 2.0f - ty) / sy));
    GR_MarkViewChanged();
}

void Gui_WindowToGui(float x, float y, float* gx, float* gy) {
    const GR_Vec3 point = GR_Matrix_TransformPoint(s_gui.inverse, {x, y, 0.0f});
    *gx = point.x;
    *gy = point.y;
}
