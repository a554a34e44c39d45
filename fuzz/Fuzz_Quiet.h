// Shared by the fuzz targets: a fuzzing process keeps the runner quiet, so that a run prints only
// the fuzzer's own lines and spends no time formatting messages nobody reads.
#pragma once

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"

// The console that writes nothing.
inline tagIConsole& Fuzz_QuietConsole() {
    static DummyConsole quiet;
    return quiet;
}

// Points the start-up, debug and error consoles at the quiet console.
inline void Fuzz_QuietConsoles() {
    g_StartupConsole = g_DebugConsole = g_ErrorConsole = &Fuzz_QuietConsole();
}

// The quiet consoles, and runtime errors reported to nothing.
inline void Fuzz_QuietConsolesAndErrors() {
    Fuzz_QuietConsoles();
    Error_SetReporter([](const char*) {});
}
