/*
 * Formats console output into kept text, puts such consoles in place of the three global ones for
 * an object's lifetime, and splits the kept error text into reports.
 */
#include "support/Console_Capture.h"

#include <cstdarg>
#include <cstdio>

void CapturingConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up the list it is given, so it gets a copy and `args` stays fresh for the
    // real pass.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        // The extra byte takes the terminating zero that vsnprintf writes; pop_back drops it
        // again.
        std::string line(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, args);
        line.pop_back();
        text += line;
        if (onOutput != nullptr) onOutput(line);
    }
    va_end(args);
}

ConsoleCapture::ConsoleCapture()
    : saved_startup_(g_StartupConsole), saved_debug_(g_DebugConsole), saved_error_(g_ErrorConsole) {
    g_StartupConsole = &startup;
    g_DebugConsole = &debug;
    g_ErrorConsole = &error;
}

ConsoleCapture::~ConsoleCapture() {
    g_StartupConsole = saved_startup_;
    g_DebugConsole = saved_debug_;
    g_ErrorConsole = saved_error_;
}

std::vector<std::string> ConsoleErrorReports(const std::string& text) {
    std::vector<std::string> reports;
    const std::string marker = "ERROR!!! :: ";
    size_t at = text.find(marker);
    while (at != std::string::npos) {
        const size_t next = text.find(marker, at + marker.size());
        const size_t start = at + marker.size();
        // Text before the first marker is dropped: "xERROR!!! :: aERROR!!! :: b" gives "a" and
        // "b".
        reports.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
        at = next;
    }
    return reports;
}
