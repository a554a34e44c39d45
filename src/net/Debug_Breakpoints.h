// The debugger's breakpoints: 256 entries (only the first 255 ever hold one), each the address of
// an instruction's first byte in a code entry's bytes and the condition the IDE sent (a code
// packet; none when empty). Armed, a breakpoint makes every prepared copy of that instruction
// the break word (VMBuffer::PrepareBreakpoint): the interpreter then asks the link
// (Debug_BreakpointHit). Disarmed, the copies are prepared from the bytes again. The bytes are
// never written. While the game runs the breakpoints are armed; the link disarms them while it
// serves the IDE.
#pragma once

#include <cstdint>
#include <vector>

struct VMFrame;

constexpr int32_t DEBUG_BREAKPOINT_SLOTS = 256;

struct DebugBreakpoint {
    const uint8_t* address = nullptr; // null: a free entry
    std::vector<uint8_t> condition;
};

// A breakpoint at the address (an instruction start), with its condition; nothing when the
// address has one already (its condition stays) or the first 255 entries are taken.
void Debug_AddBreakpoint(const uint8_t* address, const uint8_t* condition, uint32_t length);
DebugBreakpoint* Debug_FindBreakpoint(const uint8_t* address);
void Debug_RemoveBreakpoint(const uint8_t* address);
void Debug_ClearBreakpoints();
void Debug_ArmBreakpoints();
void Debug_DisarmBreakpoints();
bool Debug_BreakpointsArmed();
int32_t Debug_BreakpointCount();
const DebugBreakpoint& Debug_BreakpointAt(int32_t slot);
// The interpreter met the break word at `offset` of the frame's code: false when no breakpoint
// stands there; else every breakpoint is disarmed, the condition (if any) decides, and the game
// is held in the paused loop when it breaks.
bool Debug_BreakpointHit(const VMFrame& frame, uint32_t offset);
// Installs the buffer-prepared hook that arms new buffers.
void Debug_InstallBreakpointHooks();
