/*
 * Fills the callback tables of the world, graphics and input code with functions that answer from
 * the current room, the cameras, the GUI settings and the display state. Functions that already
 * fit a hook are stored directly, and the small adapters here reshape the rest. The adapters look
 * their state up on each call and cache nothing, so they follow room and camera changes without
 * being installed again.
 */
#include "app/Main_Views.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Main.h"
#include "input/Input_Hooks.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "render/AppSurface_Main.h"
#include "render/Camera_Class.h"
#include "render/Room_Draw.h"
#include "render/View_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstring>

namespace {

bool InGuiPass() {
    return Gui_Settings().in_gui;
}

// An unknown camera id gives false and leaves out unwritten, so the caller must test the result
// before using the matrix.
bool CameraViewProjection(int32_t camera, bool inverse, gfx::DeviceMatrix* out) {
    const CCamera* found = Camera_Manager().Get(camera);
    if (found == nullptr) return false;
    const GR_Matrix& matrix = inverse ? found->inverse_view_projection : found->view_projection;
    // The size comes from the destination, so gfx::DeviceMatrix must be no larger than GR_Matrix
    // and must hold its elements in the same order.
    std::memcpy(out->m, matrix.m, sizeof out->m);
    return true;
}

// Sprite culling and tiled drawing leave the view bounds alone under a camera that is not 2D.
bool ActiveCameraIs3D() {
    // With no active camera the answer is false, the same as for a 2D one.
    const CCamera* active = Camera_Manager().GetActive();
    return active != nullptr && !active->is_2d;
}
// ---- window points and room points ----------------------------------------------------------

bool ScreenCurrentRoom(int32_t* width, int32_t* height) {
    // Between rooms there is no current room; width and height then keep what the caller put in
    // them.
    const CRunningRoom* room = Room_Current();
    if (room == nullptr) return false;
    *width = room->width;
    *height = room->height;
    return true;
}

// A view of the current room that is visible, with the room's views on, and draws to the screen.
bool ScreenViewDrawsToScreen(int32_t view) {
    const CRunningRoom* room = Room_Current();
    // The range test must come before the lookup below, because view indexes the room's array
    // directly.
    if (room == nullptr || !room->views_enabled || view < 0 || view >= ROOM_VIEW_COUNT) return false;
    return room->views[view].visible && room->views[view].surface == -1;
}

void ScreenMousePosition(int32_t device, int32_t* x, int32_t* y) {
    *x = IO_GetMouseRawX(device);
    *y = IO_GetMouseRawY(device);
}

// mouse_x, mouse_y and the gestures: a window point through the views into the room.
void InputWindowToRoom(int32_t x, int32_t y, float* roomX, float* roomY) {
    // The mapped point starts as the window point, so a mapping that writes nothing hands the
    // window point back. The work is done in whole pixels, and the floats returned carry no
    // fraction.
    int32_t mappedX = x, mappedY = y;
    GR_WindowToRoomViews(x, y, &mappedX, &mappedY);
    *roomX = static_cast<float>(mappedX);
    *roomY = static_cast<float>(mappedY);
}

void InputWindowToRoomView(int32_t view, int32_t x, int32_t y, float* roomX, float* roomY) {
    // A negative view names no single view, so the point goes through the mapping over all the
    // views instead.
    if (view < 0) {
        InputWindowToRoom(x, y, roomX, roomY);
        return;
    }
    int32_t mappedX = x, mappedY = y;
    GR_WindowToRoom(view, x, y, &mappedX, &mappedY);
    *roomX = static_cast<float>(mappedX);
    *roomY = static_cast<float>(mappedY);
}

void InputGuiInverseMatrix(float out[16]) {
    // An array parameter is really a pointer, so sizeof out would give the pointer's size; the 16
    // floats are spelled out.
    std::memcpy(out, Gui_Settings().inverse.m, sizeof(float) * 16);
}

void InputBackBufferSize(int32_t* width, int32_t* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
}

void InputAppSurfaceOffsets(int32_t* x, int32_t* y) {
    // The call fills all four edges, but only the top left corner is the offset asked for.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GR_GetAppSurfaceRect(&left, &top, &right, &bottom);
    *x = left;
    *y = top;
}

bool InputWindowVisible() {
    return g_Window.visible;
}

} // namespace

void Main_InstallViewHooks() {
    // Starting from the current table keeps hooks set by other start-up code, such as the Steam
    // tick in world.step; a blank table would drop them.
    WorldHooks world = World_Hooks();
    world.step.drawRoom = DrawRoom;
    world.step.cameraViewRegion = View_CameraRegion;
    world.globals.viewGet = View_GetVariable;
    world.globals.viewSet = View_SetVariable;
    world.run.windowSizeToRoom = Room_SetWindowSizeToCurrent;
    world.run.cameraCreateScriptInstance = Camera_NewScriptInstance;
    world.run.cameraFreeScriptInstance = Camera_FreeScriptInstance;
    World_SetHooks(world);

    GfxHooks gfx = Gfx_Hooks();
    gfx.surface.setCameraArea = View_SetCameraArea;
    gfx.surface.inGuiPass = InGuiPass;
    gfx.surface.guiBeginDraw = GUI_BeginDraw;
    gfx.screen.cameraViewProjection = CameraViewProjection;
    gfx.screen.activeCameraIs3D = ActiveCameraIs3D;
    gfx.screen.currentRoom = ScreenCurrentRoom;
    gfx.screen.viewDrawsToScreen = ScreenViewDrawsToScreen;
    gfx.screen.mousePosition = ScreenMousePosition;
    Gfx_SetHooks(gfx);

    InputHooks input = Input_Hooks();
    input.windowToRoom = InputWindowToRoom;
    input.windowToRoomView = InputWindowToRoomView;
    input.viewUnder = GR_WindowToRoomAnyView;
    input.guiInverseMatrix = InputGuiInverseMatrix;
    input.backBufferSize = InputBackBufferSize;
    input.appSurfaceOffsets = InputAppSurfaceOffsets;
    input.windowVisible = InputWindowVisible;
    Input_SetHooks(input);
}
