// The profiler, the debug overlay and the debugger link in the program: the frame loop's
// profiler brackets and timing bars, the debugger's tick, tags and awaited start, the profile
// report at the end of the run, the start-up hook "Debug_Init" and the shutdown steps of the
// profiler and the frame-rate log.
#pragma once

#include "app/Main_Services.h"

// The frame loop's and the step's diagnostics, installed once for the process.
void Main_InstallDebugHooks();
// The shutdown steps "Profiler_Free" and "FrameRateLog_Free".
void Main_InstallDebugServices(RunnerServices& services);
// The run's end: the profile report when "-profiledump" asked for one.
void Main_DebugFinishRun();
// The start-up step "Debug_Init".
void Main_DebugInit();
