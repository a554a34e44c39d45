// Swaps the three process-wide consoles for ones that keep their text, for the lifetime of the
// object, so that tests can compare exact log output.
#pragma once

#include "core/Console_Output.h"

#include <string>
#include <vector>

// Keeps every output's text; `onOutput`, when set, is handed each output's text as well.
class CapturingConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    std::string text;
    void (*onOutput)(const std::string& output) = nullptr;
};

class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    CapturingConsole startup, debug, error;

private:
    tagIConsole* saved_startup_;
    tagIConsole* saved_debug_;
    tagIConsole* saved_error_;
};

// The error reports in an error console's text: each the text after an "ERROR!!! :: " marker,
// up to the next marker.
std::vector<std::string> ConsoleErrorReports(const std::string& errorConsoleText);
