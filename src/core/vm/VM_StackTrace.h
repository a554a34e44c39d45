// The stack-trace chain: one frame per running compiled function (its name and the line
// of the running statement) and per built-in called from bytecode (its name, line -1),
// linked innermost first through one global head. Error reports walk it.
#pragma once

#include <cstdint>

struct StackTraceFrame {
    StackTraceFrame* previous; // null at the bottom
    const char* name;
    int32_t line; // -1: no line (built-ins, interpreted calls)
};

extern StackTraceFrame* g_pStackTraceHead;

// Links a frame as the head for its lifetime and unlinks it on every exit path.
class StackTraceScope {
public:
    StackTraceScope(const char* name, int32_t line) : frame_{g_pStackTraceHead, name, line} {
        g_pStackTraceHead = &frame_;
    }
    ~StackTraceScope() { g_pStackTraceHead = frame_.previous; }
    StackTraceScope(const StackTraceScope&) = delete;
    StackTraceScope& operator=(const StackTraceScope&) = delete;

    // Before each statement: the statement's source line.
    void SetLine(int32_t line) { frame_.line = line; }
    const StackTraceFrame& Frame() const { return frame_; }

private:
    StackTraceFrame frame_;
};
