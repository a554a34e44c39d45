// Runtime errors of compiled code, built-ins and loaders, and the report they end in.
//
// Every script-facing error ends in Error_Runtime. It formats the message (cut at 1024
// bytes) and hands it to the installed reporter. The default reporter builds the full
// report (event, object, action, message, call stack from the stack-trace chain),
// displays it through Error_Display and ends the run through the run hooks. Tests install
// their own reporter to collect messages. Callers always carry on with their stated
// default after Error_Runtime returns: whether the run goes on is the run hooks' choice.
//
// Nothing here knows a window or the main loop: the window layer installs the dialog hook
// (without one the report goes to the error console only), the main loop the run hooks,
// the event dispatcher the event context and the object and event name hooks.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest message Error_Runtime passes on, terminator included.
constexpr size_t ERROR_MESSAGE_MAX = 1024;
// Longest report text, terminator included.
constexpr size_t ERROR_REPORT_MAX = 32 * 1024;

// New-room codes the error path asks for.
constexpr int ERROR_ROOM_END_GAME = -100;
constexpr int ERROR_ROOM_FATAL = -400;

// Event type of the context while a shader compiles, and of a timeline moment.
constexpr int ERROR_EVENT_SHADER = -1;
constexpr int ERROR_EVENT_TIMELINE = 100000;

// Receives every formatted runtime-error message.
using ErrorReporter = void (*)(const char* message);

// Formats the message and hands it to the current reporter. With the catch flag set only
// the error-occurred flag is raised.
void Error_Runtime(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fatal error of the interpreter: raises the error-occurred flag; with the catch flag set
// the interpreter is told to stop the running code, else the message is reported as by the
// default reporter and the run ends (a child run's game with -100, else the process with
// exit code -1).
void Error_RuntimeVM(void* vm, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Moves the interpreter `vm` to the end of its code (the interpreter installs it).
using ErrorInterpreterStop = void (*)(void* vm);
void Error_SetInterpreterStop(ErrorInterpreterStop stop);

// Installs a reporter (tests and fuzz targets; null restores the default one, which the program
// keeps); returns the previous reporter.
ErrorReporter Error_SetReporter(ErrorReporter reporter);

// The default reporter: keeps the message, makes a fatal report of it and ends the run
// (a child run ends its game with -100, else the process exits with code 1).
void Error_DefaultReporter(const char* message);

// The last message the default reporter received ("" before any).
const char* Error_LastMessage();

// Builds the report text of a message into `out` (at most ERROR_REPORT_MAX bytes with
// the terminator); gives its length.
size_t Error_BuildReport(const char* message, bool fatal, char* out, size_t size);
// Builds the report and, unless the fatal latch is set, displays it.
void Error_ReportRuntime(const char* message, bool fatal);
// Shows (dialog hook), logs ("ERROR!!! :: %s\n" on the error console) and keeps a report;
// a fatal one sets the latch and asks the main loop to end the game with -400.
void Error_Display(const char* text, bool fatal);
// The dialog's text: a rule of 43 underscores, every line end turned into CR LF and every
// tab into seven blanks. Gives the length written (cut to the size).
size_t Error_BuildDialogText(const char* text, char* out, size_t size);

// ---- context of the report -----------------------------------------------------------

// Set by the event dispatcher (and shader compilation) before running code.
struct ErrorEventContext {
    int32_t eventType;    // ERROR_EVENT_SHADER, ERROR_EVENT_TIMELINE or an event type
    int32_t eventNumber;  // sub-event, or the moment of a timeline
    int32_t objectIndex;  // object, or timeline index
    int32_t actionNumber; // zero-based; reports count from 1
    const char* shaderName;
    bool fragmentStage;
};
extern ErrorEventContext g_ErrorContext;

// Where interpreted code stands when it is running (the interpreter installs this).
struct ErrorCodePosition {
    const char* codeName;
    int32_t line;           // -1 without line information
    const char* sourceLine; // the source line's text, may be null
};

struct ErrorNameHooks {
    const char* (*eventName)(int32_t type, int32_t sub); // null: "<event>"
    const char* (*objectName)(int32_t objectIndex);      // null: "<undefined>"
    const char* (*timelineName)(int32_t timelineIndex);  // null: "<undefined>"
    bool (*interpretedPosition)(ErrorCodePosition* out); // null or false: none running
};

// ---- display and run hooks -------------------------------------------------------------

// Shows the dialog text; true when the user chose Abort.
using ErrorDialog = bool (*)(const char* dialogText, bool ignoreAllowed);

struct ErrorRunHooks {
    ErrorDialog showDialog;               // null: no dialog (headless, no display)
    void (*leaveFullScreen)();            // before a dialog
    void (*clearInput)();                 // after a report
    void (*endGame)(int32_t newRoomCode); // sets the new-room code (and wakes the main loop)
    void (*exitProcess)(int32_t code);    // null: the run is not ended here
};

// ---- error state ------------------------------------------------------------------------

struct ErrorState {
    bool errorOccurred; // stops the running code
    bool catchErrors;   // set by the debugger link: errors are only flagged
    bool fatalLatch;    // a fatal report was made; later reports are dropped
    bool errorShown;
    bool showErrors; // dialogs are shown (off with headless runs)
    bool headless;
    bool abortOnAllErrors; // game option: every report is fatal
    bool childRun;         // a game started by another game: end the game, not the process
};
extern ErrorState g_ErrorState;

// The last report (or code error text) kept for the error built-ins; "" before any.
const char* Error_LastText();
void Error_SetLastText(const char* text);
// Clears the latch and the flags of a finished game (a game switch back, tests).
void Error_ResetState();
// Clears only the fatal latch: a game switch back to the returning game reports its errors again.
void Error_ClearLatch();
