// What the interpreter does for a connected debugger.
//
// While the debugger link has a server (VMDebuggerHooks::attached, core's hook `debugger.interpreter`), every run uses
// the debug loop: the same instructions with the debugger's service every 20000 instructions (when more than half a
// second passed since it was last served), stepping by source lines, and the breakpoints. A run that meets a breakpoint
// in the fast loop goes on in the debug loop.
//
// A breakpoint is the break word put in place of an instruction's prepared word
// (VMBuffer::PrepareBreakpoint; the bytes are never written). When the interpreter meets one, the
// debugger link decides (its condition), disarms every breakpoint and holds the game in its
// paused loop; the interpreter then runs the instruction as the bytes give it and arms the
// breakpoints again after it.
#pragma once

#include <cstdint>

class CCode;
class VMBuffer;
struct VMFrame;
struct VMInstruction;

// The step the debugger asked for: mode -1 none, 0 into (the next line anywhere), 1 over (the
// next line at this call depth or shallower), 2 out (shallower, or as deep in another code).
struct VMDebugState {
    int32_t stepMode = -1;
    int32_t stepLine = -1;
    const CCode* stepCode = nullptr;
    int32_t stepDepth = 0;
};
extern VMDebugState g_VMDebug;

struct VMDebuggerHooks {
    bool (*attached)();           // the debug loop runs while true
    void (*tick)();               // the debugger's service
    int64_t (*lastServiceTime)(); // when it was last served (clock microseconds)
    bool (*runPausedLoop)();      // holds the game until it is released; true when a step was asked
    // A breakpoint word met at `offset` of `buffer`: whether the debugger had one there. When it
    // had, it has disarmed every breakpoint (and held the game when the breakpoint broke).
    bool (*breakpoint)(const VMFrame& frame, uint32_t offset);
    void (*arm)(); // arms every breakpoint again
};
// (Core's hooks `debugger.interpreter`: the debugger link gives them while it has a server.)

// Instructions between two looks at the debugger's service time, and the time that must pass.
constexpr int32_t VM_DEBUG_SERVICE_INSTRUCTIONS = 20000;
constexpr int64_t VM_DEBUG_SERVICE_MICROSECONDS = 500000;

// The source line of instruction `instruction` of the frame's code: from its debug table and
// text when it has them, else the instruction's byte offset (each instruction a line of its
// own); -1 past the end.
int32_t VM_DebugLine(const VMFrame& frame, uint32_t instruction);
// The source line of instruction `instruction` of `buffer`, the bytecode of `code`, from the
// code's debug table and text; -1 without them and past the end.
int32_t VM_CodeLine(const CCode* code, const VMBuffer* buffer, uint32_t instruction);
// The call depth of the frame across every run: its own nested calls and, for each older run,
// one more than that run's.
int32_t VM_DebugDepth(const VMFrame& frame);
