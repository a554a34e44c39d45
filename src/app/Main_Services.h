// What the main program calls of the other subsystems, as one table of hooks. The program
// only sequences: every subsystem step it starts goes through this table, so the order can be
// watched (through `recordCall`) and any step made to fail in tests.
//
// Main_Services.cpp lists the process-wide table entry by entry in start-up order, each the real
// entry of its subsystem. Tests start from a table of stand-ins instead (Main_StandInServices:
// each logs "stand-in <name>" on the start-up console and succeeds) and put in the entries they
// watch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Subsystem start-up of every pass, in the order it runs.
enum class MainInitStep : int {
    BuiltInImages,    // built-in images of the graphics layer
    Clock,            // the microsecond clock
    Crc32Table,       // the CRC-32 table
    PlatformServices, // platform services; the pointer-event table is cleared by the program
    TempDirectory,    // the temp-directory hook
    CirclePrecision,  // circle precision 24
    Constants,        // built-in constants
    ViewPort,         // GR_ViewPort_Init
    Particles,        // particles
    Captions,         // Run_InitCaptions
    SoundHook,        // the sound layer's hook
    BuiltInVariables, // the built-in variable table
    PathTable,        // the path table reset
    HighScores,       // high scores
    StepChangeLists,  // the frame step's object-change and depth-change lists emptied
    CameraFunctions,  // the camera built-ins
    PumpMessages,     // pump messages
    Count,
};

// Pass teardown of `Main_Shutdown`, in the order it runs.
enum class MainShutdownStep : int {
    PlatformBuiltIns,
    Sockets,
    Steam,
    HighScoresSaved,
    Constants,
    FunctionTable,
    CodeObjects,
    Variables,
    MotionPlanningGrids,
    Rooms,
    Instances,
    CarriedList,
    EventListsAndCollisionPairs,
    Objects,
    Particles,
    Sprites,
    TempDirectory,
    VertexFormats,
    FrameRateLog,
    Backgrounds,
    Textures,
    Scripts,
    BuiltInVariables,
    Fonts,
    TextDrawing,
    GlobalStringTables,
    BinaryFiles,
    Timelines,
    GameData,
    LegacySounds,
    Profiler,
    GraphicsDevice,
    MainWindow,
    Count,
};

constexpr int MAIN_INIT_STEP_COUNT = static_cast<int>(MainInitStep::Count);
constexpr int MAIN_SHUTDOWN_STEP_COUNT = static_cast<int>(MainShutdownStep::Count);

// Names reported to `recordCall` for the table steps.
const char* Main_InitStepName(MainInitStep step);
const char* Main_ShutdownStepName(MainShutdownStep step);

// The splash image's quad in back-buffer pixels.
struct MainSplashQuad {
    float left, top, right, bottom;
};

using MainHook = void (*)();
using MainCheck = bool (*)();

struct RunnerServices {
    // Told the name of every hook just before the program calls it (null: nobody watches).
    void (*recordCall)(const char* name);

    MainCheck init[MAIN_INIT_STEP_COUNT]; // a step that fails ends the start-up
    MainHook shutdown[MAIN_SHUTDOWN_STEP_COUNT];

    // Start-up sequence.
    MainHook MemoryManager_InitThread; // the main thread's memory-manager slot
    MainCheck RunnerLoadGame;          // find and read the game file; false when there is none
    MainCheck Code_Load;               // first chunk pass; false for a damaged game file
    MainCheck Window_Create;           // main window at the header's window size
    MainCheck Main_InitGraphics;       // device and resource textures
    MainHook IO_Init;
    MainHook Main_PumpMessages;
    MainHook GR_BeginFrame;
    MainHook Particle_CreateTextures;
    MainHook Debug_Init;
    MainHook VM_Init;
    MainHook CreateScoreForm;
    MainHook CreateLoadForm;
    MainHook CreateErrorForm;

    // PrepareGame.
    MainCheck LoadGameData;      // second chunk pass
    MainCheck PrepareGame_Steps; // shows its own message on failure
    MainHook Run_Start;

    // Main loop and teardown of a pass.
    MainHook Window_Focus;
    int (*Run_GetRunning)(); // the running flag: 1 while the main loop runs
    MainHook Run_Frame;
    MainHook Run_EndGame;
    MainHook Run_Finish;
    MainHook Main_SendQuit;
    MainHook Run_FinalCleanup; // run state of the other subsystems; the program clears its own
    MainHook Error_ClearLatch; // the error reports' once-only latch, cleared on a return switch

    // Splash.
    void (*GR_GetBackBufferSize)(int* width, int* height);
    bool (*GR_GetInterpolation)();
    void (*GR_SetInterpolation)(bool on);
    void (*GR_Clear)(uint32_t colour);
    void (*GR_EndFrame)(bool present);
    bool (*Splash_Load)(const char* path, int* width, int* height); // image and texture
    void (*Splash_Draw)(const MainSplashQuad& quad);                // one white textured fan, y down, depth 1..32000
    MainHook Splash_Free;
    void (*Sleep)(int64_t microseconds);

    // Settings that other subsystems act on.
    MainHook Main_InstallHeadlessHooks;          // "-headless": crash texts and exit code 1
    MainHook Physics_InstallFailureHook;         // "-debug"
    void (*Main_ApplyReleaseMode)(bool checked); // checked or unchecked grid and vertex built-ins
    const char* (*Header_GetGameName)();         // the game header's name, "" before loading
};

// The table the program runs with (Main_RunnerServices, made once).
RunnerServices& Main_Services();
// Every entry the program runs, each the real one of its subsystem.
RunnerServices Main_RunnerServices();
// A fresh table of stand-ins only (tests start from one and replace what they watch).
RunnerServices Main_StandInServices();

// One entry of a table as Main_ServiceEntries lists it: "init <step>", "shutdown <step>" or the
// field's name; whether it is set, and whether it is one of this file's stand-ins.
struct MainServiceEntry {
    std::string name;
    bool present;
    bool standIn;
};
// Every entry of the table, in declaration order (the wiring check of the tests reads it).
std::vector<MainServiceEntry> Main_ServiceEntries(const RunnerServices& services);
// The process-wide wiring the program installs once before its first pass: the error dialog
// and run hooks, the message pump of the waits, the built-in registration, the event code
// runner and every subsystem's hooks (Main_Install... of each Main_*.cpp).
void Main_InstallProcessWiring();

// What the run reads of the loaded game: version-2 mode, debug byte, game speed, start draw
// colour and whether the cursor shows.
struct GameData;
struct RunGameInfo;
RunGameInfo Main_RunGameInfo(const GameData& data);

// The stand-ins' running flag: set by the Run_Start stand-in, cleared by the Run_Frame
// stand-in (without a game world a started game ends after one frame).
void StandIn_SetRunning(int running);
