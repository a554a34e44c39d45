/*
 * Turns a runtime error into a report, shows and logs it, and ends the run through the hooks.
 * Error_Runtime formats the message for the current reporter; the default one goes through
 * Error_ReportRuntime, Error_BuildReport and Error_Display, and then calls EndRun. Error_RuntimeVM
 * takes the same path without asking the reporter. The flags in g_ErrorState steer each step:
 * catchErrors stops an error before it is reported, and fatalLatch drops the reports after a fatal
 * one. The hooks may return, so code after an error call must be ready to run.
 */
#include "core/Error_Runtime.h"

#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/vm/VM_StackTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

ErrorEventContext g_ErrorContext = {0, 0, -1, 0, nullptr, false};
ErrorState g_ErrorState = {false, false, false, false, true, false, false, false};

namespace {
ErrorReporter s_reporter = &Error_DefaultReporter;
// Holds the bare message, cut to the buffer, while LastText holds the complete report text or
// whatever Error_SetLastText stored.
char s_lastMessage[ERROR_MESSAGE_MAX] = "";
// Kept for the whole process (never destroyed): a report may still be made while statics
// are torn down at exit.
std::string& LastText() {
    static std::string* text = new std::string();
    return *text;
}
// While this is null, a caught interpreter error only raises errorOccurred.
ErrorInterpreterStop s_interpreterStop = nullptr;

// Step 4 of a fatal error: a child run ends its game, else the process ends.
void EndRun(int32_t exitCode) {
    // A child run does not fall back to exitProcess: without an endGame hook nothing happens here.
    // After a fresh fatal report endGame is called twice, first with -400 by Error_Display and
    // then with -100 here.
    if (g_ErrorState.childRun) {
        if (Core_Hooks().errors.run.endGame != nullptr) Core_Hooks().errors.run.endGame(ERROR_ROOM_END_GAME);
    } else if (Core_Hooks().errors.run.exitProcess != nullptr) {
        Core_Hooks().errors.run.exitProcess(exitCode);
    }
}

constexpr const char kHashRule[] =
    "############################################################################################\n";
constexpr const char kDashRule[] =
    "--------------------------------------------------------------------------------------------\n";
constexpr const char kDialogRule[] = "___________________________________________";
// Each report rule is 92 signs, a line feed and the terminator, 94 bytes; the dialog rule is 43
// signs and the terminator, with its line ends added by Error_BuildDialogText.
static_assert(sizeof kHashRule == 94 && sizeof kDashRule == 94 && sizeof kDialogRule == 44);

// Appends formatted text to a bounded buffer; the text is cut at the end of the buffer.
struct ReportWriter {
    char* out;
    size_t size;
    size_t used = 0;

    void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Only the terminator's byte is left, so further text is dropped.
        if (used + 1 >= size) return;
        va_list args;
        va_start(args, format);
        int written = std::vsnprintf(out + used, size - used, format, args);
        va_end(args);
        if (written < 0) return;
        // vsnprintf gives the length the full text would have had, so a cut text pushes `used`
        // past the end and it must be pulled back. With size 10 and used 6, appending 8 characters
        // gives 14, which becomes 9, the place of the terminator.
        used += static_cast<size_t>(written);
        if (used >= size) used = size - 1;
    }
};

const char* OrUndefined(const char* text) {
    return text != nullptr ? text : "<undefined>";
}

// The decimal number at the end of a compiled object-event name ("..._Step_0": 0), or -1.
int32_t TrailingNumber(const char* name) {
    size_t end = std::strlen(name);
    size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // Nine digits at most keep the value inside int32_t; a longer run of digits counts as no
    // number.
    if (start == end || end - start > 9) return -1;
    return static_cast<int32_t>(std::strtol(name + start, nullptr, 10));
}
} // namespace

void Error_Runtime(const char* format, ...) {
    // Tested before formatting, so a caught error costs no formatting and does not reach the
    // reporter. On the uncaught path errorOccurred is not raised here, unlike in Error_RuntimeVM.
    if (g_ErrorState.catchErrors) {
        g_ErrorState.errorOccurred = true;
        return;
    }
    char message[ERROR_MESSAGE_MAX] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    s_reporter(message);
}

ErrorReporter Error_SetReporter(ErrorReporter reporter) {
    ErrorReporter previous = s_reporter;
    // Null becomes the default reporter, so s_reporter is never null and Error_Runtime can call it
    // without a test.
    s_reporter = reporter != nullptr ? reporter : &Error_DefaultReporter;
    return previous;
}

void Error_DefaultReporter(const char* message) {
    // The message goes through "%s" because it is already formatted and may contain percent signs.
    // It is stored before the catch test, so Error_LastMessage knows it even when no report
    // follows.
    std::snprintf(s_lastMessage, sizeof s_lastMessage, "%s", message);
    if (g_ErrorState.catchErrors) return; // the catch flag may be set while formatting
    Error_ReportRuntime(message, true);
    // Runs even if the latch made Error_Display drop the report.
    EndRun(1);
}

void Error_RuntimeVM(void* vm, const char* format, ...) {
    // Raised before the catch test, so the flag is set on both paths.
    g_ErrorState.errorOccurred = true;
    if (g_ErrorState.catchErrors) {
        if (s_interpreterStop != nullptr) s_interpreterStop(vm);
        return;
    }
    char message[ERROR_MESSAGE_MAX] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    if (g_ErrorState.catchErrors) return;
    std::snprintf(s_lastMessage, sizeof s_lastMessage, "%s", message);
    // An installed reporter is passed over here: a collector set with Error_SetReporter does not
    // receive interpreter errors.
    Error_ReportRuntime(message, true);
    EndRun(-1);
}

void Error_SetInterpreterStop(ErrorInterpreterStop stop) {
    s_interpreterStop = stop;
}

const char* Error_LastMessage() {
    return s_lastMessage;
}

size_t Error_BuildReport(const char* message, bool fatal, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    // The smaller of the caller's size and ERROR_REPORT_MAX is the limit; a longer report is cut,
    // still terminated.
    ReportWriter report{out, size < ERROR_REPORT_MAX ? size : ERROR_REPORT_MAX};
    const char* prefix = fatal ? "FATAL " : "";
    if (message == nullptr) message = "";

    int32_t actionNumber = g_ErrorContext.actionNumber + 1;
    ErrorCodePosition position{};
    // A position without a code name counts as not interpreted, since the name is compared and
    // printed below.
    bool interpreted = Core_Hooks().errors.names.interpretedPosition != nullptr &&
                       Core_Hooks().errors.names.interpretedPosition(&position) && position.codeName != nullptr;
    if (interpreted && std::strncmp(position.codeName, "vtl_Object", 10) == 0) {
        int32_t number = TrailingNumber(position.codeName);
        // The number in the name replaces the count from the context as it stands, with no 1
        // added: a name ending in "_12" reports action number 12.
        if (number >= 0) actionNumber = number;
    }

    report.Append("%s", kHashRule);
    // The shader text has its own fixed "FATAL" and uses neither the prefix nor the action number.
    if (g_ErrorContext.eventType == ERROR_EVENT_SHADER) {
        report.Append("FATAL ERROR in %s Shader compilation\n\nShaderName: %s\n\n\n%s\n",
                      g_ErrorContext.fragmentStage ? "Fragment" : "Vertex", OrUndefined(g_ErrorContext.shaderName),
                      message);
    } else if (g_ErrorContext.eventType == ERROR_EVENT_TIMELINE) {
        const char* timeline = Core_Hooks().errors.names.timelineName != nullptr
                                   ? Core_Hooks().errors.names.timelineName(g_ErrorContext.objectIndex)
                                   : nullptr;
        report.Append("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix, actionNumber,
                      g_ErrorContext.eventNumber, OrUndefined(timeline), message);
    } else {
        const char* event =
            Core_Hooks().errors.names.eventName != nullptr
                ? Core_Hooks().errors.names.eventName(g_ErrorContext.eventType, g_ErrorContext.eventNumber)
                : nullptr;
        const char* object = Core_Hooks().errors.names.objectName != nullptr
                                 ? Core_Hooks().errors.names.objectName(g_ErrorContext.objectIndex)
                                 : nullptr;
        report.Append("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix, actionNumber,
                      event != nullptr ? event : "<event>", OrUndefined(object), message);
    }
    report.Append("\n");
    if (interpreted) {
        if (position.line >= 0)
            report.Append(" at %s (line %d) - %s\n", position.codeName, position.line,
                          position.sourceLine != nullptr ? position.sourceLine : "");
        else
            report.Append("at %s\n", position.codeName);
    }
    report.Append("%s", kHashRule);
    report.Append("%s", kDashRule);
    // Walks from the head of the chain through `previous`; a negative line means that the frame
    // has no line to print.
    for (const StackTraceFrame* frame = g_pStackTraceHead; frame != nullptr; frame = frame->previous) {
        const char* name = frame->name != nullptr ? frame->name : "";
        if (frame->line >= 0)
            report.Append("called from - %s (line %d)\n", name, frame->line);
        else
            report.Append("called from - %s\n", name);
    }
    return report.used;
}

void Error_ReportRuntime(const char* message, bool fatal) {
    // Reports are cut at 32 KB; the buffer lives on the heap to keep the stack small.
    std::string text(ERROR_REPORT_MAX, '\0');
    size_t length = Error_BuildReport(message, fatal, text.data(), text.size());
    text.resize(length);
    if (!g_ErrorState.fatalLatch) Error_Display(text.c_str(), fatal);
}

void Error_Display(const char* text, bool fatal) {
    // Tested here as well as in Error_ReportRuntime, because this function can be called directly.
    if (g_ErrorState.fatalLatch) return;
    if (text == nullptr) text = "";
    // Must come before the dialog, which gets !fatal as its permission to offer Ignore.
    if (g_ErrorState.abortOnAllErrors) fatal = true;
    if (!g_ErrorState.headless) {
        if (Core_Hooks().errors.run.leaveFullScreen != nullptr) Core_Hooks().errors.run.leaveFullScreen();
        if (g_ErrorState.showErrors && Core_Hooks().errors.run.showDialog != nullptr) {
            // Worst case: every character a tab (seven blanks) plus the rule.
            std::string dialog(std::strlen(text) * 7 + 64, '\0');
            // The buffer is large enough for the whole text: the heading takes 47 characters,
            // leaving 17 of the extra 64 for the terminator and slack, and a single line end grows
            // to two characters only.
            dialog.resize(Error_BuildDialogText(text, dialog.data(), dialog.size()));
            bool abort = Core_Hooks().errors.run.showDialog(dialog.c_str(), !fatal);
            // Choosing Abort turns an ordinary error into a fatal one, so the latch and endGame
            // below apply to it too.
            if (abort) fatal = true;
        }
    } else if (g_ErrorState.showErrors) {
        // A headless run shows no dialog: the report is left where the dialog's text goes when no
        // dialog can be shown.
        Console_WriteUnshownBox(nullptr, text);
    }
    if (Core_Hooks().errors.run.clearInput != nullptr) Core_Hooks().errors.run.clearInput();
    LastText() = text;
    // With the catch flag set the text stays off the error console, but it is still kept for
    // Error_LastText.
    if (!g_ErrorState.catchErrors) g_ErrorConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorState.errorShown = true;
    if (fatal) {
        // Set before endGame, so an error raised while that hook runs is not reported again.
        g_ErrorState.fatalLatch = true;
        if (Core_Hooks().errors.run.endGame != nullptr) Core_Hooks().errors.run.endGame(ERROR_ROOM_FATAL);
    }
}

size_t Error_BuildDialogText(const char* text, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t used = 0;
    auto put = [&](char c) {
        // One byte stays free for the terminator. With size 50, the 47 characters of the heading
        // leave room for two characters of the text.
        if (used + 1 < size) out[used++] = c;
    };
    put('\r');
    put('\n');
    for (const char* rule = kDialogRule; *rule != '\0'; ++rule) put(*rule);
    put('\r');
    put('\n');
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            // A CR or LF directly after the first belongs to the same line end, so blank
            // lines show as single line breaks.
            if (p[1] == '\r' || p[1] == '\n') ++p;
            put('\r');
            put('\n');
        } else if (*p == '\t') {
            for (int i = 0; i < 7; ++i) put(' ');
        } else {
            put(*p);
        }
    }
    out[used] = '\0';
    return used;
}

const char* Error_LastText() {
    // The pointer holds until the next report or Error_SetLastText changes the string.
    return LastText().c_str();
}
void Error_SetLastText(const char* text) {
    LastText() = text != nullptr ? text : "";
}

void Error_ClearLatch() {
    g_ErrorState.fatalLatch = false;
}

void Error_ResetState() {
    // The settings catchErrors, showErrors, headless, abortOnAllErrors and childRun stay, as does
    // the last text.
    g_ErrorState.errorOccurred = false;
    g_ErrorState.fatalLatch = false;
    g_ErrorState.errorShown = false;
}
