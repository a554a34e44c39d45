// The services the main program calls. The process-wide table holds the game loader's real
// entries (reading the game file, the two chunk passes, the prepare steps, the teardown of the
// tables built from the file) and stand-ins for the subsystems that are not part of the runner
// yet. Each stand-in is small on purpose: it logs "stand-in <name>" on the start-up console and
// succeeds (the loader's stand-ins too: tables built from them never read a game).
#include "app/Main_Services.h"

#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Support_Crc32.h"
#include "core/Support_Timer.h"
#include "core/vm/VM_Exec.h"
#include "gamefile/Chunk_Walker.h"
#include "world/Event_Lists.h"
#include "gamefile/Game_Load.h"
#include "gamefile/Game_Prepare.h"
#include "gamefile/Game_Resolve.h"
#include "app/Main_CommandLine.h"
#include "app/Main_Functions.h"
#include "app/Main_Garbage.h"
#include "app/Main_Graphics.h"
#include "app/Main_Startup.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Instance_Class.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "core/Variable_BuiltIn.h"
#include "world/Timeline_Table.h"

#include <cstdio>
#include <cstring>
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

int s_standInRunning = 0;

void StandInLog(const char* name) {
    g_StartupConsole->Output("stand-in %s\n", name);
}

// Every stand-in without a result is one of these, instantiated per name.
template <const char* const* Names, int Index>
void StandInStep() {
    StandInLog(Names[Index]);
}

template <const char* const* Names, int... Index>
void FillSteps(MainHook* table, std::integer_sequence<int, Index...>) {
    ((table[Index] = &StandInStep<Names, Index>), ...);
}

void StandIn_Clock() {
    Timing_Init();
}

void StandIn_Crc32Table() {
    CRC32_InitTable();
}

// The main thread keeps the memory manager's context labels.
void MemoryManager_InitMainThread() {
    MemoryManager::SetThreadSlot(true);
}

#define MAIN_STAND_IN(name)                                                                                  \
    void StandIn_##name() {                                                                                  \
        StandInLog(#name);                                                                                   \
    }
MAIN_STAND_IN(Code_Load)
MAIN_STAND_IN(IO_Init)
MAIN_STAND_IN(Main_PumpMessages)
MAIN_STAND_IN(GR_BeginFrame)
MAIN_STAND_IN(Particle_CreateTextures)
MAIN_STAND_IN(Debug_InitRemoteInterface)
MAIN_STAND_IN(VM_Init)
MAIN_STAND_IN(CreateScoreForm)
MAIN_STAND_IN(CreateLoadForm)
MAIN_STAND_IN(CreateErrorForm)
MAIN_STAND_IN(Window_Focus)
MAIN_STAND_IN(Run_EndGame)
MAIN_STAND_IN(Run_Finish)
MAIN_STAND_IN(Main_SendQuit)
MAIN_STAND_IN(Run_FinalCleanup)
MAIN_STAND_IN(Error_ClearLatch)
MAIN_STAND_IN(Splash_Free)
MAIN_STAND_IN(Physics_InstallFailureHook)
#undef MAIN_STAND_IN

bool StandIn_Succeeds() {
    return true;
}

// The game loader's stand-ins, for tables that run the program without reading a game.
bool StandIn_RunnerLoadGame() {
    StandInLog("RunnerLoadGame");
    return true;
}
bool StandIn_LoadGameData() {
    StandInLog("LoadGameData");
    return true;
}
bool StandIn_PrepareGame_Steps() {
    StandInLog("PrepareGame_Steps");
    return true;
}
const char* StandIn_GameName() {
    return "";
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
    if (!RunnerLoadGame(data, load)) return false;
    Main_RememberFirstGame(data.file_name.c_str());
    return true;
}

// A file that is not a game file is reported here and fails the second pass.
void Game_CodeLoad() {
    GameData& data = Game_Data();
    Code_Load(data, data.image, data.size);
}

// "VM Init": the interpreter starts with the trace switch of the command line or options.ini
// and pumps the window messages through the program's pump during long loops.
void Game_VMInit() {
    VM_Init();
    Main_InstallGarbagePass();
    VM_SetTrace(Main_Settings().trace);
    VM_SetMessagePump([] {
        const RunnerServices& services = Main_Services();
        if (services.Main_PumpMessages != nullptr) services.Main_PumpMessages();
    });
}

bool Game_LoadGameData() {
    return LoadGameData(Game_Data());
}

const char* Game_HeaderName() {
    const GameData& data = Game_Data();
    return data.has_header && data.header.game_name != nullptr ? data.header.game_name : "";
}

// Teardown of the tables built from the game file.
void Game_FreeRooms() {
    Room_FreeAll();
}
void Game_FreeEventLists() {
    ObjectLists_Free();
}
void Game_FreeObjects() {
    Object_Free();
}
void Game_FreeTimelines() {
    TimeLine_Free();
}
void Game_FreeData() {
    GameData_Free(Game_Data());
}

// The built-in variables: the instance directories and the instance variables' registrars
// must be in place before the table is built.
void Game_InitBuiltInVariables() {
    Instance_InstallDirectories();
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
}

// The run takes the program's settings and what it reads of the loaded game when the game
// starts.
void Game_RunStart() {
    const MainSettings& settings = Main_Settings();
    Run_SetHeadless(settings.headless);
    Run_SetManualVSync(settings.manualVsync);
    Run_SetProfileDump(settings.profileDumpFile.c_str(), settings.profileDumpFrames);
    Run_SetGameInfo(Main_RunGameInfo(Game_Data()));
    Run_Start();
}
void Game_RunFrame() {
    Run_Frame();
}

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
void StandIn_Sleep(int64_t microseconds) {
    Timing_Sleep(microseconds);
}
void StandIn_ApplyReleaseMode(bool) {
    StandInLog("Main_ApplyReleaseMode");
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

RunnerServices Main_StandInServices() {
    RunnerServices services{};
    services.recordCall = nullptr;
    FillSteps<kInitStepNames>(services.init, std::make_integer_sequence<int, MAIN_INIT_STEP_COUNT>{});
    FillSteps<kShutdownStepNames>(services.shutdown,
                                  std::make_integer_sequence<int, MAIN_SHUTDOWN_STEP_COUNT>{});
    services.init[static_cast<int>(MainInitStep::Clock)] = StandIn_Clock;
    services.init[static_cast<int>(MainInitStep::Crc32Table)] = StandIn_Crc32Table;

    services.MemoryManager_InitThread = MemoryManager_InitMainThread;
    services.RunnerLoadGame = StandIn_RunnerLoadGame;
    services.Code_Load = StandIn_Code_Load;
    services.Window_Create = StandIn_Succeeds;
    services.Main_InitGraphics = StandIn_Succeeds;
    services.IO_Init = StandIn_IO_Init;
    services.Main_PumpMessages = StandIn_Main_PumpMessages;
    services.GR_BeginFrame = StandIn_GR_BeginFrame;
    services.Particle_CreateTextures = StandIn_Particle_CreateTextures;
    services.Debug_InitRemoteInterface = StandIn_Debug_InitRemoteInterface;
    services.VM_Init = StandIn_VM_Init;
    services.CreateScoreForm = StandIn_CreateScoreForm;
    services.CreateLoadForm = StandIn_CreateLoadForm;
    services.CreateErrorForm = StandIn_CreateErrorForm;

    services.LoadGameData = StandIn_LoadGameData;
    services.PrepareGame_Steps = StandIn_PrepareGame_Steps;
    services.Run_Start = StandIn_Run_Start;

    services.Window_Focus = StandIn_Window_Focus;
    services.Run_GetRunning = StandIn_Run_GetRunning;
    services.Run_Frame = StandIn_Run_Frame;
    services.Run_EndGame = StandIn_Run_EndGame;
    services.Run_Finish = StandIn_Run_Finish;
    services.Main_SendQuit = StandIn_Main_SendQuit;
    services.Run_FinalCleanup = StandIn_Run_FinalCleanup;
    services.Error_ClearLatch = StandIn_Error_ClearLatch;

    services.GR_GetBackBufferSize = StandIn_GetBackBufferSize;
    services.GR_GetInterpolation = StandIn_GetInterpolation;
    services.GR_SetInterpolation = StandIn_SetInterpolation;
    services.GR_Clear = StandIn_Clear;
    services.GR_EndFrame = StandIn_EndFrame;
    services.Splash_Load = StandIn_SplashLoad;
    services.Splash_Draw = StandIn_SplashDraw;
    services.Splash_Free = StandIn_Splash_Free;
    services.Sleep = StandIn_Sleep;

    services.Main_InstallHeadlessHooks = Main_InstallHeadlessHooks;
    services.Physics_InstallFailureHook = StandIn_Physics_InstallFailureHook;
    services.Main_ApplyReleaseMode = StandIn_ApplyReleaseMode;
    services.Header_GetGameName = StandIn_GameName;
    return services;
}

void Main_InstallGameServices(RunnerServices& services) {
    // Object event handlers run their code through the code objects of the loaded game.
    g_EventCodeRunner = GameCode_RunEvent;
    services.RunnerLoadGame = Game_RunnerLoadGame;
    services.Code_Load = Game_CodeLoad;
    services.VM_Init = Game_VMInit;
    services.LoadGameData = Game_LoadGameData;
    services.PrepareGame_Steps = PrepareGame_Steps;
    services.Header_GetGameName = Game_HeaderName;
    services.shutdown[static_cast<int>(MainShutdownStep::Rooms)] = Game_FreeRooms;
    services.shutdown[static_cast<int>(MainShutdownStep::EventListsAndCollisionPairs)] = Game_FreeEventLists;
    services.shutdown[static_cast<int>(MainShutdownStep::Objects)] = Game_FreeObjects;
    services.shutdown[static_cast<int>(MainShutdownStep::Timelines)] = Game_FreeTimelines;
    services.shutdown[static_cast<int>(MainShutdownStep::GameData)] = Game_FreeData;
    services.shutdown[static_cast<int>(MainShutdownStep::CarriedList)] = Run_FreeCarried;
    services.init[static_cast<int>(MainInitStep::BuiltInVariables)] = Game_InitBuiltInVariables;
    services.Run_Start = Game_RunStart;
    services.Run_GetRunning = Run_GetRunning;
    services.Run_Frame = Game_RunFrame;
    services.Run_EndGame = Run_EndGame;
    services.shutdown[static_cast<int>(MainShutdownStep::FunctionTable)] = Function_Free;
    services.Main_ApplyReleaseMode = Main_ApplyReleaseModeToBuiltins;
    Main_InstallGraphicsServices(services);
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
    static RunnerServices services = [] {
        RunnerServices table = Main_StandInServices();
        Main_InstallGameServices(table);
        return table;
    }();
    return services;
}
