#include "app/Main_Debug.h"

#include "app/Main_Startup.h"
#include "core/String_Support.h"
#include "gfx/GR_Display.h"
#include "net/Debug_Overlay.h"
#include "net/Profiler.h"
#include "platform/Input_Services.h"
#include "world/Frame_Diagnostics.h"
#include "world/Run_Main.h"

namespace {

void ProfilerInit(const char* dumpFile, int32_t seconds) {
    CProfiler::Init(dumpFile, seconds, Run_GameInfo().version2);
}

} // namespace

void Main_InstallDebugHooks() {
    FrameDiagnostics diagnostics = Frame_Diagnostics();
    diagnostics.profilerInit = ProfilerInit;
    diagnostics.profilerBeginFrame = CProfiler::BeginFrame;
    diagnostics.profilerEndFrame = CProfiler::EndFrame;
    diagnostics.profilerBeginStep = CProfiler::BeginStep;
    diagnostics.profilerEndStep = CProfiler::EndStep;
    diagnostics.barBegin = DebugBars_Begin;
    diagnostics.barEnd = DebugBars_End;
    Frame_SetDiagnostics(diagnostics);

    // The overlay's bars start with each scene and it draws at the scene's end; the virtual
    // buttons draw in its window-pixel set-up.
    g_DisplayHooks.overlayBeginFrame = DebugBars_BeginFrame;
    g_DisplayHooks.overlayDraw = DebugOverlay_Draw;
    InputServices input = Input_Services();
    input.overlayBegin = DebugOverlay_BeginDraw;
    input.overlayEnd = DebugOverlay_EndDraw;
    Input_SetServices(input);
    DebugOverlay_SetBanner(String_Format("Ruvo Works Runner v%d.%d(%d)[r%d]", RUNNER_VERSION_MAJOR,
                                         RUNNER_VERSION_MINOR, RUNNER_VERSION_BUILD, RUNNER_VERSION_REVISION)
                               .c_str());
}

void Main_InstallDebugServices(RunnerServices& services) {
    services.shutdown[static_cast<int>(MainShutdownStep::FrameRateLog)] = DebugOverlay_LogFps;
    services.shutdown[static_cast<int>(MainShutdownStep::Profiler)] = CProfiler::Shutdown;
}

void Main_DebugFinishRun() {
    Profiler_DumpIfEnabled();
}

void Main_DebugInit() {}
