// debug_get_callstack(): a one-row array of one string per stack-trace frame, innermost first:
// the function's name, then ":" and its line + 1 for frames that have a line; with no frame the
// row holds the single number 0.
#include "core/vm/VM_CallStack.h"

#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Value_RValue.h"
#include "core/vm/VM_StackTrace.h"

namespace {

BUILTIN_ROUTINE(F_DebugGetCallstack) {
    RValue_Free(result);
    result = make_array();
    int32_t index = 0;
    for (const StackTraceFrame* frame = g_pStackTraceHead; frame != nullptr; frame = frame->previous) {
        TextBuilder text;
        TextBuilder_Append(text, frame->name != nullptr ? frame->name : "");
        if (frame->line >= 0) {
            TextBuilder_Append(text, ":");
            TextBuilder_AppendInt(text, int64_t{frame->line} + 1);
        }
        RValue element = make_undefined();
        RValue_SetString(element, TextBuilder_Text(text));
        RefArray_SetValue(result, element, index++);
        RValue_Free(element);
        TextBuilder_Free(text);
    }
    if (index == 0) RefArray_SetValue(result, make_real(0), 0);
}

const BuiltinImpl kCallStackBuiltins[] = {
    {"debug_get_callstack", F_DebugGetCallstack},
};

} // namespace

BuiltinImplList CallStack_Builtins() {
    return MakeBuiltinImplList(kCallStackBuiltins);
}
