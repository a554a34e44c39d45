#include "scriptobjects/JS_Exceptions.h"

#include "core/Error_Runtime.h"
#include "core/vm/VM_Frame.h"
#include "scriptobjects/JS_Convert.h"

#include <string>

RValue JS_CurrentException = {{0}, 0, VALUE_UNDEFINED};
bool JS_ExceptionPending = false;
bool JS_Unwinding = false;
VMFrame* JS_HandlerFrame = nullptr;

namespace {

// The call level of JS_HandlerFrame that catches (its depth).
int32_t s_handlerDepth = 0;
// Set while the unhandled exception is turned into text (its toString may throw again).
bool s_reporting = false;

// The handler list of a call level of the frame: the running level's, or a caller's.
VMTryHandler* LevelHandlers(const VMFrame& frame, int32_t level) {
    if (level == frame.depth) return frame.handlers;
    return frame.calls[static_cast<size_t>(level)].handlers;
}

bool HasPosition(const VMTryHandler* handler) {
    return handler != nullptr && (handler->catchOffset != -1 || handler->finallyOffset != -1);
}

// Stops every running interpreter run (after the fatal report, for a run the report does not end).
void StopRuns() {
    for (VMFrame* frame = g_pCurrentVMFrame; frame != nullptr; frame = frame->older) {
        frame->halted = true;
        frame->ip = VM_HALT_IP;
    }
}

} // namespace

void JS_Throw(const RValue& value) {
    RValue_Assign(JS_CurrentException, value);
    JS_CurrentException.flags = 0;
    JS_ExceptionPending = true;
    JS_UnwindToHandler();
}

void JS_UnwindToHandler() {
    for (VMFrame* frame = g_pCurrentVMFrame; frame != nullptr; frame = frame->older) {
        const int32_t levels = static_cast<int32_t>(frame->calls.size());
        for (int32_t level = frame->depth; level >= 0; --level) {
            if (level != frame->depth && level >= levels) continue;
            if (!HasPosition(LevelHandlers(*frame, level))) continue;
            JS_HandlerFrame = frame;
            s_handlerDepth = level;
            JS_Unwinding = true;
            return;
        }
    }
    JS_Unwinding = false;
    JS_ReportUnhandled();
}

void JS_ReportUnhandled() {
    std::string text = "[[unknown]]";
    if (!s_reporting) {
        s_reporting = true;
        RValue converted = make_undefined();
        if (F_JS_ToString(converted, JS_CurrentException) == 0 && RValue_Kind(converted) == VALUE_STRING) {
            const char* chars = RValue_GetText(converted);
            text = chars != nullptr ? chars : "";
        }
        RValue_Free(converted);
        s_reporting = false;
    }
    // The text of the exception is a value of the game's: it is never read as a format.
    Error_Runtime("Unable to find a handler for exception %s", text.c_str());
    JS_Unwinding = false;
    JS_ExceptionPending = false;
    StopRuns();
}

bool JS_CatchException(const VMFrame& frame, int32_t* stackPosition, RValue* exception, int32_t* offset) {
    if (!JS_Unwinding || &frame != JS_HandlerFrame || frame.depth != s_handlerDepth) return false;
    const VMTryHandler* head = frame.handlers;
    if (!HasPosition(head)) return false;
    *offset = head->catchOffset != -1 ? head->catchOffset : head->finallyOffset;
    *stackPosition = frame.floor;
    *exception = RValue_Copy(JS_CurrentException);
    JS_Unwinding = false;
    return true;
}

void JS_FinishCatch() {
    JS_ExceptionPending = false;
    JS_HandlerFrame = nullptr;
}

void JS_ResetExceptions() {
    RValue_Free(JS_CurrentException);
    JS_ExceptionPending = false;
    JS_Unwinding = false;
    JS_HandlerFrame = nullptr;
    s_handlerDepth = 0;
}
