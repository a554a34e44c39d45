#include "devtools/Debug_Breakpoints.h"

#include "core/Core_Hooks.h"
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Opcodes.h"
#include "devtools/Debug_Commands.h"
#include "devtools/Debug_Link.h"
#include "devtools/Profiler.h"
#include "world/Run_Main.h"

namespace {

DebugBreakpoint s_table[DEBUG_BREAKPOINT_SLOTS];
bool s_armed = false;

// The slots add, find and remove look at (the last one is never used).
constexpr int32_t kUsableSlots = DEBUG_BREAKPOINT_SLOTS - 1;

// Every prepared copy of the instruction that starts at `address` made the break word (or put
// back as its bytes give it).
void PatchAt(VMBuffer* buffer, const uint8_t* address, bool arm) {
    if (buffer->m_code == nullptr || !buffer->Prepared() || address < buffer->m_code ||
        address >= buffer->m_code + buffer->m_length)
        return;
    const int32_t instruction = buffer->InstructionAt(address - buffer->m_code);
    if (instruction < 0 || instruction >= buffer->m_instructionCount) return;
    if (arm)
        buffer->PrepareBreakpoint(instruction);
    else
        buffer->PrepareOriginal(instruction);
}

void PatchEverywhere(const uint8_t* address, bool arm) {
    for (VMBuffer* buffer = VMBuffer_FirstLive(); buffer != nullptr; buffer = buffer->NextLive())
        PatchAt(buffer, address, arm);
}

// A buffer prepared while the breakpoints are armed gets them too.
void ArmNewBuffer(VMBuffer* buffer) {
    if (!s_armed) return;
    for (const DebugBreakpoint& entry : s_table)
        if (entry.address != nullptr) PatchAt(buffer, entry.address, true);
}

bool AnyBreakpoint() {
    for (const DebugBreakpoint& entry : s_table)
        if (entry.address != nullptr) return true;
    return false;
}

// The number a condition's result stands for: numbers and their kinds as they are, anything
// else 0.
double ConditionNumber(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value.real;
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return static_cast<double>(value.i64);
    default:
        return 0.0;
    }
}

// The instruction the frame is at is, as its bytes give it, the break word itself (code that holds
// the breakpoint form of the break instruction): it does nothing, as it does without a debugger.
// Run again as "the instruction the breakpoint stood for", it would meet itself for ever.
bool BytesHoldBreakWord(const VMFrame& frame) {
    if (frame.instructions == nullptr || frame.current >= frame.count) return false;
    const VMInstruction& in = frame.instructions[frame.current];
    return in.handler == VMH_BREAK && VM_WordImmediate(in.word) == 0;
}

} // namespace

void Debug_AddBreakpoint(const uint8_t* address, const uint8_t* condition, uint32_t length) {
    if (address == nullptr || Debug_FindBreakpoint(address) != nullptr) return;
    for (int32_t slot = 0; slot < kUsableSlots; ++slot) {
        DebugBreakpoint& entry = s_table[slot];
        if (entry.address != nullptr) continue;
        entry.address = address;
        entry.condition.assign(condition, condition + (condition != nullptr ? length : 0));
        // Added while the game is held in a dialog: armed at once, like the others.
        if (s_armed) PatchEverywhere(address, true);
        return;
    }
}

DebugBreakpoint* Debug_FindBreakpoint(const uint8_t* address) {
    if (address == nullptr) return nullptr;
    for (int32_t slot = 0; slot < kUsableSlots; ++slot)
        if (s_table[slot].address == address) return &s_table[slot];
    return nullptr;
}

void Debug_RemoveBreakpoint(const uint8_t* address) {
    DebugBreakpoint* entry = Debug_FindBreakpoint(address);
    if (entry == nullptr) return;
    if (s_armed) PatchEverywhere(address, false);
    *entry = DebugBreakpoint{};
}

void Debug_ClearBreakpoints() {
    if (s_armed) Debug_DisarmBreakpoints();
    for (DebugBreakpoint& entry : s_table) entry = DebugBreakpoint{};
    s_armed = false;
}

void Debug_ArmBreakpoints() {
    s_armed = true;
    if (!AnyBreakpoint()) return;
    for (const DebugBreakpoint& entry : s_table)
        if (entry.address != nullptr) PatchEverywhere(entry.address, true);
}

void Debug_DisarmBreakpoints() {
    s_armed = false;
    if (!AnyBreakpoint()) return;
    for (int32_t slot = DEBUG_BREAKPOINT_SLOTS - 1; slot >= 0; --slot)
        if (s_table[slot].address != nullptr) PatchEverywhere(s_table[slot].address, false);
}

bool Debug_BreakpointsArmed() {
    return s_armed;
}

int32_t Debug_BreakpointCount() {
    int32_t count = 0;
    for (const DebugBreakpoint& entry : s_table)
        if (entry.address != nullptr) ++count;
    return count;
}

const DebugBreakpoint& Debug_BreakpointAt(int32_t slot) {
    static const DebugBreakpoint kNone;
    return slot >= 0 && slot < DEBUG_BREAKPOINT_SLOTS ? s_table[slot] : kNone;
}

bool Debug_BreakpointHit(const VMFrame& frame, uint32_t offset) {
    if (frame.buffer == nullptr || frame.buffer->m_code == nullptr) return false;
    const uint8_t* address = frame.buffer->m_code + offset;
    const DebugBreakpoint* entry = Debug_FindBreakpoint(address);
    // The condition is the entry's as it is now: the IDE may remove it while the game is held.
    const std::vector<uint8_t> condition = entry != nullptr ? entry->condition : std::vector<uint8_t>();
    const bool wasArmed = s_armed;
    // Disarmed before the condition runs, so that code it calls never breaks inside it.
    Debug_DisarmBreakpoints();
    if (entry == nullptr) PatchEverywhere(address, false);
    // The bytes' own break word: passed over (the breakpoints as they were), whether or not the
    // IDE set a breakpoint on it.
    const bool bytesBreak = BytesHoldBreakWord(frame);
    // A break word nobody set: the instruction as the bytes give it runs.
    if (entry == nullptr) {
        if (!bytesBreak) return true;
        if (wasArmed) Debug_ArmBreakpoints();
        return false;
    }
    bool breaks = true;
    if (Run_GameInfo().version2 && !condition.empty()) {
        RValue result = make_undefined();
        DebugReader request(condition.data(), condition.size());
        const bool ran = Debug_ExecuteCodePacket(&result, request);
        breaks = !ran || ConditionNumber(result) > 0.5;
        RValue_Free(result);
        if (breaks) Profiler_SetSuspended(true);
    }
    if (breaks && Debug_HasServer()) Debug_RunPausedLoop();
    if (bytesBreak) {
        if (wasArmed) Debug_ArmBreakpoints();
        return false;
    }
    return true;
}

void Debug_InstallBreakpointHooks() {
    CoreHooks core = Core_Hooks();
    core.debugger.bufferPrepared = ArmNewBuffer;
    Core_SetHooks(core);
}
