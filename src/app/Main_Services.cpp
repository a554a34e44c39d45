// What the program runs at start-up, in one place: Main_RunnerServices lists every entry of
// the services table in the order the start-up reaches it, and in the program every entry is the
// real one of its subsystem (tests/app/Main_Wiring_test.cpp holds it to that). The stand-ins
// (STAND_IN), which log "stand-in <name>" on the start-up console and succeed, make the table of
// Main_StandInServices, from which tests start and replace the entries they watch.
// Main_InstallProcessWiring lists what is installed once for the whole process.
#include "app/Main_Services.h"

#include "app/Main_Actions.h"
#include "app/Main_Audio.h"
#include "app/Main_CommandLine.h"
#include "app/Main_Debug.h"
#include "app/Main_DriverWarmUp.h"
#include "app/Main_Functions.h"
#include "app/Main_Garbage.h"
#include "app/Main_Graphics.h"
#include "app/Main_Input.h"
#include "app/Main_Layers.h"
#include "app/Main_Network.h"
#include "app/Main_Particles.h"
#include "app/Main_Paths.h"
#include "app/Main_Physics.h"
#include "app/Main_Platform.h"
#include "app/Main_PlatformFamily.h"
#include "app/Main_Skeleton.h"
#include "app/Main_Startup.h"
#include "app/Main_Steam.h"
#include "app/Main_Views.h"
#include "app/Main_World.h"
#include "audio/Audio_Device.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Builtin_Dates.h"
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_HighScore.h"
#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Constant_Table.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Script_Table.h"
#include "core/Support_Crc32.h"
#include "core/Support_Timer.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Exec.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Transform.h"
#include "gfx/GR_VertexFormat.h"
#include "gfx/Window_Main.h"
#include "input/Input_State.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "load/Game_Prepare.h"
#include "load/Game_Resolve.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "physics/MotionPlanning_Grid.h"
#include "physics/Physics_Failure.h"
#include "platform/Dialog_Error.h"
#include "platform/File_Builtins.h"
#include "platform/File_TempDirectory.h"
#include "platform/HighScore_Table.h"
#include "platform/Platform_Services.h"
#include "platform/Thread_Main.h"
#include "render/Camera_Class.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "steam/Steam_Binding.h"
#include "world/Event_Lists.h"
#include "world/Frame_Diagnostics.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Layers.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kInitStepNames[MAIN_INIT_STEP_COUNT] = {
    "GR_InitBuiltInImages", "Timing_Init",           "CRC32_InitTable",       "Platform_InitServices",
    "IO_InitTempDirectory", "GR_SetCirclePrecision", "Code_Constant_Init",    "GR_ViewPort_Init",
    "Particle_Init",        "Run_InitCaptions",      "Sound_InitHook",        "Variable_BuiltIn_Init",
    "Path_Reset",           "HighScore_Init",        "Step_ClearChangeLists", "Camera_InitFunctions",
    "Main_PumpMessages",
};

const char* const kShutdownStepNames[MAIN_SHUTDOWN_STEP_COUNT] = {
    "Platform_FreeBuiltIns",
    "Socket_FreeAll",
    "Steam_Shutdown",
    "HighScore_Save",
    "Code_Constant_Free",
    "Function_Free",
    "Code_Free",
    "Variable_Free",
    "MotionPlanning_Free",
    "Room_Free",
    "Instance_FreeAll",
    "Run_FreeCarried",
    "EventLists_Free",
    "Object_Free",
    "Particle_Free",
    "Sprite_Free",
    "IO_FreeTempDirectory",
    "VertexFormat_Free",
    "FrameRateLog_Free",
    "Background_Free",
    "Texture_Free",
    "Script_Free",
    "Variable_BuiltIn_Free",
    "Font_Free",
    "Text_Free",
    "StringTables_Free",
    "BinaryFile_CloseAll",
    "TimeLine_Free",
    "GameData_Free",
    "Sound_Free",
    "Profiler_Free",
    "GR_D3D_Finish",
    "Window_Destroy",
};

// ---- stand-ins -----------------------------------------------------------------------------

int s_standInRunning = 0;

// Every stand-in function a table was given, so that Main_ServiceEntries can tell them apart.
std::set<uintptr_t>& StandInRegistry() {
    static std::set<uintptr_t> registry;
    return registry;
}
template <typename Function>
Function RegisterStandIn(Function function) {
    StandInRegistry().insert(reinterpret_cast<uintptr_t>(function));
    return function;
}

void StandInLog(const char* name) {
    g_StartupConsole->Output("stand-in %s\n", name);
}

// A stand-in for a step of a table of names (the init and shutdown steps).
template <const char* const* Names, int Index>
bool StandInCheck() {
    StandInLog(Names[Index]);
    return true;
}
template <const char* const* Names, int Index>
void StandInHook() {
    StandInLog(Names[Index]);
}

// A stand-in for a named entry; `Text` is the entry's name.
template <const char* Text>
void StandInNamedHook() {
    StandInLog(Text);
}
template <const char* Text>
bool StandInNamedCheck() {
    StandInLog(Text);
    return true;
}

#define STAND_IN_NAME(name) constexpr char kStandIn_##name[] = #name;
STAND_IN_NAME(RunnerLoadGame)
STAND_IN_NAME(Code_Load)
STAND_IN_NAME(Window_Create)
STAND_IN_NAME(Main_InitGraphics)
STAND_IN_NAME(IO_Init)
STAND_IN_NAME(Main_PumpMessages)
STAND_IN_NAME(GR_BeginFrame)
STAND_IN_NAME(Particle_CreateTextures)
STAND_IN_NAME(Debug_Init)
STAND_IN_NAME(VM_Init)
STAND_IN_NAME(CreateScoreForm)
STAND_IN_NAME(CreateLoadForm)
STAND_IN_NAME(CreateErrorForm)
STAND_IN_NAME(LoadGameData)
STAND_IN_NAME(PrepareGame_Steps)
STAND_IN_NAME(Window_Focus)
STAND_IN_NAME(Run_EndGame)
STAND_IN_NAME(Run_Finish)
STAND_IN_NAME(Main_SendQuit)
STAND_IN_NAME(Run_FinalCleanup)
STAND_IN_NAME(Error_ClearLatch)
STAND_IN_NAME(Splash_Free)
STAND_IN_NAME(Physics_InstallFailureHook)
#undef STAND_IN_NAME

// A stand-in entry: STAND_IN(hook) for a plain step, STAND_IN_CHECK(check) for one that answers.
#define STAND_IN(name) RegisterStandIn(&StandInNamedHook<kStandIn_##name>)
#define STAND_IN_CHECK(name) RegisterStandIn(&StandInNamedCheck<kStandIn_##name>)
#define STAND_IN_INIT(step) RegisterStandIn(&StandInCheck<kInitStepNames, static_cast<int>(MainInitStep::step)>)

template <int... Index>
void FillShutdownStandIns(MainHook* table, std::integer_sequence<int, Index...>) {
    ((table[Index] = RegisterStandIn(&StandInHook<kShutdownStepNames, Index>)), ...);
}

// Without a game world a started game ends after one frame.
void StandIn_Run_Start() {
    StandInLog("Run_Start");
    s_standInRunning = 1;
}
int StandIn_Run_GetRunning() {
    return s_standInRunning;
}
void StandIn_Run_Frame() {
    StandInLog("Run_Frame");
    s_standInRunning = 0;
}
void StandIn_GetBackBufferSize(int* width, int* height) {
    if (width) *width = 1024;
    if (height) *height = 768;
}
bool s_standInInterpolation = false;
bool StandIn_GetInterpolation() {
    return s_standInInterpolation;
}
void StandIn_SetInterpolation(bool on) {
    s_standInInterpolation = on;
}
void StandIn_Clear(uint32_t) {
    StandInLog("GR_Clear");
}
void StandIn_EndFrame(bool) {
    StandInLog("GR_EndFrame");
}
// Without a graphics layer there is no image to show: the splash is skipped.
bool StandIn_SplashLoad(const char*, int*, int*) {
    StandInLog("Splash_Load");
    return false;
}
void StandIn_SplashDraw(const MainSplashQuad&) {
    StandInLog("Splash_Draw");
}
void StandIn_ApplyReleaseMode(bool) {
    StandInLog("Main_ApplyReleaseMode");
}
const char* StandIn_GameName() {
    return "";
}

// ---- real entries --------------------------------------------------------------------------

bool Clock_Init() {
    Timing_Init();
    return true;
}

bool Crc32_Init() {
    CRC32_InitTable();
    return true;
}

// The main thread keeps the memory manager's context labels.
void MemoryManager_InitMainThread() {
    MemoryManager::SetThreadSlot(true);
}

// The built-in variables: the instance directories and the instance variables' registrars
// must be in place before the table is built.
// Start-up steps of subsystems that cannot fail.
template <void (*Step)()>
bool Succeeding() {
    Step();
    return true;
}

bool BuiltInVariables_Init() {
    Instance_InstallDirectories();
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
    return true;
}

// The game loader's entries over the process-wide game data.
bool Game_RunnerLoadGame() {
    const MainSettings& settings = Main_Settings();
    GameData& data = Game_Data();
    GameData_Free(data);
    GameLoadSettings load;
    load.game_file_name = settings.gameFile;
    load.headless = settings.headless;
    load.in_a_window = settings.inAWindow;
    Main_ClearOptionsIni();
    if (!RunnerLoadGame(data, load)) return false;
    Main_RememberFirstGame(data.file_name.c_str());
    Main_ReadVirtualButtons();
    return true;
}

// The first pass: a file that is not a game file, a damaged chunk or a failed built-in
// registration ends the start-up (the message names the chunk). Reading the header sets up the
// game's save area before the families register (Main_RegisterForGame).
bool Game_CodeLoad() {
    GameData& data = Game_Data();
    if (!Code_Load(data, data.image, data.size)) return false;
    // The window comes next: its driver loads while the display is opened. (Not before the pass:
    // loading holds the dynamic loader's lock, which starting the pass's threads waits for.)
    if (!Main_Settings().headless) Main_WarmUpGraphicsDriver();
    Main_SetVersion2Mode(data.header.Version2Mode());
    return true;
}

// A game file with embedded images may replace the particle shapes with its own.
bool Game_LoadGameData() {
    GameData& data = Game_Data();
    // The sound device opens while the game's resources load; the sound preparation takes it.
    if (!Main_Settings().noAudio) AudioDevice_OpenAhead();
    if (!LoadGameData(data)) return false;
    if (data.FindKept("EMBI") != nullptr) ParticleShapes_Load();
    return true;
}

const char* Game_HeaderName() {
    const GameData& data = Game_Data();
    return data.has_header && data.header.game_name != nullptr ? data.header.game_name : "";
}

// The run takes the program's settings and what it reads of the loaded game when it starts.
void Game_RunStart() {
    const MainSettings& settings = Main_Settings();
    Run_SetHeadless(settings.headless);
    Run_SetManualVSync(settings.manualVsync);
    Run_SetProfileDump(settings.profileDumpFile.c_str(), settings.profileDumpSeconds);
    Frame_SetDebugDisplay(settings.debugDisplay);
    Run_SetGameInfo(Main_RunGameInfo(Game_Data()));
    // The graphics start-up reset the transform state; drawing follows the game's mode from here.
    g_GRTransform.version2 = Run_GameInfo().version2;
    Run_Start();
}
void Game_RunFrame() {
    Run_Frame();
}

// Teardown of the tables built from the game file.
void Game_FreeRooms() {
    Room_FreeAll();
    // The rooms destroyed the cameras of their views; the rest go with the table. The script
    // instances of layers and cameras go before the objects they name.
    Camera_Manager().Free();
    Layer_FreeScriptInstance();
}
void Game_FreeEventLists() {
    ObjectLists_Free();
}
void Game_FreeObjects() {
    Object_Free();
}
void Game_FreeData() {
    GameData_Free(Game_Data());
}

// The forms the start-up creates for each pass: the high-score window's settings, the splash
// (load) settings and the error dialog's form.
void MainServices_CreateScoreForm() {
    HighScore_CreateForm();
}
void MainServices_CreateLoadForm() {
    Splash_CreateForm();
}
void MainServices_CreateErrorForm() {
    ErrorDialog_CreateForm();
}

// The main window goes, then the platform services the pass started with.
void MainServices_DestroyWindow() {
    Window_Destroy();
    Platform_FreeServices();
}

} // namespace

const char* Main_InitStepName(MainInitStep step) {
    const int index = static_cast<int>(step);
    return index >= 0 && index < MAIN_INIT_STEP_COUNT ? kInitStepNames[index] : "";
}

const char* Main_ShutdownStepName(MainShutdownStep step) {
    const int index = static_cast<int>(step);
    return index >= 0 && index < MAIN_SHUTDOWN_STEP_COUNT ? kShutdownStepNames[index] : "";
}

void StandIn_SetRunning(int running) {
    s_standInRunning = running;
}

namespace {

// Finishing the run ends input, quits the sound back end and writes the profile report.
void FinishRun() {
    Main_InputFinishRun();
    Main_AudioFinishRun();
    Main_DebugFinishRun();
}

// The window's messages, through the program's pump entry.
void PumpMessagesThroughServices() {
    const RunnerServices& services = Main_Services();
    if (services.Main_PumpMessages != nullptr) services.Main_PumpMessages();
}

// "VM Init": the interpreter starts with the trace switch of the command line or options.ini
// and pumps the window messages through the program's pump during long loops.
void Game_VMInit() {
    VM_Init();
    Main_InstallGarbagePass();
    VM_SetTrace(Main_Settings().trace);
    CoreHooks core = Core_Hooks();
    core.vm.messagePump = PumpMessagesThroughServices;
    Core_SetHooks(core);
}

// The table, entry by entry in the order the program reaches them. With `subsystems` every
// entry is the real one of its subsystem (the program's table); without, every entry that
// `pick` chooses is a stand-in (the tests' table). The entries set without `pick` (the clock,
// the CRC table, the main thread's memory labels, the sleep, the headless hooks) are real in
// both.
RunnerServices BuildServices(bool subsystems) {
    auto pick = [subsystems](auto real, auto standIn) { return subsystems ? real : standIn; };
    RunnerServices s{};
    s.recordCall = nullptr;

    // Main_InitSubsystems, in order.
    MainCheck* init = s.init;
    init[static_cast<int>(MainInitStep::BuiltInImages)] =
        pick(Graphics_InitBuiltInImages, STAND_IN_INIT(BuiltInImages));
    init[static_cast<int>(MainInitStep::Clock)] = Clock_Init;
    init[static_cast<int>(MainInitStep::Crc32Table)] = Crc32_Init;
    init[static_cast<int>(MainInitStep::PlatformServices)] =
        pick(Platform_InitServices, STAND_IN_INIT(PlatformServices));
    init[static_cast<int>(MainInitStep::TempDirectory)] =
        pick(Succeeding<TempDirectory_Init>, STAND_IN_INIT(TempDirectory));
    init[static_cast<int>(MainInitStep::CirclePrecision)] =
        pick(Graphics_InitCirclePrecision, STAND_IN_INIT(CirclePrecision));
    init[static_cast<int>(MainInitStep::Constants)] = pick(Main_InitConstantsStep, STAND_IN_INIT(Constants));
    init[static_cast<int>(MainInitStep::ViewPort)] = pick(Graphics_InitViewPort, STAND_IN_INIT(ViewPort));
    init[static_cast<int>(MainInitStep::Particles)] = pick(Succeeding<Particle_Init>, STAND_IN_INIT(Particles));
    init[static_cast<int>(MainInitStep::Captions)] = pick(Run_InitCaptions, STAND_IN_INIT(Captions));
    init[static_cast<int>(MainInitStep::SoundHook)] = pick(Succeeding<Sound_InitHook>, STAND_IN_INIT(SoundHook));
    init[static_cast<int>(MainInitStep::BuiltInVariables)] =
        pick(BuiltInVariables_Init, STAND_IN_INIT(BuiltInVariables));
    init[static_cast<int>(MainInitStep::PathTable)] = pick(Succeeding<Path_Reset>, STAND_IN_INIT(PathTable));
    init[static_cast<int>(MainInitStep::HighScores)] = pick(Succeeding<HighScore_Init>, STAND_IN_INIT(HighScores));
    init[static_cast<int>(MainInitStep::StepChangeLists)] =
        pick(Succeeding<Step_ClearChangeLists>, STAND_IN_INIT(StepChangeLists));
    init[static_cast<int>(MainInitStep::CameraFunctions)] = pick(Camera_InitFunctions, STAND_IN_INIT(CameraFunctions));
    init[static_cast<int>(MainInitStep::PumpMessages)] =
        pick(Succeeding<Window_PumpEvents>, STAND_IN_INIT(PumpMessages));

    // Main_StartUp, in order (the first chunk pass registers the built-in families).
    s.MemoryManager_InitThread = MemoryManager_InitMainThread;
    s.RunnerLoadGame = pick(Game_RunnerLoadGame, STAND_IN_CHECK(RunnerLoadGame));
    s.Code_Load = pick(Game_CodeLoad, STAND_IN_CHECK(Code_Load));
    s.Window_Create = pick(Graphics_CreateMainWindow, STAND_IN_CHECK(Window_Create));
    s.Main_InitGraphics = pick(Graphics_Init, STAND_IN_CHECK(Main_InitGraphics));
    s.IO_Init = pick(Main_InputInit, STAND_IN(IO_Init));
    s.Main_PumpMessages = pick(Window_PumpEvents, STAND_IN(Main_PumpMessages));
    s.GR_BeginFrame = pick(Graphics_BeginFrame, STAND_IN(GR_BeginFrame));
    s.Particle_CreateTextures = pick(ParticleShapes_CreateTextures, STAND_IN(Particle_CreateTextures));
    s.Debug_Init = pick(Main_DebugInit, STAND_IN(Debug_Init));
    s.VM_Init = pick(Game_VMInit, STAND_IN(VM_Init));
    s.CreateScoreForm = pick(MainServices_CreateScoreForm, STAND_IN(CreateScoreForm));
    s.CreateLoadForm = pick(MainServices_CreateLoadForm, STAND_IN(CreateLoadForm));
    s.CreateErrorForm = pick(MainServices_CreateErrorForm, STAND_IN(CreateErrorForm));

    // PrepareGame.
    s.LoadGameData = pick(Game_LoadGameData, STAND_IN_CHECK(LoadGameData));
    s.PrepareGame_Steps = pick(PrepareGame_Steps, STAND_IN_CHECK(PrepareGame_Steps));
    s.Run_Start = pick(Game_RunStart, RegisterStandIn(StandIn_Run_Start));

    // The main loop and the end of a pass.
    s.Window_Focus = pick(Window_Focus, STAND_IN(Window_Focus));
    s.Run_GetRunning = pick(Run_GetRunning, RegisterStandIn(StandIn_Run_GetRunning));
    s.Run_Frame = pick(Game_RunFrame, RegisterStandIn(StandIn_Run_Frame));
    s.Run_EndGame = pick(Graphics_EndGame, STAND_IN(Run_EndGame));
    s.Run_Finish = pick(FinishRun, STAND_IN(Run_Finish));
    s.Main_SendQuit = pick(Window_PostQuit, STAND_IN(Main_SendQuit));
    s.Run_FinalCleanup = pick(Main_FinalCleanup, STAND_IN(Run_FinalCleanup));
    s.Error_ClearLatch = pick(Error_ClearLatch, STAND_IN(Error_ClearLatch));

    // The splash.
    s.GR_GetBackBufferSize = pick(Graphics_BackBufferSize, RegisterStandIn(StandIn_GetBackBufferSize));
    s.GR_GetInterpolation = pick(GR_Texture_GetInterpolation, RegisterStandIn(StandIn_GetInterpolation));
    s.GR_SetInterpolation = pick(GR_Texture_SetInterpolationAll, RegisterStandIn(StandIn_SetInterpolation));
    s.GR_Clear = pick(Graphics_Clear, RegisterStandIn(StandIn_Clear));
    s.GR_EndFrame = pick(Graphics_EndFrame, RegisterStandIn(StandIn_EndFrame));
    s.Splash_Load = pick(Main_SplashLoad, RegisterStandIn(StandIn_SplashLoad));
    s.Splash_Draw = pick(Main_SplashDraw, RegisterStandIn(StandIn_SplashDraw));
    s.Splash_Free = pick(Main_SplashFree, STAND_IN(Splash_Free));
    s.Sleep = Timing_Sleep;

    // Settings other subsystems act on.
    s.Main_InstallHeadlessHooks = Main_InstallHeadlessHooks;
    s.Physics_InstallFailureHook = pick(Physics_InstallErrorHandler, STAND_IN(Physics_InstallFailureHook));
    s.Main_ApplyReleaseMode = pick(Main_ApplyReleaseModeToBuiltins, RegisterStandIn(StandIn_ApplyReleaseMode));
    s.Header_GetGameName = pick(Game_HeaderName, RegisterStandIn(StandIn_GameName));

    // Main_Shutdown, in order.
    FillShutdownStandIns(s.shutdown, std::make_integer_sequence<int, MAIN_SHUTDOWN_STEP_COUNT>{});
    if (subsystems) {
        MainHook* shutdown = s.shutdown;
        shutdown[static_cast<int>(MainShutdownStep::Constants)] = Code_Constant_FreeAll;
        shutdown[static_cast<int>(MainShutdownStep::FunctionTable)] = Function_Free;
        shutdown[static_cast<int>(MainShutdownStep::CodeObjects)] = Code_Shutdown;
        shutdown[static_cast<int>(MainShutdownStep::Variables)] = Variable_Shutdown;
        shutdown[static_cast<int>(MainShutdownStep::Instances)] = Main_FreeInstances;
        shutdown[static_cast<int>(MainShutdownStep::Scripts)] = Script_FreeAll;
        shutdown[static_cast<int>(MainShutdownStep::BuiltInVariables)] = Variable_BuiltIn_Free;
        shutdown[static_cast<int>(MainShutdownStep::GlobalStringTables)] = HighScore_FreeStrings;
        shutdown[static_cast<int>(MainShutdownStep::Rooms)] = Game_FreeRooms;
        shutdown[static_cast<int>(MainShutdownStep::CarriedList)] = Run_FreeCarried;
        shutdown[static_cast<int>(MainShutdownStep::EventListsAndCollisionPairs)] = Game_FreeEventLists;
        shutdown[static_cast<int>(MainShutdownStep::Objects)] = Game_FreeObjects;
        shutdown[static_cast<int>(MainShutdownStep::VertexFormats)] = VertexFormat_DeleteAll;
        shutdown[static_cast<int>(MainShutdownStep::Textures)] = Graphics_FreeTextures;
        shutdown[static_cast<int>(MainShutdownStep::Timelines)] = Main_FreeTimelinesAndPaths;
        shutdown[static_cast<int>(MainShutdownStep::MotionPlanningGrids)] = MotionGrid_FreeAll;
        shutdown[static_cast<int>(MainShutdownStep::Sprites)] = Sprite_Shutdown;
        shutdown[static_cast<int>(MainShutdownStep::GameData)] = Game_FreeData;
        shutdown[static_cast<int>(MainShutdownStep::GraphicsDevice)] = Graphics_FinishDevice;
        shutdown[static_cast<int>(MainShutdownStep::MainWindow)] = MainServices_DestroyWindow;
        shutdown[static_cast<int>(MainShutdownStep::Particles)] = Particle_FreeAll;
        shutdown[static_cast<int>(MainShutdownStep::LegacySounds)] = Sound_FreeAll;
        shutdown[static_cast<int>(MainShutdownStep::Backgrounds)] = Background_Shutdown;
        shutdown[static_cast<int>(MainShutdownStep::Fonts)] = Font_Shutdown;
        shutdown[static_cast<int>(MainShutdownStep::TextDrawing)] = Text_Shutdown;
        shutdown[static_cast<int>(MainShutdownStep::HighScoresSaved)] = HighScore_Save;
        shutdown[static_cast<int>(MainShutdownStep::TempDirectory)] = TempDirectory_Delete;
        shutdown[static_cast<int>(MainShutdownStep::BinaryFiles)] = File_CloseAll;
        shutdown[static_cast<int>(MainShutdownStep::Steam)] = Steam_Shutdown;
        // The sockets close through the network services; the profiler and the frame-rate log are
        // the debug services'.
        Main_InstallPlatformServices(s);
        Main_InstallNetworkServices(s);
        Main_InstallDebugServices(s);
    }
    return s;
}

} // namespace

RunnerServices Main_RunnerServices() {
    return BuildServices(true);
}

namespace {

template <typename Function>
MainServiceEntry ServiceEntry(std::string name, Function function) {
    const bool standIn = function != nullptr && StandInRegistry().count(reinterpret_cast<uintptr_t>(function)) != 0;
    return MainServiceEntry{std::move(name), function != nullptr, standIn};
}

} // namespace

std::vector<MainServiceEntry> Main_ServiceEntries(const RunnerServices& s) {
    // Every entry of the table: a field added to RunnerServices must be listed here too.
    constexpr size_t kNamedEntries = 38;
    static_assert(sizeof(RunnerServices) ==
                      (1 + MAIN_INIT_STEP_COUNT + MAIN_SHUTDOWN_STEP_COUNT + kNamedEntries) * sizeof(void*),
                  "Main_ServiceEntries lists every entry of RunnerServices");
    // The tables made so far registered their stand-ins; a table of stand-ins registers all.
    (void)BuildServices(false);
    std::vector<MainServiceEntry> entries;
    entries.push_back(ServiceEntry("recordCall", s.recordCall));
    for (int i = 0; i < MAIN_INIT_STEP_COUNT; ++i)
        entries.push_back(ServiceEntry(std::string("init ") + kInitStepNames[i], s.init[i]));
    for (int i = 0; i < MAIN_SHUTDOWN_STEP_COUNT; ++i)
        entries.push_back(ServiceEntry(std::string("shutdown ") + kShutdownStepNames[i], s.shutdown[i]));
#define MAIN_SERVICE_ENTRY(field) entries.push_back(ServiceEntry(#field, s.field))
    MAIN_SERVICE_ENTRY(MemoryManager_InitThread);
    MAIN_SERVICE_ENTRY(RunnerLoadGame);
    MAIN_SERVICE_ENTRY(Code_Load);
    MAIN_SERVICE_ENTRY(Window_Create);
    MAIN_SERVICE_ENTRY(Main_InitGraphics);
    MAIN_SERVICE_ENTRY(IO_Init);
    MAIN_SERVICE_ENTRY(Main_PumpMessages);
    MAIN_SERVICE_ENTRY(GR_BeginFrame);
    MAIN_SERVICE_ENTRY(Particle_CreateTextures);
    MAIN_SERVICE_ENTRY(Debug_Init);
    MAIN_SERVICE_ENTRY(VM_Init);
    MAIN_SERVICE_ENTRY(CreateScoreForm);
    MAIN_SERVICE_ENTRY(CreateLoadForm);
    MAIN_SERVICE_ENTRY(CreateErrorForm);
    MAIN_SERVICE_ENTRY(LoadGameData);
    MAIN_SERVICE_ENTRY(PrepareGame_Steps);
    MAIN_SERVICE_ENTRY(Run_Start);
    MAIN_SERVICE_ENTRY(Window_Focus);
    MAIN_SERVICE_ENTRY(Run_GetRunning);
    MAIN_SERVICE_ENTRY(Run_Frame);
    MAIN_SERVICE_ENTRY(Run_EndGame);
    MAIN_SERVICE_ENTRY(Run_Finish);
    MAIN_SERVICE_ENTRY(Main_SendQuit);
    MAIN_SERVICE_ENTRY(Run_FinalCleanup);
    MAIN_SERVICE_ENTRY(Error_ClearLatch);
    MAIN_SERVICE_ENTRY(GR_GetBackBufferSize);
    MAIN_SERVICE_ENTRY(GR_GetInterpolation);
    MAIN_SERVICE_ENTRY(GR_SetInterpolation);
    MAIN_SERVICE_ENTRY(GR_Clear);
    MAIN_SERVICE_ENTRY(GR_EndFrame);
    MAIN_SERVICE_ENTRY(Splash_Load);
    MAIN_SERVICE_ENTRY(Splash_Draw);
    MAIN_SERVICE_ENTRY(Splash_Free);
    MAIN_SERVICE_ENTRY(Sleep);
    MAIN_SERVICE_ENTRY(Main_InstallHeadlessHooks);
    MAIN_SERVICE_ENTRY(Physics_InstallFailureHook);
    MAIN_SERVICE_ENTRY(Main_ApplyReleaseMode);
    MAIN_SERVICE_ENTRY(Header_GetGameName);
#undef MAIN_SERVICE_ENTRY
    return entries;
}

RunnerServices Main_StandInServices() {
    return BuildServices(false);
}

void Main_InstallProcessWiring() {
    Thread_InstallOutOfMemoryHandler();
    CoreHooks core = Core_Hooks();
    // The frame wait and the other sleeps pump the window's messages while they spin.
    core.timing.messagePump = PumpMessagesThroughServices;
    // Runtime errors ask the player through a message box (text on stderr without a display);
    // a "-headless" run takes the dialog away when the settings are applied.
    // A fatal error ends the process with its own code once reported (a child run's game ends
    // instead and the launching game resumes).
    core.errors.run.showDialog = ErrorDialog_ShowReport;
    core.errors.run.leaveFullScreen = Display_LeaveFullscreen;
    core.errors.run.clearInput = IO_Clear;
    core.errors.run.exitProcess = Main_ExitAfterFatalError;
    Core_SetHooks(core);
    Main_InstallRunErrorHooks();
    // The first chunk pass registers the built-in families; the asynchronous result maps live
    // on the map table.
    Main_InstallBuiltins();
    // Object event handlers run their code through the code objects of the loaded game.
    WorldHooks world = World_Hooks();
    world.events.codeRunner = GameCode_RunEvent;
    // The dispatcher calls compiled event functions straight away once it has found them.
    world.events.functionFinder = GameCode_EventFunction;
    world.events.functionRunner = GameCode_RunEvent;
    World_SetHooks(world);
    Main_InstallGraphicsRunHooks();
    Main_InstallParticleHooks();
    Main_InstallSkeletonHooks();
    Main_InstallPhysicsHooks();
    Main_InstallViewHooks();
    Main_InstallInputHooks();
    Main_InstallPlatformHooks();
    Main_InstallAudioHooks();
    Main_InstallWorldHooks();
    Main_InstallNetworkHooks();
    Main_InstallSteamHooks();
    Main_InstallDebugHooks();
    Main_InstallLayerHooks();
    // The action_* built-ins draw, play sounds, show dialogs and replace resources through these.
    Main_InstallActionServices();
    // The current_* variables read the calendar in the date built-ins' time zone.
    world = World_Hooks();
    world.globals.currentTime = Date_GetCurrentTm;
    world.globals.saveId = Main_GetSavePrefix;
    World_SetHooks(world);
}

RunGameInfo Main_RunGameInfo(const GameData& data) {
    RunGameInfo info;
    info.version2 = data.header.Version2Mode();
    info.debug = data.header.debug;
    info.hasGameSpeed = data.header.has_game_speed;
    info.gameSpeed = data.header.game_speed;
    info.drawColour = data.options.draw_colour_given ? data.options.draw_colour : 0;
    info.showCursor = data.options.Has(OPTION_SHOW_CURSOR);
    return info;
}

RunnerServices& Main_Services() {
    static RunnerServices services = Main_RunnerServices();
    return services;
}

#undef STAND_IN
#undef STAND_IN_CHECK
#undef STAND_IN_INIT
