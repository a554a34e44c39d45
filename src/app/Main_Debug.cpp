/*
 * Connects the profiler, the overlay and the debugger link to the hook records of the other
 * layers. Each record is copied, changed and set back, so the hooks that others installed in it
 * survive. Two services are wrapped rather than replaced: the error dialog and the sockets'
 * shutdown step, whose earlier functions are kept here and called from the wrappers.
 * Main_DebugInit starts the debug server later, from the parsed settings.
 */
#include "app/Main_Debug.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Startup.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/String_Support.h"
#include "devtools/Debug_Link.h"
#include "devtools/Debug_Overlay.h"
#include "devtools/Profiler.h"
#include "gfx/GR_Display.h"
#include "gfx/Gfx_Hooks.h"
#include "input/Input_Hooks.h"
#include "input/Input_Services.h"
#include "load/Game_Load.h"
#include "platform/Platform_Hooks.h"
#include "world/Frame_Diagnostics.h"
#include "world/Run_Main.h"

namespace {

constexpr int32_t kDialogTag = 1;

// The functions that the wrappers below stand in front of; null when there was none.
MainHook s_networkShutdown = nullptr;
ErrorDialog s_errorDialog = nullptr;

void ProfilerInit(const char* dumpFile, int32_t seconds) {
    CProfiler::Init(dumpFile, seconds, Run_GameInfo().version2);
}

// Tags are made only in version-2 mode when the game header does not disable debugging.
bool TagsWanted() {
    const RunGameInfo& game = Run_GameInfo();
    return game.version2 && game.debug == 0;
}

void AddTag(int32_t kind, const char* text) {
    // The text goes through "%s" so that percent signs in it are not taken as formatting. The
    // game's mode is not tested here: the dialog functions ask TagsWanted first, while the run's
    // and the frame's hooks reach this directly.
    if (Debug_HasServer()) Debug_AddTag(kind, "%s", text != nullptr ? text : "");
}

void ModalDialogBegin(const char* tag) {
    if (tag != nullptr && TagsWanted()) AddTag(kDialogTag, tag);
    // The thread depends on the connection alone, so it starts even when the game makes no tags.
    if (Debug_IsConnected()) Debug_StartServiceThread();
}

void ModalDialogEnd() {
    // This asks about the thread and not the connection, so a debugger that disconnects during the
    // dialog does not leave the thread running.
    if (Debug_ServiceThreadRunning()) Debug_StopServiceThread();
}

void DialogTag(const char* text) {
    if (TagsWanted()) AddTag(kDialogTag, text);
}

// With a debugger connected an error holds the game for the IDE, its text shown there, instead
// of the dialog.
bool DebuggerErrorDialog(const char* dialogText, bool ignoreAllowed) {
    if (Debug_IsConnected()) {
        Debug_SetPendingText(dialogText);
        Debug_RunPausedLoop();
        // The pending text is withdrawn once the paused loop ends, before the caller's string can
        // go away.
        Debug_SetPendingText(nullptr);
        return false;
    }
    // With no debugger the earlier dialog decides; without one the answer is false, the same as
    // after a debugger pause.
    return s_errorDialog != nullptr && s_errorDialog(dialogText, ignoreAllowed);
}

// The debug server closes with the sockets.
void SocketsShutdown() {
    Debug_Shutdown();
    if (s_networkShutdown != nullptr) s_networkShutdown();
}

} // namespace

void Main_InstallDebugHooks() {
    WorldHooks world = World_Hooks();
    world.diagnostics.profilerInit = ProfilerInit;
    world.diagnostics.profilerBeginFrame = CProfiler::BeginFrame;
    world.diagnostics.profilerEndFrame = CProfiler::EndFrame;
    world.diagnostics.profilerBeginStep = CProfiler::BeginStep;
    world.diagnostics.profilerEndStep = CProfiler::EndStep;
    world.diagnostics.barBegin = DebugBars_Begin;
    world.diagnostics.barEnd = DebugBars_End;
    // The frame's hook passes the text first and AddTag takes the kind first, so the lambda swaps
    // them.
    world.diagnostics.addTag = [](const char* text, int32_t kind) { AddTag(kind, text); };

    // The overlay's bars start with each scene and it draws at the scene's end; the virtual
    // buttons draw in its window-pixel set-up.
    GfxHooks gfx = Gfx_Hooks();
    gfx.display.overlayBeginFrame = DebugBars_BeginFrame;
    gfx.display.overlayDraw = DebugOverlay_Draw;
    Gfx_SetHooks(gfx);
    InputHooks input = Input_Hooks();
    input.overlayBegin = DebugOverlay_BeginDraw;
    input.overlayEnd = DebugOverlay_EndDraw;
    Input_SetHooks(input);
    DebugOverlay_SetBanner(String_Format("Ruvo Works Runner v%d.%d(%d)[r%d]", RUNNER_VERSION_MAJOR,
                                         RUNNER_VERSION_MINOR, RUNNER_VERSION_BUILD, RUNNER_VERSION_REVISION)
                               .c_str());

    // The debugger link: the frame's tick, the awaited start, tags of the run and of dialogs.
    world.run.debuggerAwaited = Debug_WaitForDebugger;
    world.run.debuggerTick = Debug_Tick;
    world.run.debuggerAddTag = AddTag;
    // The world record was copied at the top and is stored only here, so a world hook set by other
    // code in between would be lost.
    World_SetHooks(world);
    PlatformHooks platform = Platform_Hooks();
    platform.modalDialogBegin = ModalDialogBegin;
    platform.modalDialogEnd = ModalDialogEnd;
    platform.debuggerTag = DialogTag;
    Platform_SetHooks(platform);
    CoreHooks core = Core_Hooks();
    ErrorRunHooks& errors = core.errors.run;
    // On a second installation the current dialog is already the wrapper. Saving it would make the
    // wrapper call itself without end, so the first saved dialog is kept.
    if (errors.showDialog != DebuggerErrorDialog) s_errorDialog = errors.showDialog;
    errors.showDialog = DebuggerErrorDialog;
    Core_SetHooks(core);
}

void Main_InstallDebugServices(RunnerServices& services) {
    MainHook& sockets = services.shutdown[static_cast<int>(MainShutdownStep::Sockets)];
    // The same guard as for the error dialog: the wrapper must never be saved as its own
    // predecessor.
    if (sockets != SocketsShutdown) s_networkShutdown = sockets;
    sockets = SocketsShutdown;
    services.shutdown[static_cast<int>(MainShutdownStep::FrameRateLog)] = DebugOverlay_LogFps;
    services.shutdown[static_cast<int>(MainShutdownStep::Profiler)] = CProfiler::Shutdown;
}

void Main_DebugFinishRun() {
    Profiler_DumpIfEnabled();
}

void Main_DebugInit() {
    Debug_Init();
    const MainSettings& settings = Main_Settings();
    // A negative port, the parser's default, means no server, so "-debuggerwait" without
    // "-debugger" does nothing.
    if (settings.debuggerPort < 0) return;
    int32_t port = settings.debuggerPort;
    // Port 0 selects the game header's port, so "-debugger" as the last token uses that one while
    // "-debugger 7000" uses 7000. The game data must have been read by then.
    if (port == 0) port = Game_Data().header.debugger_port;
    if (Debug_StartServer(port)) Debug_SetWaitForDebugger(settings.debuggerWait);
}
