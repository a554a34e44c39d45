// Log output of the runner: a small console interface with one printf-style operation,
// and the three process-wide consoles every log line goes through.
//
// The start-up console discards its text unless "-debugoutput" was given; the debug and error
// consoles echo to standard output (unless headless) and append to the "-debugoutput" and
// "-output" files respectively. No lock: each line is formatted locally and each append opens
// and closes its file, so lines of different threads may interleave but never mix.
#pragma once

#include <cstddef>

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

// Discards everything.
struct DummyConsole : tagIConsole {
    constexpr DummyConsole() = default;
    void Output(const char*, ...) override {}
};

// Formats a line (cut at 4095 characters), echoes it and appends it to the log file that its
// flag selects: the "-debugoutput" file when set, the "-output" file when clear.
struct TConsole : tagIConsole {
    constexpr explicit TConsole(bool debugOutput) : m_debugOutput(debugOutput) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    bool m_debugOutput;
};

// Collects its text in a memory-manager buffer (the runtime error report builds its message
// with it). Each line is cut at 16,383 characters.
struct TErrStreamConsole : tagIConsole {
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    const char* Text() const { return m_text; }
    size_t Length() const { return m_length; }
    size_t Capacity() const { return m_capacity; }

    size_t m_capacity;
    size_t m_length;
    char* m_text;
};

// Output settings, set by the command-line parser. A null or empty name turns the option off.
// "-debugoutput" also gives the start-up console the class of a TConsole with its flag clear.
void Console_SetOutputFile(const char* path);      // "-output <file>"
void Console_SetDebugOutputFile(const char* path); // "-debugoutput <file>"
void Console_SetHeadless(bool headless);           // "-headless": nothing on standard output
void Console_SetVersion2Mode(bool on);             // version-2 game header: line-wise echo
// Restores the defaults above and the three console pointers (for tests and restarts); the
// capture (core's hook `console.capture`) stays.
void Console_ResetSettings();

// The text of a box the runner could not show (no display, a headless run, dialogs turned off,
// the program ending while it was open): on standard error, on a line of its own after the
// caption when there is one. Every message box, question, input box and error dialog that is not
// shown leaves its text here, so that none is lost.
void Console_WriteUnshownBox(const char* caption, const char* text);

// The runner's own message boxes: a failed prepare step, a constant name that is not valid, a
// full built-in variable table, an interpreter stack overflow. The program gives the box (the
// dialogs of the platform layer, core's hook `console.messageBox`): true when it showed the text, false when it could
// not (no display, a headless run), having then left the text on standard error (Console_WriteUnshownBox). A null
// caption asks for the game's own. Not reset with the settings.
using ConsoleMessageBox = bool (*)(const char* caption, const char* text);
// Shows the text in the installed box. Without one the text is left on standard error; without
// one, or when it cannot be shown, it is also logged on the error console, on a line of its own
// after the caption when there is one.
void Console_ShowMessageBox(const char* caption, const char* text);
// At exit: the three consoles stop writing (Static_Defaults.cpp calls it in its order).
void Console_Teardown();
