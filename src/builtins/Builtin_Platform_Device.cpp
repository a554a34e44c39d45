// The platform family's device and query built-ins: virtual keys, the per-device mouse, tilt
// and keypad, the display density and GUI size, the OS queries, focus and the pause notice.
#include "builtins/Builtin_Platform.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Support_Timer.h"
#include "gamefile/Game_Data.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "input/VirtualButton_Table.h"
#include "platform/Platform_Query.h"
#include "platform/Platform_QueryWindow.h"
#include "render/AppSurface_Main.h"

#include <cmath>

namespace {

// Valid device numbers are 0 to 9; IsMouseDevice is the check that keeps others away from the raw
// position queries.
constexpr int32_t kMouseDevices = 10;

bool IsMouseDevice(int32_t device) {
    return device >= 0 && device < kMouseDevices;
}

void SetText(RValue& result, const std::string& text) {
    RValue_SetString(result, text.c_str());
}

// ---- virtual keys ----------------------------------------------------------------------------

BUILTIN_ROUTINE(F_VirtualKeyAdd) {
    // -1 stays as the answer when arguments are missing or no slot is available.
    RValue_SetReal(result, -1);
    if (argc < 5) return;
    const int32_t slot = VirtualButton_FindFree();
    VirtualButton* button = VirtualButton_Get(slot);
    if (button == nullptr) return;
    button->x = ZOGetInt32(args, 0);
    button->y = ZOGetInt32(args, 1);
    button->width = ZOGetInt32(args, 2);
    button->height = ZOGetInt32(args, 3);
    button->key = ZOGetInt32(args, 4);
    // The far edges are stored beside the size, so they must be worked out after x, y, width and
    // height are set: x = 10 with width 50 gives 60. Code that later changes the position or the
    // size has to update them too.
    button->right = button->x + button->width;
    button->bottom = button->y + button->height;
    button->u = button->v = 0;
    button->mouseButton = 0;
    // A plain assignment drops whatever flags the slot held before. The visible bit is handled
    // separately, by virtual_key_show and virtual_key_hide.
    button->flags = VIRTUAL_BUTTON_IN_USE;
    // Handles are the slot number plus one, so slot 0 becomes handle 1; HandleSlot takes the one
    // off again. The two must change together.
    RValue_SetReal(result, slot + 1);
}

// The slot of a script's handle, or null after the report for a handle outside 1 .. slot count.
VirtualButton* HandleSlot(int argc, RValue* args) {
    // A call without arguments gives null silently; only a handle out of range is reported.
    if (argc < 1) return nullptr;
    const int32_t handle = ZOGetInt32(args, 0);
    if (handle < 1 || handle > VirtualButton_Count()) {
        Error_ReportRuntime("Illegal virtual key handle", false);
        return nullptr;
    }
    return VirtualButton_Get(handle - 1);
}

BUILTIN_ROUTINE(F_VirtualKeyDelete) {
    // A null button means HandleSlot has already dealt with the bad handle, so nothing is left to
    // do.
    if (VirtualButton* button = HandleSlot(argc, args)) VirtualButton_Delete(button->slot);
}

template <bool Visible>
BUILTIN_ROUTINE(F_VirtualKeyVisible) {
    VirtualButton* button = HandleSlot(argc, args);
    if (button == nullptr) return;
    // Only the visible bit changes, so the in-use mark survives. The cast is there because the bit
    // operations are done in int while the flags are 16 bits wide.
    if (Visible)
        button->flags = static_cast<int16_t>(button->flags | VIRTUAL_BUTTON_VISIBLE);
    else
        button->flags = static_cast<int16_t>(button->flags & ~VIRTUAL_BUTTON_VISIBLE);
}

// ---- the per-device mouse -------------------------------------------------------------------

template <int32_t (*Check)(int32_t, int32_t)>
BUILTIN_ROUTINE(F_DeviceMouseCheck) {
    if (argc < 2) return;
    // The script gives the device first and the button second, while the input functions take the
    // button first, so the arguments are swapped here.
    RValue_SetReal(result, Check(ZOGetInt32(args, 1), ZOGetInt32(args, 0)));
}

int32_t RawPosition(int32_t device, bool vertical) {
    // An unknown device reads as position 0 and never reaches the input layer.
    if (!IsMouseDevice(device)) return 0;
    return vertical ? IO_GetMouseRawY(device) : IO_GetMouseRawX(device);
}

template <bool Vertical>
BUILTIN_ROUTINE(F_DeviceMouseRoom) {
    if (argc < 1) return;
    const int32_t device = ZOGetInt32(args, 0);
    float x = 0.0f, y = 0.0f;
    // Both coordinates are converted even though one is returned, because the conversion works on
    // a whole window point. For an unknown device that point is (0, 0), so the answer is the room
    // position of the window's corner and not necessarily 0.
    Input_WindowToRoom(RawPosition(device, false), RawPosition(device, true), &x, &y);
    // The cast cuts towards zero: 12.9 becomes 12 and -0.5 becomes 0. The GUI form below uses
    // floor instead, which would turn -0.5 into -1.
    RValue_SetReal(result, static_cast<int32_t>(Vertical ? y : x));
}

template <bool Vertical>
BUILTIN_ROUTINE(F_DeviceMouseRaw) {
    if (argc < 1) return;
    RValue_SetReal(result, RawPosition(ZOGetInt32(args, 0), Vertical));
}

// The GUI point of the device's window position: the sum is formed in double precision from the
// single-precision matrix entries, rounded to single precision, then floored.
template <bool Vertical>
BUILTIN_ROUTINE(F_DeviceMouseToGui) {
    if (argc < 1) return;
    const int32_t device = ZOGetInt32(args, 0);
    // An unknown device leaves the result unwritten here, unlike the room and raw forms, which go
    // on with position 0.
    if (!IsMouseDevice(device)) return;
    float m[16];
    Input_GuiInverseMatrix(m);
    const double x = static_cast<float>(IO_GetMouseRawX(device));
    const double y = static_cast<float>(IO_GetMouseRawY(device));
    // The point is multiplied as a row vector, so the horizontal answer uses entries 0, 4 and 12
    // and the vertical one entries 1, 5 and 13. With a scale of 0.5, no cross term and an offset
    // of -10, a raw x of 101 gives 40.5, which is floored to 40.
    const int column = Vertical ? 1 : 0;
    const float gui = static_cast<float>(x * m[column] + y * m[4 + column] + m[12 + column]);
    RValue_SetReal(result, std::floor(gui));
}

// A fixed answer for names that have nothing to query here. The arguments are not read, so any
// number of them is accepted.
template <int Value>
BUILTIN_ROUTINE(F_Number) {
    RValue_SetReal(result, Value);
}

// ---- display and GUI ----------------------------------------------------------------------

template <double (*Dpi)()>
BUILTIN_ROUTINE(F_DisplayDpi) {
    // The query function is chosen in the table, which lets the two axes share this body.
    RValue_SetReal(result, Dpi());
}

BUILTIN_ROUTINE(F_DisplaySetGuiSize) {
    if (argc < 2) return;
    Gui_SetSize(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
    // The result is written only after the size has been set; a call with fewer than two arguments
    // leaves it alone.
    RValue_SetReal(result, 0);
}

BUILTIN_ROUTINE(F_DisplaySetGuiMaximise) {
    float values[4] = {};
    // The count is held between 0 and 4, the size of the array: two arguments give 2 and six give
    // 4. It is passed along with the values so that an argument left out can be told from one
    // given as 0.
    const int count = argc < 4 ? (argc > 0 ? argc : 0) : 4;
    for (int i = 0; i < count; ++i) values[i] = ZOGetFloat(args, i);
    Gui_SetMaximise(count, values);
}

template <int32_t (*Size)()>
BUILTIN_ROUTINE(F_DisplayGuiSize) {
    RValue_SetReal(result, Size());
}

// ---- OS queries -----------------------------------------------------------------------------

BUILTIN_ROUTINE(F_GetTimer) {
    RValue_SetReal(result, static_cast<double>(Timing_Time()));
}

BUILTIN_ROUTINE(F_GetConfig) {
    const char* config = Game_Data().header.config;
    // A game without a configuration name answers with the empty text, so no null pointer is
    // handed on.
    RValue_SetString(result, config != nullptr ? config : "");
}

BUILTIN_ROUTINE(F_OsGetInfo) {
    RValue_SetReal(result, Platform_GetInfoMap());
}

BUILTIN_ROUTINE(F_OsGetLanguage) {
    SetText(result, Platform_GetLanguage());
}

BUILTIN_ROUTINE(F_OsGetRegion) {
    SetText(result, Platform_GetRegion());
}

BUILTIN_ROUTINE(F_OsIsNetworkConnected) {
    RValue_SetReal(result, Platform_IsNetworkConnected() ? 1 : 0);
}

BUILTIN_ROUTINE(F_OsIsPaused) {
    RValue_SetReal(result, Platform_IsPaused() ? 1 : 0);
}

BUILTIN_ROUTINE(F_WindowHasFocus) {
    RValue_SetReal(result, Window_HasFocus() ? 1 : 0);
}

// Reads its flag; power saving is the system's business here.
BUILTIN_ROUTINE(F_OsPowersaveEnable) {
    // The value read is dropped, and the result is not written.
    if (argc >= 1) ZOGetBool(args, 0);
}

// The Ruvo_ names are aliases bound to the same routines as the plain names, so a change to a
// routine shows under both. The F_Number entries are the fixed answers: 0 for tilt, keypad,
// permissions and orientation, -1 for Ruvo_GetDevice and 1 for code_is_compiled.
const BuiltinImpl kPlatformDeviceBuiltins[] = {
    {"Ruvo_AddVirtualKey", F_VirtualKeyAdd},
    {"Ruvo_DeleteVirtualKey", F_VirtualKeyDelete},
    {"Ruvo_ShowVirtualKey", F_VirtualKeyVisible<true>},
    {"Ruvo_HideVirtualKey", F_VirtualKeyVisible<false>},
    {"virtual_key_add", F_VirtualKeyAdd},
    {"virtual_key_delete", F_VirtualKeyDelete},
    {"virtual_key_show", F_VirtualKeyVisible<true>},
    {"virtual_key_hide", F_VirtualKeyVisible<false>},
    {"Ruvo_GetTimer", F_GetTimer},
    {"Ruvo_GetPlatform", F_Number<0>},
    {"Ruvo_GetDevice", F_Number<-1>},
    {"Ruvo_GetCPUDetails", F_Number<0>},
    {"Ruvo_GetConfig", F_GetConfig},
    {"get_timer", F_GetTimer},
    {"os_get_config", F_GetConfig},
    {"os_get_info", F_OsGetInfo},
    {"os_get_language", F_OsGetLanguage},
    {"os_get_region", F_OsGetRegion},
    {"os_request_permission", F_Number<0>},
    {"os_check_permission", F_Number<0>},
    {"code_is_compiled", F_Number<1>},
    {"display_get_dpi_x", F_DisplayDpi<Display_GetDpiX>},
    {"display_get_dpi_y", F_DisplayDpi<Display_GetDpiY>},
    {"display_set_gui_size", F_DisplaySetGuiSize},
    {"display_get_gui_width", F_DisplayGuiSize<Gui_GetWidth>},
    {"display_get_gui_height", F_DisplayGuiSize<Gui_GetHeight>},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise},
    {"Ruvo_MouseCheckButton", F_DeviceMouseCheck<IO_CheckMouseButton>},
    {"Ruvo_MouseCheckButtonPressed", F_DeviceMouseCheck<IO_CheckMouseButtonPressed>},
    {"Ruvo_MouseCheckButtonReleased", F_DeviceMouseCheck<IO_CheckMouseButtonReleased>},
    {"Ruvo_MouseX", F_DeviceMouseRoom<false>},
    {"Ruvo_MouseY", F_DeviceMouseRoom<true>},
    {"Ruvo_MouseXRaw", F_DeviceMouseRaw<false>},
    {"Ruvo_MouseYRaw", F_DeviceMouseRaw<true>},
    {"Ruvo_GetTiltX", F_Number<0>},
    {"Ruvo_GetTiltY", F_Number<0>},
    {"Ruvo_GetTiltZ", F_Number<0>},
    {"Ruvo_IsKeypadOpen", F_Number<0>},
    {"device_mouse_check_button", F_DeviceMouseCheck<IO_CheckMouseButton>},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheck<IO_CheckMouseButtonPressed>},
    {"device_mouse_check_button_released", F_DeviceMouseCheck<IO_CheckMouseButtonReleased>},
    {"device_mouse_x", F_DeviceMouseRoom<false>},
    {"device_mouse_y", F_DeviceMouseRoom<true>},
    {"device_mouse_raw_x", F_DeviceMouseRaw<false>},
    {"device_mouse_raw_y", F_DeviceMouseRaw<true>},
    {"device_mouse_x_to_gui", F_DeviceMouseToGui<false>},
    {"device_mouse_y_to_gui", F_DeviceMouseToGui<true>},
    {"device_get_tilt_x", F_Number<0>},
    {"device_get_tilt_y", F_Number<0>},
    {"device_get_tilt_z", F_Number<0>},
    {"device_is_keypad_open", F_Number<0>},
    {"Ruvo_OSPauseEvent", F_OsIsPaused},
    {"os_is_paused", F_OsIsPaused},
    {"window_has_focus", F_WindowHasFocus},
    {"os_is_network_connected", F_OsIsNetworkConnected},
    {"os_powersave_enable", F_OsPowersaveEnable},
    {"os_lock_orientation", F_Number<0>},
};

} // namespace

BuiltinImplList PlatformDevice_Builtins() {
    return MakeBuiltinImplList(kPlatformDeviceBuiltins);
}
