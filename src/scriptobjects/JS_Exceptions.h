// Script exceptions: the current exception, the search for a try handler through the
// interpreter's frames and call levels, and the hand-over to the level that catches.
//
// A throw stores the value and looks, from the running call level outwards through every
// interpreter frame, for the first level whose newest try handler has a catch or a finally
// block. Found: the exception travels (JS_Unwinding) until that level runs again, which empties
// its stack, takes the exception and goes on at the block; levels and frames in between stop.
// None: the fatal error "Unable to find a handler for exception %s" at once.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

struct VMFrame;

// The value most recently thrown (owned: released by the next throw).
extern RValue JS_CurrentException;
// Set by a throw, cleared only at the end of a catch block.
extern bool JS_ExceptionPending;
// Set while a thrown value travels to its handler.
extern bool JS_Unwinding;
// The frame whose handler was chosen (cleared at the end of a catch block).
extern VMFrame* JS_HandlerFrame;

// Throws the value: stores a copy as the current exception, sets the pending flag, unwinds.
void JS_Throw(const RValue& value);
// Searches for the handler of the current exception from the running frame outwards.
void JS_UnwindToHandler();
// The interpreter's question after an instruction left an exception travelling.
bool JS_CatchException(const VMFrame& frame, int32_t* stackPosition, RValue* exception, int32_t* offset);
// The end of a catch block: the exception is handled.
void JS_FinishCatch();
// Drops the current exception and clears every flag (the library is removed; tests).
void JS_ResetExceptions();
// The fatal report of an exception nothing handles: its text (ToString) in the message.
void JS_ReportUnhandled();
