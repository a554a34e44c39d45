#include "core/Console_Output.h"

#include <cstdarg>
#include <cstdio>

namespace {
struct StdoutConsole final : tagIConsole {
    void Output(const char* format, ...) override {
        if (format == nullptr) return;
        va_list args;
        va_start(args, format);
        std::vfprintf(stdout, format, args);
        va_end(args);
        std::fflush(stdout);
    }
};
struct SilentConsole final : tagIConsole {
    void Output(const char*, ...) override {}
};

SilentConsole s_startup;
StdoutConsole s_debug;
StdoutConsole s_error;
} // namespace

tagIConsole* g_StartupConsole = &s_startup;
tagIConsole* g_DebugConsole = &s_debug;
tagIConsole* g_ErrorConsole = &s_error;
