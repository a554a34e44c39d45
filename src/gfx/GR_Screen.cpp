// Placement of the application surface in the window and the mapping between window points and
// room points through the view ports of the frame.
#include "gfx/GR_Screen.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"

#include <cmath>
#include <numbers>

// The entries change through GR_ViewPort_Set and GR_ViewPort_Clear, and the mappings look them up
// through Entry, which hides unused slots. The port scale feeds PortPoint.
SScreenState g_Screen;

namespace {

// Only entries below this take part in the searches over the views; the others are reached by
// giving their index to a mapping.
constexpr int32_t kRoomViews = 8;

// A mapped coordinate as an integer: the nearest (halves to the even one) or the truncated
// value. False for a value that is no number or lies outside 32 bits (a view of zero or infinite
// size, a degenerate camera): no point of a window or a room is there, and converting such a
// value would be undefined.
bool RoundTo(double value, int32_t* out) {
    const double rounded = std::nearbyint(value);
    // Written as a negated range test because every comparison with a NaN is false, so a NaN is
    // refused here too.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
    *out = int32_t(rounded);
    return true;
}
bool TruncateTo(double value, int32_t* out) {
    const double truncated = std::trunc(value);
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return false;
    *out = int32_t(truncated);
    return true;
}
// Both coordinates, or neither: the outputs change only when both convert.
bool RoundPoint(double x, double y, int32_t* outX, int32_t* outY) {
    int32_t rx = 0, ry = 0;
    // Both conversions go to locals first; writing straight to the outputs would leave a new x
    // beside an old y when y fails.
    if (!RoundTo(x, &rx) || !RoundTo(y, &ry)) return false;
    *outX = rx;
    *outY = ry;
    return true;
}
bool TruncatePoint(double x, double y, int32_t* outX, int32_t* outY) {
    int32_t tx = 0, ty = 0;
    if (!TruncateTo(x, &tx) || !TruncateTo(y, &ty)) return false;
    *outX = tx;
    *outY = ty;
    return true;
}

const SViewPortEntry* Entry(int32_t index) {
    if (index < 0 || index >= kViewPortEntries || !g_Screen.entries[index].used) return nullptr;
    return &g_Screen.entries[index];
}

// The window size the last display reset applied.
int32_t WindowWidth() {
    // The game size wins when it is positive; otherwise the back buffer's size stands in.
    return g_Display.gameWidth > 0 ? g_Display.gameWidth : g_Display.backBufferWidth;
}
int32_t WindowHeight() {
    return g_Display.gameHeight > 0 ? g_Display.gameHeight : g_Display.backBufferHeight;
}

// (x, y, 0, 1) times a row-vector matrix.
void Transform(const gfx::DeviceMatrix& m, float x, float y, float* out) {
    // Row 2 is left out because z is 0, and row 3 is added whole because w is 1. out[3] is the w a
    // perspective matrix needs divided out.
    for (int32_t c = 0; c < 4; ++c) out[c] = x * m.m[0][c] + y * m.m[1][c] + m.m[3][c];
}

// A window point in the port coordinates of an entry. The application surface's size, when it has
// none yet, is the window's.
// False when the point has no place in the port (a scale or port that is no number).
bool PortPoint(const SViewPortEntry& entry, int32_t x, int32_t y, float* px, float* py) {
    int32_t left, top, right, bottom;
    GR_GetAppSurfaceRect(&left, &top, &right, &bottom);
    const float surfaceWidth = float(g_ApplicationSurface.width > 0 ? g_ApplicationSurface.width : WindowWidth());
    const float surfaceHeight = float(g_ApplicationSurface.height > 0 ? g_ApplicationSurface.height : WindowHeight());
    // The margin is the same on both sides, so it comes off twice.
    const float spanX = float(WindowWidth() - 2 * left), spanY = float(WindowHeight() - 2 * top);
    // A scale of zero counts as 1, which keeps it out of the divisions below.
    const float sx = g_Screen.portScaleX != 0.0f ? g_Screen.portScaleX : 1.0f;
    const float sy = g_Screen.portScaleY != 0.0f ? g_Screen.portScaleY : 1.0f;
    int32_t scaledX = 0, scaledY = 0, portX = 0, portY = 0;
    // An empty span skips the division and gives port coordinate 0 instead of a failure.
    if (spanX != 0.0f && !TruncateTo(surfaceWidth / spanX / sx * float(x - left), &scaledX)) return false;
    if (spanY != 0.0f && !TruncateTo(surfaceHeight / spanY / sy * float(y - top), &scaledY)) return false;
    if (!TruncatePoint(entry.portX, entry.portY, &portX, &portY)) return false;
    *px = spanX != 0.0f ? float(scaledX) - float(portX) : 0.0f;
    *py = spanY != 0.0f ? float(scaledY) - float(portY) : 0.0f;
    return true;
}

bool Eligible(int32_t index) {
    // The index test comes first, so the hook is asked only about room views. Without the hook no
    // view is eligible.
    return index < kRoomViews && Entry(index) && Gfx_Hooks().screen.viewDrawsToScreen &&
           Gfx_Hooks().screen.viewDrawsToScreen(index);
}

bool CurrentRoom(int32_t* width, int32_t* height) {
    return Gfx_Hooks().screen.currentRoom && Gfx_Hooks().screen.currentRoom(width, height);
}

// True when the window point lies in the entry: in version-2 mode inside its port (in
// application-surface coordinates), otherwise when the room point it maps to is inside its view.
bool Contains(int32_t index, int32_t x, int32_t y, int32_t roomX, int32_t roomY) {
    // Reads the entry without checking it, so the callers test Eligible first.
    const SViewPortEntry& e = g_Screen.entries[index];
    if (g_GRTransform.version2) {
        float px, py;
        if (!PortPoint(e, x, y, &px, &py)) return false;
        // The right and lower edges are outside, so two ports side by side do not both claim their
        // shared edge: a width of 320 takes 0 up to just below 320.
        return px >= 0.0f && py >= 0.0f && px < e.portWidth && py < e.portHeight;
    }
    return float(roomX) >= e.viewX && float(roomY) >= e.viewY && float(roomX) < e.viewX + e.viewWidth &&
           float(roomY) < e.viewY + e.viewHeight;
}

} // namespace

void GR_ViewPort_Init() {
    g_Screen = SScreenState{};
}

void GR_ViewPort_Set(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                     float viewY, float viewWidth, float viewHeight, float angle, int32_t surface, int32_t camera) {
    if (index < 0 || index >= kViewPortEntries) return;
    SViewPortEntry& entry = g_Screen.entries[index];
    // Only a free slot raises the count; setting a used one again replaces its values.
    if (!entry.used) ++g_Screen.usedCount;
    entry = SViewPortEntry{true,  viewX,     viewY,      viewWidth, viewHeight, portX,
                           portY, portWidth, portHeight, angle,     surface,    camera};
}

void GR_ViewPort_Clear(int32_t index) {
    if (index < 0 || index >= kViewPortEntries) return;
    SViewPortEntry& entry = g_Screen.entries[index];
    // Clearing a free slot must not lower the count. The other fields keep their values, but Entry
    // no longer returns them.
    if (entry.used) --g_Screen.usedCount;
    entry.used = false;
}

void GR_GetAppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    const int32_t clientWidth = g_Display.clientWidth, clientHeight = g_Display.clientHeight;
    *left = *top = 0;
    *right = clientWidth;
    *bottom = clientHeight;
    const int32_t surfaceWidth = g_ApplicationSurface.width, surfaceHeight = g_ApplicationSurface.height;
    // The outputs already hold the whole client area, which stands unless the aspect is kept for
    // an enabled surface. The positive sizes are needed for the divisions below.
    if (!g_Display.keepAspect || !g_Screen.appSurfaceEnabled || surfaceWidth <= 0 || surfaceHeight <= 0) return;
    const float aspect = float(surfaceWidth) / float(surfaceHeight);
    // The client area is taller than the surface's shape, so the margins go above and below. A
    // client of 800 x 800 with a 640 x 320 surface gives h = 400, top 200 and bottom 600.
    if (float(clientHeight) > float(clientWidth) / aspect) {
        const float h = float(clientWidth) * float(surfaceHeight) / float(surfaceWidth);
        *top = int32_t((float(clientHeight) - h) / 2.0f);
        *bottom = int32_t(float(*top) + h);
    } else {
        // Otherwise the height fills the client and the margins go left and right: 1000 x 400 with
        // an aspect of 2 gives w = 800, left 100 and right 900.
        const float w = float(clientHeight) * aspect;
        *left = int32_t((float(clientWidth) - w) / 2.0f);
        *right = int32_t(float(*left) + w);
    }
}

// The outputs are left untouched when the view is unused, its port is empty or the point cannot be
// mapped, so callers must give them a starting value.
void GR_WindowToRoom(int32_t view, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY) {
    const SViewPortEntry* e = Entry(view);
    if (!e || e->portWidth == 0.0f || e->portHeight == 0.0f) return;
    float px, py;
    if (!PortPoint(*e, windowX, windowY, &px, &py)) return;
    if (g_GRTransform.version2) {
        gfx::DeviceMatrix inverse;
        if (!Gfx_Hooks().screen.cameraViewProjection ||
            !Gfx_Hooks().screen.cameraViewProjection(e->camera, true, &inverse))
            return;
        float out[4];
        // Turns the port position into the range -1 to 1 that the inverse matrix takes: px = 80 in
        // a port 320 wide gives -0.5.
        Transform(inverse, px / e->portWidth * 2.0f - 1.0f, py / e->portHeight * 2.0f - 1.0f, out);
        TruncatePoint(out[0], out[1], roomX, roomY);
        return;
    }
    // Scales from port to view size: 100 pixels into a port 640 wide that shows a view 320 wide
    // are 50 room units.
    const float dx = px * e->viewWidth / e->portWidth, dy = py * e->viewHeight / e->portHeight;
    if (std::fabs(e->angle) < 0.0001f) {
        RoundPoint(e->viewX + dx, e->viewY + dy, roomX, roomY);
        return;
    }
    // The sign is the opposite of the one in GR_RoomToWindow, so this turn undoes that one.
    const double t = -double(e->angle) * std::numbers::pi / 180.0;
    // The turn goes round the middle of the view. For a 200 x 200 view and port at the origin with
    // angle 90, window point (150, 100) has ex = 50 and ey = 0 and maps to room point (100, 150).
    const double ex = dx - e->viewWidth / 2.0f, ey = dy - e->viewHeight / 2.0f;
    RoundPoint(e->viewX + e->viewWidth / 2.0 + ex * std::cos(t) + ey * std::sin(t),
               e->viewY + e->viewHeight / 2.0 - ex * std::sin(t) + ey * std::cos(t), roomX, roomY);
}

// The outputs first take the rounded room point, and later steps replace it only when they
// succeed. An unused or empty view, a missing camera matrix or a result outside 32 bits therefore
// leaves the room coordinates.
void GR_RoomToWindow(int32_t view, float roomX, float roomY, int32_t* windowX, int32_t* windowY) {
    // A room point that is no number has no window point: one no target holds.
    if (!RoundPoint(roomX, roomY, windowX, windowY)) {
        *windowX = *windowY = INT32_MIN;
        return;
    }
    const SViewPortEntry* e = Entry(view);
    if (!e || e->viewWidth == 0.0f || e->viewHeight == 0.0f) return;
    if (g_GRTransform.version2) {
        gfx::DeviceMatrix matrix;
        if (!Gfx_Hooks().screen.cameraViewProjection ||
            !Gfx_Hooks().screen.cameraViewProjection(e->camera, false, &matrix))
            return;
        float out[4];
        Transform(matrix, roomX, roomY, out);
        // With w at zero the division below has no usable result, so the rounded room point stays.
        if (out[3] == 0.0f) return;
        // Divides by w and takes -1 to 1 onto the port: 0.5 becomes 0.75, which in a port 320 wide
        // at 10 is 250. This path truncates, while the one without a camera rounds.
        TruncatePoint((out[0] / out[3] * 0.5f + 0.5f) * e->portWidth + e->portX,
                      (out[1] / out[3] * 0.5f + 0.5f) * e->portHeight + e->portY, windowX, windowY);
        return;
    }
    const float dx = (roomX - e->viewX) * e->portWidth / e->viewWidth;
    const float dy = (roomY - e->viewY) * e->portHeight / e->viewHeight;
    if (std::fabs(e->angle) < 0.01f) {
        RoundPoint(e->portX + dx, e->portY + dy, windowX, windowY);
        return;
    }
    const double t = double(e->angle) * std::numbers::pi / 180.0;
    // Turns round the middle of the port, after the scaling, so the offsets are in port pixels.
    const double ex = dx - e->portWidth / 2.0f, ey = dy - e->portHeight / 2.0f;
    RoundPoint(e->portX + e->portWidth / 2.0 + ex * std::cos(t) + ey * std::sin(t),
               e->portY + e->portHeight / 2.0 - ex * std::sin(t) + ey * std::cos(t), windowX, windowY);
}

int32_t GR_WindowToRoomAnyView(int32_t windowX, int32_t windowY) {
    int32_t width, height;
    if (!CurrentRoom(&width, &height)) return -1;
    // Goes from the highest index down, so where views overlap the highest one wins.
    for (int32_t index = kViewPortEntries - 1; index >= 0; --index) {
        if (!Eligible(index)) continue;
        // GR_WindowToRoom may write nothing, and Contains would then read these.
        int32_t roomX = 0, roomY = 0;
        GR_WindowToRoom(index, windowX, windowY, &roomX, &roomY);
        if (Contains(index, windowX, windowY, roomX, roomY)) return index;
    }
    return -1;
}

// Tries the view that holds the point, then the lowest eligible view, and without either a mapping
// that uses no view. The outputs are set on every path.
void GR_WindowToRoomViews(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY) {
    int32_t left, top, right, bottom;
    GR_GetAppSurfaceRect(&left, &top, &right, &bottom);
    int32_t width, height;
    const bool room = CurrentRoom(&width, &height);
    int32_t last = -1;
    int32_t mappedX = 0, mappedY = 0;
    if (room) {
        for (int32_t index = kViewPortEntries - 1; index >= 0; --index) {
            if (!Eligible(index)) continue;
            // Reset for each view, so a mapping that fails cannot pass on the point of the view
            // before.
            mappedX = mappedY = 0;
            GR_WindowToRoom(index, windowX, windowY, &mappedX, &mappedY);
            last = index;
            if (Contains(index, windowX, windowY, mappedX, mappedY)) {
                *roomX = mappedX;
                *roomY = mappedY;
                return;
            }
        }
    }
    if (last >= 0) {
        // No view holds the point: the mapping through the last view tried (the lowest).
        *roomX = mappedX;
        *roomY = mappedY;
        return;
    }
    // Without a room there is nothing to scale to, so the point is only made relative to the
    // surface's corner.
    if (!room) {
        *roomX = windowX - left;
        *roomY = windowY - top;
        return;
    }
    // Without an eligible view the whole room is spread over the surface's span: x = 400 in a span
    // of 1280 with a room 640 wide gives 200. The product is taken in 64 bits because it can pass
    // the 32-bit range before the division.
    const int32_t spanX = WindowWidth() - 2 * left, spanY = WindowHeight() - 2 * top;
    *roomX = spanX != 0 ? int32_t(int64_t(windowX - left) * width / spanX) : 0;
    *roomY = spanY != 0 ? int32_t(int64_t(windowY - top) * height / spanY) : 0;
}

// --- the mouse through the views ---------------------------------------------------------------------------

namespace {
void MousePosition(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    // The position stays at the zeros set above when no hook is there.
    if (Gfx_Hooks().screen.mousePosition) Gfx_Hooks().screen.mousePosition(device, x, y);
}
} // namespace

int32_t Window_MouseGetX() {
    int32_t x, y;
    MousePosition(0, &x, &y);
    return x;
}

int32_t Window_MouseGetY() {
    int32_t x, y;
    MousePosition(0, &x, &y);
    return y;
}

int32_t Window_ViewMouseGetX(int32_t view) {
    int32_t x, y, roomX = 0, roomY = 0;
    MousePosition(0, &x, &y);
    // A view that cannot be mapped leaves the zeros, so the result is then 0.
    GR_WindowToRoom(view, x, y, &roomX, &roomY);
    return roomX;
}

int32_t Window_ViewMouseGetY(int32_t view) {
    int32_t x, y, roomX = 0, roomY = 0;
    MousePosition(0, &x, &y);
    GR_WindowToRoom(view, x, y, &roomX, &roomY);
    return roomY;
}

void Window_DeviceMouseRoomPos(int32_t* x, int32_t* y, int32_t device) {
    *x = *y = 0;
    // An unknown device reports (0, 0) and the hook is not asked.
    if (device < 0 || device > 9) return;
    int32_t windowX, windowY, width, height;
    MousePosition(device, &windowX, &windowY);
    // Without a room the raw window position is returned, with no surface margin taken off.
    if (CurrentRoom(&width, &height)) {
        GR_WindowToRoomViews(windowX, windowY, x, y);
    } else {
        *x = windowX;
        *y = windowY;
    }
}

int32_t Window_ViewsMouseGetX(int32_t device) {
    int32_t x, y;
    // Maps the whole point and keeps one half, so reading x and y separately asks for the mouse
    // position twice.
    Window_DeviceMouseRoomPos(&x, &y, device);
    return x;
}

int32_t Window_ViewsMouseGetY(int32_t device) {
    int32_t x, y;
    Window_DeviceMouseRoomPos(&x, &y, device);
    return y;
}

void GR_Device_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_SetViewport(x, y, width, height);
}

bool GR_ActiveCameraIs3D() {
    const auto is3D = Gfx_Hooks().screen.activeCameraIs3D;
    // The order matters: the hook is called only in version-2 mode and only when it is set.
    return g_GRTransform.version2 && is3D != nullptr && is3D();
}
