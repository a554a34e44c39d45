// The main program: the restart loop around one pass of start-up, main loop and teardown,
// with the logged start-up sequence, PrepareGame, the splash, the fixed shutdown order and
// the game switch that launches another game or returns to the launching one. Everything it
// starts in other subsystems goes through the hook table of Main_Services.h.
#pragma once

#include "app/Main_CommandLine.h"
#include "app/Main_Services.h"

#include <cstdint>
#include <string>

constexpr int RUNNER_VERSION_MAJOR = 1;
constexpr int RUNNER_VERSION_MINOR = 0;
constexpr int RUNNER_VERSION_BUILD = 0;
constexpr int RUNNER_VERSION_REVISION = 1;

// Exit codes of the process.
constexpr int MAIN_EXIT_SUCCESS = 0;
constexpr int MAIN_EXIT_FAILURE = 1;

constexpr int MAIN_POINTER_EVENT_WORDS = 640;
// Capacity of a switch's command line, terminator included.
constexpr size_t MAIN_SWITCH_COMMAND_LINE_SIZE = 4096;

// How a pass's start-up ended.
enum class MainStartResult {
    Started,        // PrepareGame ran Run_Start
    InitFailed,     // a step of the start-up initialisation failed
    LoadFailed,     // no game file could be read, or its first pass failed
    WindowFailed,   // the main window could not be created
    GraphicsFailed, // Main_InitGraphics failed
    GameDataFailed, // LoadGameData failed ("Failed to load the game")
    PrepareFailed,  // a prepare step failed
};

// Process-wide state of the main program (main thread only).
struct MainProgramState {
    std::string commandLine;
    bool restart = false;
    bool firstPass = true;
    bool childRun = false;
    bool checked = true; // release mode off
    // A switch requested by zow_player_run.
    bool switchPending = false;
    std::string pendingGame;
    std::string pendingSaveFolder;
    std::string firstGameFile; // the return game of a switch
    std::string savePrefix;
    bool splashShownBefore = false;
    int64_t startTime = 0; // seconds since 1970 when the game was loaded
    uint32_t pointerEvents[MAIN_POINTER_EVENT_WORDS] = {};
    uint32_t pointerEventsFrame[MAIN_POINTER_EVENT_WORDS] = {};
};

MainProgramState& Main_ProgramState();

// The C library's heap as the program runs with it: no trimming of the heap's top (the software
// renderer's per-frame allocations would otherwise make it hand memory back to the kernel and
// fault it in again every frame) and large blocks kept on the heap. Main_Entry calls it first; a
// benchmark that wants to run as the program does calls it too.
void Main_SetUpHeap();

// The process entry: sets up the heap, joins the arguments into a command line, ends at once
// (one line on the standard error, MAIN_EXIT_FAILURE) when the program would need a window and
// there is no display to show it on (see Main_WindowCanShow), else moves the at-sign files of
// the current folder and runs the program with the process-wide services. Returns the exit code.
int Main_Entry(int argc, const char* const* argv);

// Whether a window the program opens can be seen: a "-headless" run needs none; otherwise an X
// or Wayland display must be named (DISPLAY, WAYLAND_DISPLAY), or the user must have asked SDL
// for a video driver (SDL_VIDEODRIVER). Without that SDL would fall back to its off-screen
// driver and the game would run where no one can see it, for ever.
bool Main_WindowCanShow(const std::string& commandLine);
// The line Main_Entry writes when it cannot.
constexpr const char MAIN_NO_DISPLAY_LINE[] = "No display: set DISPLAY (or WAYLAND_DISPLAY), or run with -headless\n";

// The restart loop over one command line. Returns MAIN_EXIT_SUCCESS, or MAIN_EXIT_FAILURE when
// the game could not be loaded, its window or graphics could not be set up, or it could not
// be prepared (outside a child run, where such a failure returns to the launching game).
int Main_Program(const char* commandLine, const RunnerServices& services);

// Applies parsed settings to the subsystems that read them.
void Main_ApplySettings(const MainSettings& settings, const RunnerServices& services);
// Console routing of "-debugoutput", "-output" and "-headless".
void Main_ApplyConsoleSettings(const MainSettings& settings);

// The start-up initialisation's steps in order; false (with the step named on the error
// console) when one fails.
bool Main_InitSubsystems(const RunnerServices& services);
MainStartResult Main_StartUp(const RunnerServices& services, const MainSettings& settings);
MainStartResult PrepareGame(const RunnerServices& services);
void Main_Shutdown(const RunnerServices& services);
// Prepares the next pass when a switch is pending or "-exit" was given; true when the
// restart loop runs again.
bool Main_SwitchGame(MainProgramState& program, MainSettings& settings, const RunnerServices& services);

// The banner lines of the start-up log.
std::string Main_Banner();

// Shows "splash.png" of `gameDirectory` for five frames unless headless or absent. Returns
// true when it was shown.
bool Main_ShowSplash(const RunnerServices& services, const MainSettings& settings, const std::string& gameDirectory);
// The splash quad in a back buffer of the given size, keeping the image's aspect.
MainSplashQuad Main_SplashQuad(int backWidth, int backHeight, int imageWidth, int imageHeight);

// zow_player_run: launch `game` with `saveFolder` as its save area after this frame.
void Main_RequestGameSwitch(const char* game, const char* saveFolder);
bool Main_IsSwitchPending();
// Called by the game loader with every game file it reads; keeps the first of the process.
void Main_RememberFirstGame(const char* gameFile);
// zow_player_restarted.
bool Main_IsRestarted();
// vtl_release_mode: true keeps the checked built-ins.
void Main_SetReleaseMode(bool checked);

// A fatal runtime error ends the game through the frame: the error reports' end-of-game hook
// sets the new-room code (-400), which the frame acts on after its step. Reports name the
// running event, object and timeline through the event-name and resource-name tables.
void Main_InstallRunErrorHooks();

// Headless runs: runtime errors show no dialog; a crash prints "Exception detected during the
// unit tests!" and a report of the C++ run-time (std::terminate) the text of
// Main_HeadlessRuntimeError, each exiting with MAIN_EXIT_FAILURE.
void Main_InstallHeadlessHooks();
// The run-time report of headless runs: prints "Error type %d at %s line %d in %s" and exits with
// MAIN_EXIT_FAILURE.
[[noreturn]] void Main_HeadlessRuntimeError(int type, const char* file, int line, const char* function);
// The error reports' end of a fatal error outside a child run: the report is on the error
// console already; the process ends with the error's code (1 for compiled code and built-ins,
// -1 for the interpreter, which the system shows as 255).
[[noreturn]] void Main_ExitAfterFatalError(int32_t code);
