#include "app/Main_Debug.h"

#include "net/Profiler.h"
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
    Frame_SetDiagnostics(diagnostics);
}

void Main_InstallDebugServices(RunnerServices& services) {
    services.shutdown[static_cast<int>(MainShutdownStep::Profiler)] = CProfiler::Shutdown;
}

void Main_DebugFinishRun() {
    Profiler_DumpIfEnabled();
}

void Main_DebugInit() {}
