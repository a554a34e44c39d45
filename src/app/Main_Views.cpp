#include "app/Main_Views.h"

#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "resources/AppSurface_Main.h"
#include "resources/Camera_Class.h"
#include "resources/Room_Draw.h"
#include "resources/View_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstring>

namespace {

void WindowSizeToRoom() {
    Room_SetWindowSize(Room_Current());
}

void CreateScriptInstance() {
    Camera_Manager().NewScriptInstance();
}
void FreeScriptInstance() {
    Camera_Manager().FreeScriptInstance();
}

bool InGuiPass() {
    return Gui_Settings().in_gui;
}

bool CameraViewProjection(int32_t camera, bool inverse, gfx::DeviceMatrix* out) {
    const CCamera* found = Camera_Manager().Get(camera);
    if (found == nullptr) return false;
    const GR_Matrix& matrix = inverse ? found->inverse_view_projection : found->view_projection;
    std::memcpy(out->m, matrix.m, sizeof out->m);
    return true;
}

// Version-2 mode: the region of a view is what its camera shows.
bool CameraViewRegion(int32_t view, StepViewCorners* corners) {
    const CRunningRoom* room = Room_Current();
    if (room == nullptr || view < 0 || view >= ROOM_VIEW_COUNT) return false;
    const CCamera* camera = Camera_Manager().Get(room->views[view].camera);
    if (camera == nullptr) return false;
    camera->Corners(corners->x, corners->y);
    return true;
}

} // namespace

void Main_InstallViewHooks() {
    StepHooks step = Step_Hooks();
    step.drawRoom = DrawRoom;
    step.cameraViewRegion = CameraViewRegion;
    Step_SetHooks(step);

    GlobalVariableHooks globals = Variable_Global_Hooks();
    globals.viewGet = View_GetVariable;
    globals.viewSet = View_SetVariable;
    Variable_Global_SetHooks(globals);

    RunServices run = Run_Services();
    run.windowSizeToRoom = WindowSizeToRoom;
    run.cameraCreateScriptInstance = CreateScriptInstance;
    run.cameraFreeScriptInstance = FreeScriptInstance;
    Run_SetServices(run);

    g_SurfaceHooks.setCameraArea = View_SetCameraArea;
    g_SurfaceHooks.inGuiPass = InGuiPass;
    g_SurfaceHooks.guiBeginDraw = GUI_BeginDraw;
    g_ScreenHooks.cameraViewProjection = CameraViewProjection;
}
