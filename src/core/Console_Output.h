// Log output of the runner: a small console interface with one printf-style operation,
// and the three process-wide consoles every log line goes through.
#pragma once

struct tagIConsole {
    virtual ~tagIConsole() = default;
    virtual bool Query() { return true; }
    // printf-style; callers supply their own line ends.
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Start-up steps, chunk processing and prepare steps (discarded unless "-debugoutput").
extern tagIConsole* g_StartupConsole;
// Load problems and debug messages.
extern tagIConsole* g_DebugConsole;
// Error reports and file failures.
extern tagIConsole* g_ErrorConsole;
