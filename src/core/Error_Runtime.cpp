#include "core/Error_Runtime.h"

#include "core/Console_Output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
ErrorReporter s_reporter = &Error_DefaultReporter;
char s_lastMessage[ERROR_MESSAGE_MAX] = "";
} // namespace

void Error_Runtime(const char* format, ...) {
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
    s_reporter = reporter != nullptr ? reporter : &Error_DefaultReporter;
    return previous;
}

void Error_DefaultReporter(const char* message) {
    std::snprintf(s_lastMessage, sizeof s_lastMessage, "%s", message);
    g_ErrorConsole->Output("ERROR!!! :: FATAL ERROR\n\n\n%s\n", message);
}

const char* Error_LastMessage() { return s_lastMessage; }
