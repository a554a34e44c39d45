/*
 * Gives the debugger source lines and call depth for interpreter frames, using the debug table and
 * source text of the frame's code entry.
 */
#include "core/vm/VM_Debugger.h"

#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/vm/VM_Debug.h"
#include "core/vm/VM_Frame.h"

VMDebugState g_VMDebug;

int32_t VM_DebugLine(const VMFrame& frame, uint32_t instruction) {
    if (frame.instructions == nullptr || instruction >= frame.count) return -1;
    const int32_t line = VM_CodeLine(frame.code, frame.buffer, instruction);
    // Without a source line the instruction's byte offset stands in, so callers can't tell the two
    // apart.
    return line >= 0 ? line : static_cast<int32_t>(frame.instructions[instruction].offset);
}

int32_t VM_CodeLine(const CCode* code, const VMBuffer* buffer, uint32_t instruction) {
    if (code == nullptr || buffer == nullptr || buffer->m_instructions == nullptr ||
        instruction >= static_cast<uint32_t>(buffer->m_instructionCount))
        return -1;
    const char* text = code->m_text;
    DebugPair pair;
    // The lookup must come before any use of `pair`, which stays unset when it fails.
    if (text == nullptr || text[0] == '\0' ||
        !DebugInfo_FindEntry(code->m_pDebug, buffer->m_instructions[instruction].offset, &pair))
        return -1;
    return DebugInfo_GetLineNumber(&pair, text, nullptr);
}

int32_t VM_DebugDepth(const VMFrame& frame) {
    int32_t depth = frame.depth;
    // Each older frame adds its own depth plus one: depth 2 over an older frame of depth 1 gives
    // 4.
    for (const VMFrame* older = frame.older; older != nullptr; older = older->older) depth += older->depth + 1;
    return depth;
}
