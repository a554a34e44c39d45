/*
 * Connects the input layer to the main program by filling hook tables and running its start and
 * stop calls. Main_InputInit hands the run's settings to IO_Init, and Main_InputFinishRun ends
 * what it began. Main_InstallInputHooks gives the step its input, keyboard, joystick and mouse
 * stages, then points the mouse and keyboard variables at IO functions. The mouse button hooks
 * carry no device argument, so small adapters fix the device to 0.
 */
#include "app/Main_Input.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Startup.h"
#include "input/Gamepad_Main.h"
#include "input/Gesture_Main.h"
#include "input/Input_Events.h"
#include "input/Input_Main.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "input/VirtualButton_Table.h"
#include "load/Game_Load.h"
#include "platform/Game_OptionsIni.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {} // namespace

void Main_ClearOptionsIni() {
    Options_IniFile().Clear();
}

void Main_ReadVirtualButtons() {
    // The table must exist before the ini's buttons are read into it.
    VirtualButton_CreateTable();
    VirtualButton_ReadIni(Options_IniFile());
}

void Main_InputInit() {
    const MainSettings& settings = Main_Settings();
    MainProgramState& program = Main_ProgramState();
    IO_SetPointerTables(program.pointerEvents, program.pointerEventsFrame);
    // Bit 2 of the header's feature mask lets the game read controllers.
    Gamepad_Start(settings.noDirectInput, (Game_Data().header.function_mask & 4u) != 0);
    IO_SetJoystickStageEnabled(!settings.noDirectInput);
    IO_ResetEventStages();
    Gesture_Reset();
    IOSettings io;
    io.record = settings.record;
    io.playback = settings.playback;
    io.inputFile = settings.inputFile;
    io.noDirectInput = settings.noDirectInput;
    IO_Init(io);
    // Comes after IO_Init, so that window reports start only once the input state is set up;
    // Main_InputFinishRun takes the two down in the opposite order.
    IO_InstallWindowInput();
}

void Main_InputFinishRun() {
    IO_RemoveWindowInput();
    IO_Shutdown();
}

namespace {

int32_t DeviceZeroButton() {
    return IO_GetMouseButton(0);
}
int32_t DeviceZeroLastButton() {
    return IO_GetMouseLastButton(0);
}
void SetDeviceZeroButton(int32_t button) {
    IO_SetMouseButton(button, 0);
}
void SetDeviceZeroLastButton(int32_t button) {
    IO_SetMouseLastButton(button, 0);
}
// mouse_x and mouse_y: device 0 through the views.
template <bool Y>
double RoomMouse() {
    float x = 0.0f, y = 0.0f;
    // The raw position is in window coordinates. Both room axes are converted together and the
    // template flag picks one, since the hook returns a single number.
    Input_WindowToRoom(IO_GetMouseRawX(0), IO_GetMouseRawY(0), &x, &y);
    return Y ? y : x;
}

void InstallVariableHooks() {
    WorldHooks world = World_Hooks();
    // An x or y reader that is already installed stays; the button and key hooks below are
    // replaced without a check.
    if (world.globals.mouseX == nullptr) world.globals.mouseX = RoomMouse<false>;
    if (world.globals.mouseY == nullptr) world.globals.mouseY = RoomMouse<true>;
    world.globals.mouseButton = DeviceZeroButton;
    world.globals.mouseLastButton = DeviceZeroLastButton;
    world.globals.setMouseButton = SetDeviceZeroButton;
    world.globals.setMouseLastButton = SetDeviceZeroLastButton;
    world.globals.key = IO_GetKey;
    world.globals.lastKey = IO_GetLastKey;
    world.globals.setKey = IO_SetKey;
    world.globals.setLastKey = IO_SetLastKey;
    world.globals.lastChar = IO_GetLastChar;
    world.globals.setLastChar = IO_SetLastChar;
    world.globals.keyboardString = IO_GetKeyboardString;
    world.globals.setKeyboardString = IO_SetKeyboardString;
    World_SetHooks(world);
}

} // namespace

void Main_InstallInputHooks() {
    WorldHooks world = World_Hooks();
    world.step.input = IO_Update;
    world.step.keyboard = IO_PerformKeyboardEvents;
    world.step.joystick = IO_PerformJoystickEvents;
    world.step.mouse = IO_PerformMouseEvents;
    world.run.inputClear = IO_Clear;
    world.run.virtualButtonsDraw = VirtualButton_Draw;
    world.run.virtualButtonsClearAll = VirtualButton_ClearAll;
    world.run.gamepadPostDiscovered = Gamepad_PostDiscovered;
    // Must be stored before InstallVariableHooks, which copies the hooks again: storing this copy
    // afterwards would wipe out the variable hooks.
    World_SetHooks(world);

    InstallVariableHooks();
}
