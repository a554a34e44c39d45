// What built-ins report while a test calls them. Made, it resets the runtime-error state (headless,
// so that nothing waits on a dialog), keeps the three consoles' text and collects the messages of
// the runtime-error reporter; when it goes, the consoles and the reporter are given back and the
// state is reset again.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Value_TestSupport.h"
#include "support/Console_Capture.h"

#include <memory>
#include <string>
#include <vector>

class BuiltinReports {
public:
    BuiltinReports() {
        Error_ResetState();
        g_ErrorState.headless = true;
        console_ = std::make_unique<ConsoleCapture>();
        fatal_ = std::make_unique<ErrorCapture>();
    }
    ~BuiltinReports() {
        fatal_.reset();
        console_.reset();
        Error_ResetState();
    }
    BuiltinReports(const BuiltinReports&) = delete;
    BuiltinReports& operator=(const BuiltinReports&) = delete;

    // The non-fatal reports so far, each the report text that ends in its message.
    std::vector<std::string> Reports() const { return ConsoleErrorReports(console_->error.text); }
    // True when exactly one report was made and it carries the message.
    bool ReportedOnly(const std::string& message) const {
        const std::vector<std::string> reports = Reports();
        return reports.size() == 1 && reports[0].find(message) != std::string::npos;
    }
    // Forgets the reports and the fatal messages so far.
    void Clear() {
        console_->error.text.clear();
        fatal_->Clear();
    }

    ConsoleCapture& Consoles() { return *console_; }
    const ConsoleCapture& Consoles() const { return *console_; }
    const ErrorCapture& Fatal() const { return *fatal_; }

private:
    std::unique_ptr<ConsoleCapture> console_;
    std::unique_ptr<ErrorCapture> fatal_;
};
