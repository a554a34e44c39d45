/*
 * Builds debug_get_callstack's array by walking the stack-trace list from g_pStackTraceHead along
 * each frame's previous link, one string element per frame, and registers that built-in in the
 * module's table.
 */
#include "core/vm/VM_Builtins.h"

#include "core/VM_StackTrace.h"

#include <string>

void F_DebugGetCallstack(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(result);
    int32_t column = 0;
    for (const StackTraceFrame* frame = g_pStackTraceHead; frame != nullptr; frame = frame->previous) {
        std::string text = frame->name != nullptr ? frame->name : "";
        if (frame->line >= 0) text += ":" + std::to_string(static_cast<int64_t>(frame->line) + 1);
        RValue element = make_string(text.c_str());
        RValue_ArraySet(result, element, column++);
        RValue_Free(element);
    }
    if (column == 0) RValue_ArraySet(result, make_real(0), 0);
}

namespace {
const BuiltinImpl kVMBuiltins[] = {
    {"debug_get_callstack", F_DebugGetCallstack},
};
} // namespace

BuiltinImplList VM_Builtins() { return MakeBuiltinImplList(kVMBuiltins); }
