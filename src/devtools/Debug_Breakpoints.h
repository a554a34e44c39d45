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
// The interpreter met the break word at `offset` of the frame's code: every breakpoint is
// disarmed, the condition of the one there (if any) decides, and the game is held in the paused
// loop when it breaks. True when the instruction the word stood for is to run next (from its
// bytes); false when the bytes hold the break word themselves, which is then passed over like
// any break of that form without a debugger (the breakpoints armed again if they were).
bool Debug_BreakpointHit(const VMFrame& frame, uint32_t offset);
// Installs the buffer-prepared hook that arms new buffers.
void Debug_InstallBreakpointHooks();
