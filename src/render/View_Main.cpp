/*
 * Turns the room's view records into what scripts and the graphics layer use. Scripts read and
 * write single view fields through two accessors that pick the field by enum. Room_UpdateViews
 * first moves the visible views after their targets and only then hands ports and positions to the
 * graphics layer, so the port table gets this update's positions and not the last one's. The
 * window-size functions read the same port fields but end in a new screen size. State lives in the
 * room's views, apart from the index of the view being drawn, which is kept here.
 */
#include "render/View_Main.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Helpers.h"
#include "render/Camera_Class.h"
#include "render/View_Follow.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Variable_Instance_Convert.h"

#include <algorithm>

namespace {

int32_t s_currentView = 0;

// Needs a room; the result is never null, since an index out of range falls back to view 0.
RoomView* ViewAt(CRunningRoom* room, int32_t index) {
    if (index < 0 || index >= ROOM_VIEW_COUNT) index = 0;
    return &room->views[index];
}

// The view flags test this rounded number and not the raw one, so a script that writes 0.3 to a
// flag turns it off.
int32_t Rounded(const RValue& value) {
    return BuiltIn_Round(BuiltIn_Number(value));
}

// The integer fields of a view, by variable.
int32_t* IntegerField(RoomView* view, ViewVariable which) {
    switch (which) {
    case ViewVariable::XPort:
        return &view->port_x;
    case ViewVariable::YPort:
        return &view->port_y;
    case ViewVariable::WPort:
        return &view->port_width;
    case ViewVariable::HPort:
        return &view->port_height;
    case ViewVariable::HBorder:
        return &view->border_x;
    case ViewVariable::VBorder:
        return &view->border_y;
    case ViewVariable::HSpeed:
        return &view->speed_x;
    case ViewVariable::VSpeed:
        return &view->speed_y;
    case ViewVariable::Object:
        return &view->follow;
    case ViewVariable::SurfaceId:
        return &view->surface;
    case ViewVariable::Camera:
        return &view->camera;
    default:
        return nullptr;
    }
}

// Integer and float fields have separate lookups because the accessors convert them differently.
// Each lookup answers null for a variable of the other kind, which lets the accessors try one
// after the other.
float* FloatField(RoomView* view, ViewVariable which) {
    switch (which) {
    case ViewVariable::XView:
        return &view->x;
    case ViewVariable::YView:
        return &view->y;
    case ViewVariable::WView:
        return &view->width;
    case ViewVariable::HView:
        return &view->height;
    case ViewVariable::Angle:
        return &view->angle;
    default:
        return nullptr;
    }
}

// Copies the view into the shared follow structure and takes back only x and y, as following does
// not change the size. A view without a live target stays where it is.
void FollowVersion1(CRunningRoom* room, RoomView* view) {
    CInstance* instance = View_FindFollowed(view->follow);
    if (instance == nullptr) return;
    FollowArea area{view->x,
                    view->y,
                    view->width,
                    view->height,
                    static_cast<float>(view->border_x),
                    static_cast<float>(view->border_y),
                    static_cast<float>(view->speed_x),
                    static_cast<float>(view->speed_y)};
    View_Follow(&area, instance, room->width, room->height);
    view->x = area.x;
    view->y = area.y;
}

} // namespace

int32_t View_Current() {
    return s_currentView;
}
void View_SetCurrent(int32_t index) {
    s_currentView = index;
}

bool View_GetVariable(ViewVariable which, int32_t index, RValue& out) {
    CRunningRoom* room = Room_Current();
    double value = 0;
    // Answered before the room is looked at, so the current view index can be read even when no
    // room runs.
    if (which == ViewVariable::Current) {
        value = s_currentView;
    } else if (room != nullptr) {
        // The enabled flag belongs to the room, so for that variable the index makes no
        // difference.
        RoomView* view = ViewAt(room, index);
        if (which == ViewVariable::Enabled)
            value = room->views_enabled ? 1 : 0;
        else if (which == ViewVariable::Visible)
            value = view->visible ? 1 : 0;
        else if (float* f = FloatField(view, which))
            value = *f;
        else if (int32_t* n = IntegerField(view, which))
            value = *n;
    }
    RValue_SetReal(out, value);
    return true;
}

// Reports success even when it drops the write: without a room, for the current view index, which
// is read-only here, or for a variable that neither lookup knows.
bool View_SetVariable(ViewVariable which, int32_t index, const RValue& value) {
    CRunningRoom* room = Room_Current();
    if (room == nullptr || which == ViewVariable::Current) return true;
    RoomView* view = ViewAt(room, index);
    if (which == ViewVariable::Enabled)
        room->views_enabled = Rounded(value) > 0;
    else if (which == ViewVariable::Visible)
        view->visible = Rounded(value) > 0;
    else if (float* f = FloatField(view, which))
        *f = static_cast<float>(BuiltIn_Number(value));
    else if (int32_t* n = IntegerField(view, which))
        *n = Rounded(value);
    return true;
}

void Room_UpdateViews(CRunningRoom* room) {
    if (room == nullptr) return;
    if (!room->views_enabled) {
        // With views off no port may stay in the table. The port scale is written only at the end
        // of this function, so it keeps its last values on this path.
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) GR_ViewPort_Clear(i);
        return;
    }
    const bool version2 = Instance_Version2Mode();
    for (RoomView& view : room->views) {
        if (!view.visible) continue;
        // The two modes exclude each other: a version-1 view moves itself by its border and speed
        // fields, while a version-2 view leaves its own x and y alone and lets its camera move.
        if (!version2) {
            FollowVersion1(room, &view);
        } else if (view.camera != -1) {
            if (CCamera* camera = Camera_Manager().Get(view.camera)) camera->Update();
        }
    }
    // The bounds start inverted, so the first visible view replaces all four of them.
    int32_t left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        // Cleared before the visibility test, so a view hidden since the last update leaves no old
        // port behind.
        GR_ViewPort_Clear(i);
        const RoomView& view = room->views[i];
        if (!view.visible) continue;
        left = std::min(left, view.port_x);
        top = std::min(top, view.port_y);
        right = std::max(right, view.port_x + view.port_width);
        bottom = std::max(bottom, view.port_y + view.port_height);
        GR_ViewPort_Set(i, static_cast<float>(view.port_x), static_cast<float>(view.port_y),
                        static_cast<float>(view.port_width), static_cast<float>(view.port_height), view.x, view.y,
                        view.width, view.height, view.angle, view.surface, view.camera);
    }
    // A span of zero (ports without size) would divide by zero: the scale then stays 1.
    const int32_t spanX = right - left, spanY = bottom - top;
    // Two visible ports 640 wide at x 0 and 640 span 1280, so an application surface 2560 wide
    // gives a scale of 2.
    g_Screen.portScaleX =
        spanX != 0 ? static_cast<float>(g_ApplicationSurface.width) / static_cast<float>(spanX) : 1.0f;
    g_Screen.portScaleY =
        spanY != 0 ? static_cast<float>(g_ApplicationSurface.height) / static_cast<float>(spanY) : 1.0f;
}

void Room_WindowSizeFor(const CRunningRoom* room, int32_t* width, int32_t* height) {
    int32_t w = 8, h = 8;
    if (room->views_enabled) {
        for (const RoomView& view : room->views) {
            if (!view.visible) continue;
            // Measured from the origin and not from the leftmost port: a single port at x 100 with
            // width 200 asks for 300.
            w = std::max(w, view.port_x + view.port_width);
            h = std::max(h, view.port_y + view.port_height);
        }
    } else {
        w = room->width;
        h = room->height;
    }
    const int32_t displayWidth = Display_GetWidth(), displayHeight = Display_GetHeight();
    // A display size of 0 or less sets no limit, as clamping to it would leave no window at all.
    if (displayWidth > 0) w = std::min(w, displayWidth);
    if (displayHeight > 0) h = std::min(h, displayHeight);
    *width = w;
    *height = h;
}

void Room_SetWindowSize(CRunningRoom* room) {
    if (room == nullptr) return;
    int32_t w = 0, h = 0;
    Room_WindowSizeFor(room, &w, &h);
    if (w == Window_GetRequestedWidth() && h == Window_GetRequestedHeight()) return;
    // Only the screen size follows the room: the window keeps the size the game or the player
    // gave it (a room of the game's start size would otherwise undo a size from its settings).
    GR_SetScreenSize(w, h);
}

void Room_SetWindowSizeToCurrent() {
    Room_SetWindowSize(Room_Current());
}

// Writes the corners only when it returns true. The camera is looked up by id again on each call,
// so a view whose camera is gone answers false.
bool View_CameraRegion(int32_t view, StepViewCorners* corners) {
    const CRunningRoom* room = Room_Current();
    if (room == nullptr || view < 0 || view >= ROOM_VIEW_COUNT) return false;
    const CCamera* camera = Camera_Manager().Get(room->views[view].camera);
    if (camera == nullptr) return false;
    camera->Corners(corners->x, corners->y);
    return true;
}
