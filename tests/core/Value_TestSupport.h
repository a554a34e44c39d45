// Shared helpers of the value-model tests: capture of runtime-error messages and
// short constructors of values.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Value_RValue.h"

#include <string>
#include <vector>

// Installs a reporter that keeps every message; restores the previous one when done.
class ErrorCapture {
public:
    ErrorCapture() {
        messages().clear();
        previous_ = Error_SetReporter(&Record);
    }
    ~ErrorCapture() { Error_SetReporter(previous_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    const std::vector<std::string>& Messages() const { return messages(); }
    // The only message so far ("" when none, "<n messages>" when several).
    std::string Only() const {
        if (messages().empty()) return "";
        if (messages().size() > 1) return "<" + std::to_string(messages().size()) + " messages>";
        return messages().front();
    }
    void Clear() { messages().clear(); }

private:
    static std::vector<std::string>& messages() {
        static std::vector<std::string> kept;
        return kept;
    }
    static void Record(const char* message) { messages().emplace_back(message); }
    ErrorReporter previous_;
};

// A value that releases itself at the end of a test.
struct ScopedValue {
    RValue v;
    ScopedValue() : v(make_undefined()) {}
    explicit ScopedValue(const RValue& taken) : v(taken) {}
    ~ScopedValue() { RValue_Free(v); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    RValue* operator->() { return &v; }
};
