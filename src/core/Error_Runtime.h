// Runtime errors of compiled code and built-ins.
//
// Every script-facing error of the value model and the built-ins ends in
// Error_Runtime. It formats the message (cut at 1024 bytes) and hands it to the
// installed reporter. The world subsystem installs the reporter that builds the
// full report (event, object, call stack), shows it and ends the game; until then
// the default reporter logs the message on the error console. Callers always
// carry on with their stated default after Error_Runtime returns.
#pragma once

#include <cstddef>

// Longest message Error_Runtime passes on, terminator included.
constexpr size_t ERROR_MESSAGE_MAX = 1024;

// Receives every formatted runtime-error message.
using ErrorReporter = void (*)(const char* message);

// Formats the message and hands it to the current reporter.
void Error_Runtime(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a reporter (null restores the default one); returns the previous reporter.
ErrorReporter Error_SetReporter(ErrorReporter reporter);

// The default reporter: writes a "FATAL ERROR" report on g_ErrorConsole and keeps the
// message as the last error.
void Error_DefaultReporter(const char* message);

// The last message the default reporter received ("" before any).
const char* Error_LastMessage();
