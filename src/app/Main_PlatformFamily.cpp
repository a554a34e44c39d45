/*
 * Joins the platform layer and the extensions to the world, input, core, load and builtins hook
 * tables. Two existing hooks are wrapped rather than replaced: the step's input stage gains the
 * platform tick, and the game-data shutdown step first frees the extensions. The wrapped functions
 * are kept in file-level pointers, so each installer must run after the hook it wraps is in place.
 * A later plain assignment to either hook would drop the wrapper.
 */
#include "app/Main_PlatformFamily.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Paths.h"
#include "app/Main_Startup.h"
#include "app/Main_World.h"
#include "builtins/Builtin_Platform.h"
#include "builtins/Builtins_Hooks.h"
#include "builtins/Extension_Package.h"
#include "core/Console_Output.h"
#include "core/Constant_Table.h"
#include "core/Core_Hooks.h"
#include "core/Function_Table.h"
#include "core/vm/VM_Call.h"
#include "input/Input_Hooks.h"
#include "input/Input_Services.h"
#include "load/Game_Load.h"
#include "load/Game_Prepare.h"
#include "load/Load_Hooks.h"
#include "platform/Achievement_Cache.h"
#include "platform/Dialog_Input.h"
#include "platform/External_Library.h"
#include "platform/Platform_Family.h"
#include "platform/Platform_Query.h"
#include "render/AppSurface_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {

MainHook s_inputStage = nullptr;
MainHook s_freeGameData = nullptr;

// The input update, then the platform family's per-step service.
void InputThenPlatform() {
    if (s_inputStage != nullptr) s_inputStage();
    PlatformFamily_Tick();
}

void FreeGameData() {
    // Extensions are freed before the wrapped step runs, while the game data is still there.
    Extension_FreeAll();
    if (s_freeGameData != nullptr) s_freeGameData();
}

// Libraries are found in the game file's folder; "-ext" turns every call off.
bool PrepareExtensions() {
    const MainSettings& settings = Main_Settings();
    // Set before preparing, so that the switch already holds when Extension_Prepare runs.
    External_SetCallsDisabled(settings.extensionLogging);
    return Extension_Prepare(Main_GetGameDirectory(settings.gameFile));
}

void CallExtension(int32_t index, RValue& result, int argc, RValue* args) {
    // A call that fails still leaves a defined result, the number 0.
    if (!Extension_CallFunction(index, argc, args, result)) RValue_SetReal(result, 0);
}

// The platform's constants follow the mode the constant table is being made for.
void DefineConstants() {
    Platform_DefineOSConstants(Main_ConstantsVersion2());
}

void GuiSize(int32_t* width, int32_t* height) {
    *width = Gui_GetWidth();
    *height = Gui_GetHeight();
}

float DpiX() {
    return static_cast<float>(Display_GetDpiX());
}
float DpiY() {
    return static_cast<float>(Display_GetDpiY());
}

const char* LaunchArguments() {
    // The pointer refers to the settings' own string and is valid only while that string is
    // unchanged.
    return Main_Settings().launchArguments.c_str();
}

} // namespace

bool Main_ShowMessage(const char* caption, const char* text) {
    // Only a null caption is replaced by the game's display name; an empty one is passed on as it
    // is.
    return Platform_ShowMessage(caption != nullptr ? caption : Variable_GlobalState().display_name.c_str(), text);
}

void Main_InstallPlatformServices(RunnerServices& services) {
    MainHook& freeData = services.shutdown[static_cast<int>(MainShutdownStep::GameData)];
    // A second installation must not save FreeGameData as its own predecessor, or it would call
    // itself without end.
    if (freeData != FreeGameData) {
        s_freeGameData = freeData;
        freeData = FreeGameData;
    }
    services.shutdown[static_cast<int>(MainShutdownStep::PlatformBuiltIns)] = PlatformFamily_Shutdown;
}

void Main_InstallPlatformHooks() {
    WorldHooks world = World_Hooks();
    // The same guard as for the shutdown step: once wrapped, a repeat call leaves s_inputStage
    // alone. If Main_InstallInputHooks has since stored IO_Update again, a new call wraps it anew.
    if (world.step.input != InputThenPlatform) {
        s_inputStage = world.step.input;
        world.step.input = InputThenPlatform;
    }
    world.step.crossThreadCalls = ScriptCallbackQueue_Run;
    world.run.extensionsInitialise = Extension_Initialise;
    world.run.extensionsFinalise = Extension_Finalise;

    InputHooks input = Input_Hooks();
    input.pauseEvent = Platform_FlagPauseEvent;
    input.guiSize = GuiSize;
    input.dpiX = DpiX;
    input.dpiY = DpiY;
    Input_SetHooks(input);

    world.globals.registerPlatform = Platform_DefineOSVariables;
    World_SetHooks(world);
    CoreHooks core = Core_Hooks();
    core.constants.platform = DefineConstants;
    // The runner's own message boxes (a failed prepare step, a constant name that is not valid, a
    // stack overflow) are the platform's dialogs; without a display their text is logged.
    core.console.messageBox = Main_ShowMessage;
    core.functions.extensionFinder = Extension_FindFunction;
    core.functions.extensionCaller = CallExtension;
    Core_SetHooks(core);

    LoadHooks load = Load_Hooks();
    load.extensionPrepare = PrepareExtensions;
    Load_SetHooks(load);

    // Value-initialised, so a service not assigned below is empty rather than indeterminate; the
    // finished set replaces the earlier one whole.
    PlatformProgramServices program{};
    program.requestGameSwitch = Main_RequestGameSwitch;
    program.isRestarted = Main_IsRestarted;
    program.setReleaseMode = Main_SetReleaseMode;
    program.launchArguments = LaunchArguments;
    BuiltinsHooks builtins = Builtins_Hooks();
    builtins.program = program;
    Builtins_SetHooks(builtins);
}
