/*
 * Holds the step state and the installed debugger hooks, and gives the source line and overall
 * call depth that stepping compares.
 */
#include "core/vm/VM_Debugger.h"

#include "core/vm/VM_Debug.h"
#include "core/vm/VM_Frame.h"

VMDebugState g_VMDebug;

namespace {
VMDebuggerHooks s_hooks{};
} // namespace

void VM_SetDebuggerHooks(const VMDebuggerHooks& hooks) {
    s_hooks = hooks;
}

const VMDebuggerHooks& VM_DebuggerHooks() {
    return s_hooks;
}

int32_t VM_DebugLine(const VMFrame& frame, uint32_t instruction) {
    if (frame.instructions == nullptr || instruction >= frame.count) return -1;
    const uint32_t offset = frame.instructions[instruction].offset;
    DebugPair pair;
    if (frame.text != nullptr && frame.text[0] != '\0' && DebugInfo_FindEntry(frame.debug, offset, &pair)) {
        const int32_t line = DebugInfo_GetLineNumber(&pair, frame.text, nullptr);
        // A negative line from the text falls through to the byte offset.
        if (line >= 0) return line;
    }
    return static_cast<int32_t>(offset);
}

int32_t VM_DebugDepth(const VMFrame& frame) {
    int32_t depth = frame.depth;
    // Each older run adds its depth plus 1: depth 1 over an older run at depth 2 gives 4.
    for (const VMFrame* older = frame.older; older != nullptr; older = older->older) depth += older->depth + 1;
    return depth;
}
