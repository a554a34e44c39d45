// Code the debugger link runs for the IDE (a watch, a breakpoint's condition, the getter of a
// property it lists) runs apart from the game while a DebugCodeRun lives: an error is only
// flagged (no dialog; the game goes on), no step the IDE asked for stops inside it, a run that
// does not end within the watch step limit counts as failed, and the game's running code is
// hidden from it. That code does not call it: a script exception it raises must never find a
// handler there (the held code would go on at its catch block), nor stop it when nothing
// handles it. The exception is dropped when the run is over, and the state of the game's own
// exception (the game may be held inside a catch block) is given back whole.
#pragma once

#include "core/Value_RValue.h"
#include "core/vm/VM_Debugger.h"

#include <cstdint>

struct VMFrame;

// What a watch, a condition or a listed property answers when its code failed.
constexpr const char DEBUG_UNABLE_TO_EVALUATE[] = "Unable to evaluate";

class DebugCodeRun {
public:
    DebugCodeRun();
    ~DebugCodeRun();
    DebugCodeRun(const DebugCodeRun&) = delete;
    DebugCodeRun& operator=(const DebugCodeRun&) = delete;

    // An error or a script exception since the run began or since the last ClearFailure.
    bool Failed() const;
    // Drops a failure (and the exception that made it), so that the next piece of code starts
    // clean.
    void ClearFailure();

private:
    bool m_savedCatch;
    bool m_savedShow;
    bool m_savedError;
    VMDebugState m_savedStep;
    int64_t m_savedLimit;
    VMFrame* m_savedFrame;
    RValue m_savedException;
    bool m_savedPending;
    bool m_savedUnwinding;
    VMFrame* m_savedHandlerFrame;
};
