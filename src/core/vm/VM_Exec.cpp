// The execution loop, the value stack, script and built-in calls, returns and the run's end.
//
// One loop runs every instruction of a run: the hot instructions (constants, locals, number
// arithmetic and comparisons, branches, calls, returns) are handled in the loop itself, the
// others by the handler functions of the other interpreter files. A script call saves the
// caller in a call record and switches the frame to the callee; the loop goes on with the
// callee's instructions.
#include "core/vm/VM_Exec.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Profiler_Marker.h"
#include "core/Script_Table.h"
#include "core/Support_Timer.h"
#include "core/Value_Convert.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_Debug.h"
#include "core/vm/VM_Debugger.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Opcodes.h"
#include "core/vm/VM_ScriptObjects.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

VMFrame* g_pCurrentVMFrame = nullptr;

namespace {

bool s_trace = false;
bool s_dumpCode = false;
uint64_t s_branches = 0;
int64_t s_stepLimit = 0;
int64_t s_steps = 0;
int32_t s_nativeDepth = 0;

// ---- native stack guard ------------------------------------------------------------------

// The lowest address of the calling thread's stack, or 0 when it cannot be known.
uintptr_t NativeStackLow() {
    thread_local uintptr_t low = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return uintptr_t{0};
        void* address = nullptr;
        size_t size = 0;
        const bool ok = pthread_attr_getstack(&attributes, &address, &size) == 0;
        pthread_attr_destroy(&attributes);
        return ok ? reinterpret_cast<uintptr_t>(address) : uintptr_t{0};
    }();
    return low;
}

bool NativeStackNearlyUsed() {
    const uintptr_t low = NativeStackLow();
    if (low == 0) return false;
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here < low || here - low < VM_NATIVE_STACK_MARGIN;
}

// A message box captioned "Stack overflow..." that names the code.
void ShowStackOverflow(const char* codeName) {
    Console_ShowMessageBox("Stack overflow...", codeName != nullptr ? codeName : "");
}

// ---- stack -------------------------------------------------------------------------------

// Releases what an item holds.
void ReleaseItem(VMFrame& f, int32_t at) {
    if (f.types[at] == VM_ITEM_ENV) {
        // Environments are ended innermost first; the item on top is the newest.
        VM_EndEnv(f, true);
        f.stack[at] = make_undefined();
        return;
    }
    RValue_Free(f.stack[at]);
}

bool AllocateStack(VMFrame& f, int32_t capacity) {
    const size_t values = static_cast<size_t>(capacity) + VM_STACK_PADDING;
    f.stack = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * values, __FILE__, __LINE__, false));
    f.types = static_cast<uint8_t*>(MemoryManager::Alloc(values, __FILE__, __LINE__, false));
    if (f.stack == nullptr || f.types == nullptr) return false;
    for (size_t i = static_cast<size_t>(capacity); i < values; ++i) {
        f.stack[i] = make_undefined();
        f.types[i] = VM_TYPE_VAR;
    }
    f.capacity = capacity;
    f.sp = capacity;
    return true;
}

// Grows the stack by one step: the items keep their distance from the end, and every index
// into the stack moves with them.
bool GrowStack(VMFrame& f, int32_t needed) {
    int32_t capacity = f.capacity;
    while (capacity - (f.capacity - f.sp) < needed + VM_STACK_HEADROOM) capacity += VM_STACK_GROWTH;
    if (capacity > VM_MAX_STACK_VALUES) {
        VM_StackOverflow(f);
        return false;
    }
    VMFrame grown;
    if (!AllocateStack(grown, capacity)) {
        VM_StackOverflow(f);
        return false;
    }
    const int32_t delta = capacity - f.capacity;
    const int32_t used = f.capacity - f.sp;
    std::memcpy(grown.stack + f.sp + delta, f.stack + f.sp, sizeof(RValue) * static_cast<size_t>(used));
    std::memcpy(grown.types + f.sp + delta, f.types + f.sp, static_cast<size_t>(used));
    MemoryManager::Free(f.stack);
    MemoryManager::Free(f.types);
    f.stack = grown.stack;
    f.types = grown.types;
    f.capacity = capacity;
    f.sp += delta;
    f.floor += delta;
    f.bottom += delta;
    for (VMCallRecord& call : f.calls) {
        call.floor += delta;
        if (call.savedArgIndex >= 0) call.savedArgIndex += delta;
    }
    if (f.argIndex >= 0) {
        f.argIndex += delta;
        g_pArgumentValues = f.stack + f.argIndex;
    }
    return true;
}

// ---- frame state -------------------------------------------------------------------------

void SetCode(VMFrame& f, CCode* code, VMBuffer* buffer) {
    f.code = code;
    f.buffer = buffer;
    f.instructions = buffer->m_instructions;
    f.count = static_cast<uint32_t>(buffer->m_instructionCount);
}

// The instruction a code entry starts at, or -1 when its start offset is not one.
int32_t StartInstruction(CCode* code, VMBuffer* buffer) {
    if (!buffer->Prepared()) buffer->BuildDispatch();
    return buffer->InstructionAt(code != nullptr ? code->m_startOffset : 0);
}

// Script-object mode: local slot 0 holds the this-object of the run or call (when there is one).
void GiveThisObject(ZOObjectBase* locals, ZOObjectBase* thisObject) {
    if (!ObjectBase_ScriptObjectMode() || thisObject == nullptr || locals == nullptr || !locals->HasSlotArray() ||
        locals->SlotCount() < 1)
        return;
    RValue value = make_object_value(VALUE_OBJECT, thisObject);
    value.flags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_WRITABLE;
    RValue_Assign(locals->Slots()[0], value);
    RValue_Free(value);
}

// A captured locals object (the scope of a function object) is left to the collector. With
// script objects the library releases them (it keeps an arguments object nothing else took for
// the next call).
void ReleaseLocals(ZOObjectBase* locals, bool given) {
    if (given || locals == nullptr || (locals->m_flags & OBJECT_FLAG_CAPTURED) != 0) return;
    const VMScriptObjectLibrary* library = Core_Hooks().scriptObjects.library;
    if (library != nullptr && library->releaseCallLocals != nullptr)
        library->releaseCallLocals(locals);
    else
        ZOObjectBase_Release(locals);
}

// Leaves a nested script call: releases what the callee left on the stack, its arguments, its
// locals and its try handlers, and gives the caller back its state. The caller's stack top is
// then where the call's deepest argument lay.
[[gnu::always_inline]] inline void PopCallFrame(VMFrame& f) {
    const VMCallRecord& call = f.calls.back();
    if (f.handlers != nullptr) VM_FreeTryHandlers(f.handlers);
    f.handlers = call.handlers;
    if (f.sp < f.floor) VM_Drop(f, f.floor - f.sp);
    // The arguments were the callee's; nothing else holds them.
    for (int32_t i = 0; i < call.argCount; ++i) RValue_Free(f.stack[f.sp + i]);
    f.sp += call.argCount;
    ReleaseLocals(f.locals, f.localsGiven);
    --f.depth;
    f.ip = call.ip;
    f.code = call.code;
    f.buffer = call.buffer;
    f.instructions = call.buffer->m_instructions;
    f.count = static_cast<uint32_t>(call.buffer->m_instructionCount);
    f.self = call.self;
    f.other = call.other;
    f.locals = call.locals;
    f.localsGiven = call.localsGiven;
    f.localsPending = call.localsPending;
    f.floor = call.floor;
    f.thisObject = call.thisObject;
    g_pArgumentValues = call.savedArgs;
    g_ArgumentCount = call.savedArgCount;
    f.argIndex = call.savedArgIndex;
    f.calls.pop_back();
    if (Profiler_Active != 0) Profiler_End();
}

} // namespace

void VM_PopCallFrame(VMFrame& f) {
    PopCallFrame(f);
}

void VM_FreeTryHandlers(VMTryHandler* list) {
    while (list != nullptr) {
        VMTryHandler* next = list->next;
        MemoryManager::Free(list);
        list = next;
    }
}

void VM_RunningInstances(const VMFrame& f, CInstance** self, CInstance** other) {
    *self = f.self;
    *other = f.other;
    if (!ObjectBase_ScriptObjectMode()) return;
    auto isInstance = [](CInstance* instance) {
        return instance == nullptr || VM_Object(instance)->m_objectKind == OBJECT_KIND_INSTANCE;
    };
    auto take = [&](CInstance* foundSelf, CInstance* foundOther) {
        *self = foundSelf;
        *other = isInstance(foundOther) ? foundOther : nullptr;
    };
    if (isInstance(f.self)) {
        take(f.self, f.other);
        return;
    }
    for (const VMFrame* frame = &f; frame != nullptr; frame = frame->older) {
        if (frame != &f && isInstance(frame->self)) {
            take(frame->self, frame->other);
            return;
        }
        for (auto call = frame->calls.rbegin(); call != frame->calls.rend(); ++call) {
            if (isInstance(call->self)) {
                take(call->self, call->other);
                return;
            }
        }
    }
    take(nullptr, nullptr);
}

namespace {

// The compiler's internal functions ("@@...@@") take a plain script object as self.
bool IsCompilerHook(const RFunction& record) {
    return record.name[0] == '@' && record.name[1] == '@';
}

// ---- calls -------------------------------------------------------------------------------

// Checks the argument items of a call: `argc` values above the floor.
bool TakeArguments(VMFrame& f, int32_t argc) {
    return VM_Expect(f, argc, VM_TYPE_VAR);
}

void CallBuiltin(VMFrame& f, int32_t index, int32_t argc) {
    const RFunction* record = Function_Record(index);
    if (record == nullptr || record->function == nullptr) {
        VM_Fail(f, "DoCallBuiltin :: function index %d out of range max is %d", index, Function_Count());
        return;
    }
    // The call's own count goes to the built-in, whatever count it was registered with (a short
    // call reads undefined past its arguments, never the items below them).
    if (!TakeArguments(f, argc)) return;
    RValue result = make_real(0);
    CInstance* self = f.self;
    CInstance* other = f.other;
    // A plain script object running as self (a method of script-object mode) never reaches a
    // built-in as an instance; the compiler's own functions take it as it is.
    if (self != nullptr && VM_Object(self)->m_objectKind != OBJECT_KIND_INSTANCE && !IsCompilerHook(*record))
        VM_RunningInstances(f, &self, &other);
    VM_CallBuiltinFromBytecode(self, other, result, argc, index, f.stack + f.sp);
    // A built-in that ran code made (and ended) runs of its own: this run is the current one.
    g_pCurrentVMFrame = &f;
    if (VM_ScriptObjects_ExceptionPending()) {
        RValue_Free(result);
        return;
    }
    VM_Drop(f, argc);
    VM_PushValue(f, RValue_Take(result), VM_TYPE_VAR);
}

void CallExtension(VMFrame& f, int32_t id, int32_t argc) {
    if (!TakeArguments(f, argc)) return;
    RValue result = make_real(0);
    if (!VM_CallExtensionFunction(id - FUNCTION_ID_EXTENSION_BASE, result, argc, f.stack + f.sp)) {
        RValue_Free(result);
        VM_Fail(f, "call to unknown extension function %d", id - FUNCTION_ID_EXTENSION_BASE);
        return;
    }
    VM_Drop(f, argc);
    VM_PushValue(f, RValue_Take(result), VM_TYPE_VAR);
}

// Switches the frame to a called script whose checks have passed: the caller's state goes into
// a call record, the `argc` items on top become the callee's arguments.
[[gnu::always_inline]] inline void EnterScript(VMFrame& f, CCode* code, VMBuffer* buffer, int32_t start, int32_t argc,
                                               ZOObjectBase* localsPrototype, ZOObjectBase* thisObject) {
    f.calls.push_back(VMCallRecord{f.ip, f.buffer, f.code, f.self, f.other, f.locals, f.localsGiven, f.localsPending,
                                   f.floor, argc, g_pArgumentValues, g_ArgumentCount, f.argIndex, f.thisObject,
                                   f.handlers});
    f.handlers = nullptr;
    ++f.depth;
    SetCode(f, code, buffer);
    f.ip = static_cast<uint32_t>(start);
    f.current = f.ip; // what the callee allocates before its first instruction is its start's
    f.localsGiven = false;
    if (thisObject != nullptr) f.thisObject = thisObject;
    if (localsPrototype == nullptr && !ObjectBase_ScriptObjectMode()) {
        // Most scripts never touch a local: the locals object is made on first use.
        f.locals = nullptr;
        f.localsPending = buffer->m_localCount;
    } else {
        f.locals = VM_NewLocalsObject(buffer->m_localCount);
        f.locals->m_prototype = localsPrototype;
        f.localsPending = -1;
        GiveThisObject(f.locals, f.thisObject);
    }
    f.floor = f.sp;
    f.argIndex = f.sp;
    g_pArgumentValues = f.stack + f.sp;
    g_ArgumentCount = argc;
    if (Profiler_Active != 0) Profiler_Begin(PROFILER_CATEGORY_CODE, static_cast<uint32_t>(code->m_index));
}

} // namespace

void VM_CallScript(VMFrame& f, int32_t scriptIndex, int32_t argc, ZOObjectBase* localsPrototype,
                   ZOObjectBase* thisObject) {
    CScript* script = Script_Data(scriptIndex);
    if (script == nullptr) {
        VM_Fail(f, "call to non-existent script\n");
        return;
    }
    if (!TakeArguments(f, argc)) return;
    CCode* code = script->GetCode();
    VMBuffer* buffer = code != nullptr ? code->m_pCode : nullptr;
    if (buffer == nullptr || buffer->m_length <= 0) {
        // A script without bytecode: a compiled script runs with the arguments (and
        // consumes them); anything else gives 0. The arguments leave the stack either way.
        RValue result = make_real(0);
        if (script->GetCompiled() != nullptr) {
            RValue_Free(result);
            Script_Perform(scriptIndex, f.self, f.other, argc, result, f.stack + f.sp);
        }
        VM_Drop(f, argc);
        VM_PushValue(f, RValue_Take(result), VM_TYPE_VAR);
        return;
    }
    if (s_trace) g_DebugConsole->Output("script call = %s\n", Script_Name(scriptIndex));
    if (f.depth >= VM_MAX_CALL_DEPTH) {
        VM_StackOverflow(f);
        return;
    }
    const int32_t start = StartInstruction(code, buffer);
    if (start < 0) {
        VM_Fail(f, "script %s starts at offset %d, which is not an instruction", Script_Name(scriptIndex),
                code->m_startOffset);
        return;
    }
    EnterScript(f, code, buffer, start, argc, localsPrototype, thisObject);
}

namespace {

// Counts a branch or call towards the step limit.
bool CountStep(VMFrame& f) {
    if (s_stepLimit > 0 && ++s_steps > s_stepLimit) {
        VM_Fail(f, "Execution stopped after %lld steps", static_cast<long long>(s_stepLimit));
        return false;
    }
    return true;
}

// Counts an executed branch outside the loop (the loop counts its own): every 4096th pumps the
// window messages.
bool CountBranch(VMFrame& f) {
    if ((s_branches & 0xFFF) == 0xFFF && Core_Hooks().vm.messagePump != nullptr) Core_Hooks().vm.messagePump();
    ++s_branches;
    return CountStep(f);
}

void Branch(VMFrame& f, const VMInstruction& in) {
    if (in.target < 0) {
        VM_Fail(f, "%s :: branch target 0x%08x lies outside the code", VM_OpcodeName(VM_WordOpcode(in.word)),
                static_cast<uint32_t>(in.offset + 4u * static_cast<uint32_t>(VM_WordBranchOffset(in.word))));
        return;
    }
    f.ip = static_cast<uint32_t>(in.target);
}

// The 32-bit truth value a conditional branch pops.
bool PopCondition(VMFrame& f, bool* truth) {
    if (!VM_ExpectCount(f, 1)) return false;
    const uint8_t type = f.types[f.sp];
    if (type != VM_TYPE_BOOL && type != VM_TYPE_INT) {
        VM_Fail(f, "branch condition is a %s item, not a 32-bit truth value", VM_TypeName(type));
        return false;
    }
    *truth = f.stack[f.sp].i32 != 0;
    ++f.sp;
    return true;
}

// The step limit was passed (the count is already past it).
void CountStepFailed(VMFrame& f) {
    VM_Fail(f, "Execution stopped after %lld steps", static_cast<long long>(s_stepLimit));
}

// call of an extension function or of script_execute.
void CallGeneral(VMFrame& f, const VMInstruction& in) {
    const int32_t id = in.operand.i;
    const int32_t argc = in.word & 0xFFFF;
    if (id > FUNCTION_ID_EXTENSION_BASE) {
        CallExtension(f, id, argc);
    } else if (id == FUNCTION_ID_SCRIPT_EXECUTE) {
        // script_execute: the first argument names the script.
        if (argc < 1 || !VM_Expect(f, 1, VM_TYPE_VAR) || !CountStep(f)) return;
        const int32_t script = RValue_ReadInt32(f.stack[f.sp]);
        VM_Drop(f, 1);
        VM_CallScript(f, script, argc - 1, nullptr, nullptr);
    } else {
        VM_Fail(f, "DoCall :: function id %d is not a function", id);
    }
}

// ret and exit (and the end of a called script's code).
void Return(VMFrame& f, const VMInstruction* ret) {
    if (f.depth == 0) {
        // The value stays on the stack: the run's end takes it as the result.
        f.ip = f.count;
        return;
    }
    RValue value = make_real(0);
    uint8_t type = VM_TYPE_VAR;
    if (ret != nullptr) {
        if (!VM_ExpectCount(f, 1)) return;
        if (ret->type1 == VM_TYPE_IMM) {
            value = make_undefined();
        } else {
            if (!VM_Expect(f, 1, ret->type1)) return;
            type = ret->type1;
            RValue_CopyBits(value, f.stack[f.sp]);
            f.stack[f.sp] = make_undefined();
            ++f.sp;
        }
    }
    PopCallFrame(f);
    VM_PushValue(f, value, type);
}

// The top item as the run's result.
void TakeResult(VMFrame& f, RValue* result) {
    if (result == nullptr || f.sp >= f.bottom) return;
    RValue value = make_undefined();
    const uint8_t type = f.types[f.sp];
    const RValue& top = f.stack[f.sp];
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT:
        value = make_real(top.real);
        break;
    case VM_TYPE_INT:
        value = make_real(top.i32);
        break;
    case VM_TYPE_LONG:
        value = make_int64(top.i64);
        break;
    case VM_TYPE_BOOL:
        value = make_bool(top.i32 != 0);
        break;
    case VM_TYPE_VAR:
    case VM_TYPE_STRING:
        RValue_CopyBits(value, top);
        f.stack[f.sp] = make_undefined();
        break;
    default:
        return;
    }
    RValue_Free(*result);
    *result = RValue_Take(value);
}

// Releases everything of the run: nested calls, environments, items, locals, the stack.
void FinishRun(VMFrame& f) {
    while (f.depth > 0) PopCallFrame(f);
    if (f.sp < f.bottom) VM_Drop(f, f.bottom - f.sp);
    while (!f.envs.empty()) VM_EndEnv(f, false);
    for (int32_t i = f.bottom; i < f.capacity; ++i) RValue_Free(f.stack[i]);
    MemoryManager::Free(f.stack);
    MemoryManager::Free(f.types);
    f.stack = nullptr;
    f.types = nullptr;
    ReleaseLocals(f.locals, f.localsGiven);
    f.locals = nullptr;
    VM_FreeTryHandlers(f.handlers);
    f.handlers = nullptr;
}

void InvalidInstruction(VMFrame& f, const VMInstruction& in) {
    switch (in.operand.u) {
    case VM_INVALID_POP_MALFORMED:
        VM_Fail(f, "Pop :: Execution Error - Instruction malformed");
        break;
    case VM_INVALID_CALL_TYPE:
        VM_Fail(f, "DoCall :: Execution Engine type error");
        break;
    case VM_INVALID_OPERAND_PAST_END:
        VM_Fail(f, "%s :: instruction at 0x%08x runs past the end of the code", VM_OpcodeName(VM_WordOpcode(in.word)),
                in.offset);
        break;
    case VM_INVALID_MISSING_OPERAND:
        VM_Fail(f, "%s :: instruction at 0x%08x has no operand", VM_OpcodeName(VM_WordOpcode(in.word)), in.offset);
        break;
    default:
        VM_Fail(f, "%s :: Execution Error - type %d not supported", VM_OpcodeName(VM_WordOpcode(in.word)), in.type1);
        break;
    }
}

// ---- operands of the fused sequences -----------------------------------------------------
// Forced inline: the loop is built twice (with and without the debugger's turn), and in a loop that
// large the compiler left these as calls, which cost the fused sequences a third of their gain.

// The local a push.l reads, when it holds a number.
[[gnu::always_inline]] inline bool LocalNumber(const VMInstruction& push, const RValue* localSlots, uint32_t localCount,
                                               double* out) {
    const uint32_t slot = (push.operand.u & VM_REF_ID_MASK) - static_cast<uint32_t>(VARIABLE_SLOT_BASE);
    if (slot >= localCount || localSlots[slot].kind != VALUE_REAL) return false;
    *out = localSlots[slot].real;
    return true;
}

// The argument an argument read pushes, when it is a number.
[[gnu::always_inline]] inline bool ArgumentNumber(const VMInstruction& push, const RValue* args, uint32_t argCount,
                                                  double* out) {
    const uint32_t n = push.extra - 1u;
    if (n >= argCount || args[n].kind != VALUE_REAL) return false;
    *out = args[n].real;
    return true;
}

// The number the second push of a fused sequence pushes, when it pushes a number: a local, an
// argument, or the constant preparation put into the operator.
[[gnu::always_inline]] inline bool FusedNumber(const VMInstruction* pc, const RValue* localSlots, uint32_t localCount,
                                               const RValue* args, uint32_t argCount, double* out) {
    if (pc[1].handler == VMH_PUSH_LOCAL) return LocalNumber(pc[1], localSlots, localCount, out);
    if (pc[1].handler == VMH_PUSH_BUILTIN_SCOPE) return ArgumentNumber(pc[1], args, argCount, out);
    *out = pc[2].operand.d;
    return true;
}

// add, sub, mul or div of two numbers.
[[gnu::always_inline]] inline double Arithmetic(uint8_t op, double left, double right) {
    switch (op) {
    case VM_ADD:
        return left + right;
    case VM_SUB:
        return left - right;
    case VM_MUL:
        return left * right;
    default:
        return left / right;
    }
}

// The debugger's part of a turn of the debug loop, before the next instruction runs: the
// breakpoints armed again one instruction after a breakpoint, the debugger served now and then,
// and a stop when a step reaches its line.
void DebugTurn(VMFrame& f) {
    const VMDebuggerHooks& hooks = Core_Hooks().debugger.interpreter;
    if (f.armAfter > 0 && --f.armAfter == 0 && hooks.arm != nullptr) hooks.arm();
    static int32_t s_instructions = 0;
    if (++s_instructions >= VM_DEBUG_SERVICE_INSTRUCTIONS) {
        s_instructions = 0;
        const int64_t last = hooks.lastServiceTime != nullptr ? hooks.lastServiceTime() : 0;
        if (hooks.tick != nullptr && Timing_Time() - last > VM_DEBUG_SERVICE_MICROSECONDS) hooks.tick();
    }
    VMDebugState& step = g_VMDebug;
    if (step.stepMode < 0 || f.ip >= f.count) return;
    const int32_t line = VM_DebugLine(f, f.ip);
    if (line == step.stepLine && f.code == step.stepCode) return;
    const int32_t depth = VM_DebugDepth(f);
    bool stop = false;
    switch (step.stepMode) {
    case 0:
        stop = true;
        break;
    case 1:
        stop = depth <= step.stepDepth;
        break;
    case 2:
        stop = depth <= step.stepDepth && f.code != step.stepCode;
        break;
    default:
        break;
    }
    if (!stop) return;
    step.stepMode = -1;
    // The break state shows the instruction about to run.
    f.current = f.ip;
    if (hooks.runPausedLoop != nullptr) hooks.runPausedLoop();
}

// The break instruction. A breakpoint the debugger knows has been dealt with (and every
// breakpoint disarmed): the instruction it stood for runs next, as the bytes give it, and the
// breakpoints are armed again after it. True when the run must go on in the debug loop.
bool BreakInstruction(VMFrame& f, const VMInstruction& in, bool debugLoop) {
    if (VM_WordImmediate(in.word) != 0) {
        VM_DoBreak(f, in);
        return false;
    }
    const VMDebuggerHooks& hooks = Core_Hooks().debugger.interpreter;
    if (hooks.breakpoint == nullptr || !hooks.breakpoint(f, in.offset)) return false;
    f.ip = f.current;
    f.armAfter = 2;
    if (debugLoop) return false;
    f.continueInDebugLoop = true;
    return true;
}

// The loop keeps the instruction pointer and the top of the stack in locals; the frame's own
// fields are brought up to date before anything outside the loop runs (a handler of another
// file, a built-in, an error report) and read back after it, since such a call may switch the
// code (calls and returns), grow the stack or stop the run. Instructions whose operands are
// plain numbers and locals run inline; every other case goes to its handler. Dispatch jumps
// through a table of labels, one indirect jump per instruction.
//
// The debug loop (kDebug) is the same loop with the debugger's turn before every instruction;
// there the fused sequences run instruction by instruction, so that every instruction is a
// place a step or a breakpoint can stop at.
template <bool kDebug>
void Execute(VMFrame& f) {
    // clang-format off
    static const void* const kLabels[VMH_COUNT] = {
        &&op_invalid,     &&op_push_double, &&op_push_float,  &&op_push_int,      &&op_push_long,
        &&op_push_bool,   &&op_push_string, &&op_push_string, &&op_push_immediate, &&op_push_var,
        &&op_push_local,  &&op_push_global, &&op_push_builtin, &&op_pop,          &&op_pop_local,
        &&op_pop_exchange, &&op_dup,        &&op_dup_swap,    &&op_conv,          &&op_conv_int_to_var,
        &&op_arith,       &&op_neg,         &&op_not,         &&op_set,           &&op_script_object_op,
        &&op_b,           &&op_bt,          &&op_bf,          &&op_call_builtin,  &&op_call_script,
        &&op_call_general, &&op_call_value, &&op_pushenv,     &&op_popenv,        &&op_ret,
        &&op_exit,        &&op_popz,        &&op_break,       &&op_set_branch,    &&op_push_builtin_scope,
        &&op_end,         &&op_fused_arith_l, &&op_fused_arith_a, &&op_fused_arith_store_l,
        &&op_fused_arith_store_a, &&op_fused_compare_l, &&op_fused_compare_a};
    // clang-format on
    // clang-format off
    static const void* const kDebugLabels[VMH_COUNT] = {
        &&op_invalid,     &&op_push_double, &&op_push_float,  &&op_push_int,      &&op_push_long,
        &&op_push_bool,   &&op_push_string, &&op_push_string, &&op_push_immediate, &&op_push_var,
        &&op_push_local,  &&op_push_global, &&op_push_builtin, &&op_pop,          &&op_pop_local,
        &&op_pop_exchange, &&op_dup,        &&op_dup_swap,    &&op_conv,          &&op_conv_int_to_var,
        &&op_arith,       &&op_neg,         &&op_not,         &&op_set,           &&op_script_object_op,
        &&op_b,           &&op_bt,          &&op_bf,          &&op_call_builtin,  &&op_call_script,
        &&op_call_general, &&op_call_value, &&op_pushenv,     &&op_popenv,        &&op_ret,
        &&op_exit,        &&op_popz,        &&op_break,       &&op_set,           &&op_push_builtin_scope,
        &&op_end,         &&op_push_local,  &&op_push_builtin_scope, &&op_push_local,
        &&op_push_builtin_scope, &&op_push_local, &&op_push_builtin_scope};
    // clang-format on
    static_assert(VMH_BREAK == 37 && VMH_SET_BRANCH == 38 && VMH_END == 40 && VMH_FUSED_COMPARE_A == 46 &&
                      VMH_COUNT == 47,
                  "the label table follows the handler numbering");

    const VMInstruction* base = nullptr; // the running code's instructions
    const VMInstruction* pc = nullptr;   // the instruction running
    RValue* stack = nullptr;
    uint8_t* types = nullptr;
    int32_t sp = 0;
    int32_t floor = 0;
    RValue* localSlots = nullptr; // the locals object's slot array, or null (then the handlers serve)
    uint32_t localCount = 0;
    const RValue* args = nullptr; // the running call's argument frame
    uint32_t argCount = 0;
    bool turnTaken = false; // the debug loop: the debugger has had its turn before this instruction

// Hands the registers to the frame before a call out of the loop: the running instruction is
// f.current, the next one f.ip.
#define VM_EXEC_SYNC()                                                                                                 \
    do {                                                                                                               \
        f.current = static_cast<uint32_t>(pc - base);                                                                  \
        f.ip = f.current + 1;                                                                                          \
        f.sp = sp;                                                                                                     \
    } while (0)
// Runs a handler of another file for the running instruction, then goes on where the frame says.
#define VM_EXEC_SLOW(call)                                                                                             \
    do {                                                                                                               \
        VM_EXEC_SYNC();                                                                                                \
        call;                                                                                                          \
        goto resume;                                                                                                   \
    } while (0)
#define VM_EXEC_DISPATCH()                                                                                             \
    do {                                                                                                               \
        if (__builtin_expect(sp < VM_STACK_HEADROOM, 0)) goto grow;                                                    \
        if constexpr (kDebug) goto debug_turn;                                                                         \
        goto* kLabels[pc->handler];                                                                                    \
    } while (0)
#define VM_EXEC_NEXT()                                                                                                 \
    do {                                                                                                               \
        ++pc;                                                                                                          \
        VM_EXEC_DISPATCH();                                                                                            \
    } while (0)
// A taken or untaken branch counts towards the message pump and the step limit.
#define VM_EXEC_COUNT_BRANCH()                                                                                         \
    do {                                                                                                               \
        if (__builtin_expect((s_branches & 0xFFF) == 0xFFF, 0) && Core_Hooks().vm.messagePump != nullptr) {            \
            VM_EXEC_SYNC();                                                                                            \
            Core_Hooks().vm.messagePump();                                                                             \
        }                                                                                                              \
        ++s_branches;                                                                                                  \
        if (__builtin_expect(s_stepLimit > 0, 0) && ++s_steps > s_stepLimit) VM_EXEC_SLOW(CountStepFailed(f));         \
    } while (0)
#define VM_EXEC_JUMP()                                                                                                 \
    do {                                                                                                               \
        if (__builtin_expect(pc->target < 0, 0)) VM_EXEC_SLOW(Branch(f, *pc));                                         \
        pc = base + pc->target;                                                                                        \
        VM_EXEC_DISPATCH();                                                                                            \
    } while (0)

    goto top;

resume:
    if (VM_ScriptObjects_ExceptionPending()) {
        if (!VM_ScriptObjects_Catch(f)) return;
        // Going on at a handler is a jump: it counts as a branch (a catch block that throws
        // again for ever is a loop like any other).
        CountBranch(f);
    }
top:
    if (f.ip >= f.count) {
        if (f.halted || f.depth == 0) return;
        // Falling off the end of a called script returns the number 0.
        PopCallFrame(f);
        VM_PushReal(f, 0.0, VM_TYPE_VAR);
        goto top;
    }
    if (f.sp < VM_STACK_HEADROOM && !GrowStack(f, VM_STACK_HEADROOM)) return;
reload:
    // (Entered directly after a call or return: f.ip is an instruction of the code or its end.)
    if (__builtin_expect(f.sp < VM_STACK_HEADROOM, 0)) goto top;
    base = f.instructions;
    pc = base + f.ip;
    stack = f.stack;
    types = f.types;
    sp = f.sp;
    floor = f.floor;
    localSlots = f.locals != nullptr ? f.locals->Slots() : nullptr;
    localCount = localSlots != nullptr ? static_cast<uint32_t>(f.locals->SlotCount()) : 0;
    args = g_pArgumentValues;
    argCount = args != nullptr ? static_cast<uint32_t>(g_ArgumentCount) : 0; // never negative
    if constexpr (kDebug) {
        if (!turnTaken) goto debug_turn;
        turnTaken = false;
        goto* kDebugLabels[pc->handler];
    }
    goto* kLabels[pc->handler];

debug_turn:
    __attribute__((unused));
    // The debugger's turn before the instruction at pc: it may pause the game, change values or
    // move the breakpoints, so the registers are read back from the frame afterwards.
    if constexpr (kDebug) {
        f.ip = static_cast<uint32_t>(pc - base);
        f.sp = sp;
        // At the end of the code the run returns or ends first; the turn comes before the
        // instruction that then runs.
        if (f.ip >= f.count) goto top;
        DebugTurn(f);
        turnTaken = true;
        goto top;
    }

grow:
    f.ip = static_cast<uint32_t>(pc - base);
    f.sp = sp;
    goto top;

op_end:
    f.ip = static_cast<uint32_t>(pc - base);
    f.sp = sp;
    goto top;

op_invalid:
    VM_EXEC_SLOW(InvalidInstruction(f, *pc));

op_push_double:
    --sp;
    stack[sp] = make_real(pc->operand.d);
    types[sp] = VM_TYPE_DOUBLE;
    VM_EXEC_NEXT();

op_push_float:
    --sp;
    stack[sp] = make_real(static_cast<double>(pc->operand.f));
    types[sp] = VM_TYPE_FLOAT;
    VM_EXEC_NEXT();

op_push_int:
    --sp;
    stack[sp] = make_int32(pc->operand.i);
    types[sp] = VM_TYPE_INT;
    VM_EXEC_NEXT();

op_push_long:
    --sp;
    stack[sp] = make_int64(pc->operand.l);
    types[sp] = VM_TYPE_LONG;
    VM_EXEC_NEXT();

op_push_bool:
    --sp;
    stack[sp] = make_int32(pc->operand.i);
    types[sp] = VM_TYPE_BOOL;
    VM_EXEC_NEXT();

op_push_immediate:
    --sp;
    stack[sp] = make_int32(VM_WordImmediate(pc->word));
    types[sp] = VM_TYPE_INT;
    VM_EXEC_NEXT();

op_push_string:
    VM_EXEC_SLOW(VM_DoPushString(f, *pc));

op_push_var:
    VM_EXEC_SLOW(VM_DoPushVariable(f, *pc));

op_push_builtin_scope:
    if (pc->extra != 0) {
        // argumentN: a plain value of the running call's argument frame, copied straight.
        const uint32_t n = pc->extra - 1u;
        if (n < argCount) {
            const RValue& value = args[n];
            if (!RValue_HoldsReference(value.kind) && value.kind != VALUE_UNSET) {
                --sp;
                RValue_CopyBits(stack[sp], value);
                types[sp] = VM_TYPE_VAR;
                VM_EXEC_NEXT();
            }
        }
    }
    VM_EXEC_SLOW(VM_DoPushBuiltinScope(f, *pc));

op_push_local : {
    // A local holding a plain value: copied straight onto the stack.
    const uint32_t slot = (pc->operand.u & VM_REF_ID_MASK) - static_cast<uint32_t>(VARIABLE_SLOT_BASE);
    if (slot < localCount) {
        const RValue& value = localSlots[slot];
        if (!RValue_HoldsReference(value.kind) && value.kind != VALUE_UNSET) {
            --sp;
            RValue_CopyBits(stack[sp], value);
            types[sp] = VM_TYPE_VAR;
            VM_EXEC_NEXT();
        }
    }
    VM_EXEC_SLOW(VM_DoPushLocal(f, *pc));
}

op_push_global:
    VM_EXEC_SLOW(VM_DoPushGlobal(f, *pc));

op_push_builtin:
    VM_EXEC_SLOW(VM_DoPushBuiltin(f, *pc));

op_pop:
    VM_EXEC_SLOW(VM_DoPop(f, *pc));

op_pop_local : {
    // A plain value into a local that holds none: stored straight from the stack.
    constexpr uint32_t kPlain = VM_REF_NO_INDEX | VM_REF_WORD_SCOPE;
    const uint32_t operand = pc->operand.u;
    const uint32_t slot = (operand & VM_REF_ID_MASK) - static_cast<uint32_t>(VARIABLE_SLOT_BASE);
    if ((operand & kPlain) == kPlain && slot < localCount && floor - sp >= 1 && types[sp] == VM_TYPE_VAR &&
        !RValue_HoldsReference(stack[sp].kind) && !RValue_HoldsReference(localSlots[slot].kind)) {
        RValue_CopyBits(localSlots[slot], stack[sp]);
        ++sp;
        VM_EXEC_NEXT();
    }
    VM_EXEC_SLOW(VM_DoPopLocal(f, *pc));
}

op_pop_exchange:
    VM_EXEC_SLOW(VM_DoPopExchange(f, *pc));

op_dup:
    VM_EXEC_SLOW(VM_DoDup(f, *pc));

op_dup_swap:
    VM_EXEC_SLOW(VM_DoDupSwap(f, *pc));

op_conv:
    VM_EXEC_SLOW(VM_DoConv(f, *pc));

op_conv_int_to_var:
    if (floor - sp >= 1 && types[sp] == VM_TYPE_INT) {
        stack[sp] = make_real(stack[sp].i32);
        types[sp] = VM_TYPE_VAR;
        VM_EXEC_NEXT();
    }
    VM_EXEC_SLOW(VM_Expect(f, 1, VM_TYPE_INT));

op_arith : {
    double left, right;
    uint8_t itemType;
    const uint8_t op = pc->extra;
    if (op <= VM_SUB && op != VM_REM && op != VM_MOD &&
        VM_FastPairAt(stack, types, sp, floor, *pc, &left, &right, &itemType)) {
        ++sp;
        stack[sp] = make_real(Arithmetic(op, left, right));
        types[sp] = itemType;
        VM_EXEC_NEXT();
    }
    VM_EXEC_SLOW(VM_DoArith(f, *pc));
}

op_neg:
    VM_EXEC_SLOW(VM_DoNeg(f, *pc));

op_not:
    VM_EXEC_SLOW(VM_DoNot(f, *pc));

op_set : {
    double left, right;
    uint8_t itemType;
    if (VM_FastPairAt(stack, types, sp, floor, *pc, &left, &right, &itemType)) {
        ++sp;
        stack[sp] = make_int32(VM_CompareDifference(pc->extra, left - right, g_MathEpsilon) ? 1 : 0);
        types[sp] = VM_TYPE_BOOL;
        VM_EXEC_NEXT();
    }
    VM_EXEC_SLOW(VM_DoSet(f, *pc));
}

op_set_branch : {
    // set, then the bt or bf after it, without the truth value going through the stack.
    double left, right;
    uint8_t itemType;
    if (!VM_FastPairAt(stack, types, sp, floor, *pc, &left, &right, &itemType)) VM_EXEC_SLOW(VM_DoSet(f, *pc));
    const bool truth = VM_CompareDifference(pc->extra, left - right, g_MathEpsilon);
    sp += 2;
    ++pc;
    VM_EXEC_COUNT_BRANCH();
    if (truth == (pc->handler == VMH_BT)) VM_EXEC_JUMP();
    VM_EXEC_NEXT();
}

op_script_object_op:
    VM_EXEC_SLOW(VM_DoScriptObjectOp(f, *pc));

    // The fused sequences: both operands plain numbers, else the first push runs alone.
    {
        double left, right, result;
    op_fused_arith_l:
        if (!LocalNumber(pc[0], localSlots, localCount, &left) ||
            !FusedNumber(pc, localSlots, localCount, args, argCount, &right))
            goto op_push_local;
        result = Arithmetic(pc[2].extra, left, right);
        goto fused_push;
    op_fused_arith_a:
        if (!ArgumentNumber(pc[0], args, argCount, &left) ||
            !FusedNumber(pc, localSlots, localCount, args, argCount, &right))
            goto op_push_builtin_scope;
        result = Arithmetic(pc[2].extra, left, right);
    fused_push:
        --sp;
        stack[sp] = make_real(result);
        types[sp] = VM_TYPE_VAR;
        pc += 3;
        VM_EXEC_DISPATCH();

    op_fused_arith_store_l:
        if (!LocalNumber(pc[0], localSlots, localCount, &left) ||
            !FusedNumber(pc, localSlots, localCount, args, argCount, &right))
            goto op_push_local;
        goto fused_store;
    op_fused_arith_store_a:
        if (!ArgumentNumber(pc[0], args, argCount, &left) ||
            !FusedNumber(pc, localSlots, localCount, args, argCount, &right))
            goto op_push_builtin_scope;
    fused_store : {
        const uint32_t slot = (pc[3].operand.u & VM_REF_ID_MASK) - static_cast<uint32_t>(VARIABLE_SLOT_BASE);
        if (slot >= localCount || RValue_HoldsReference(localSlots[slot].kind)) {
            if (pc->handler == VMH_FUSED_ARITH_STORE_L) goto op_push_local;
            goto op_push_builtin_scope;
        }
        localSlots[slot] = make_real(Arithmetic(pc[2].extra, left, right));
        pc += 4;
        VM_EXEC_DISPATCH();
    }

    op_fused_compare_l:
        if (!LocalNumber(pc[0], localSlots, localCount, &left) ||
            !FusedNumber(pc, localSlots, localCount, args, argCount, &right))
            goto op_push_local;
        goto fused_compare;
    op_fused_compare_a:
        if (!ArgumentNumber(pc[0], args, argCount, &left) ||
            !FusedNumber(pc, localSlots, localCount, args, argCount, &right))
            goto op_push_builtin_scope;
    fused_compare : {
        const bool truth = VM_CompareDifference(pc[2].extra, left - right, g_MathEpsilon);
        pc += 3;
        VM_EXEC_COUNT_BRANCH();
        if (truth == (pc->handler == VMH_BT)) VM_EXEC_JUMP();
        VM_EXEC_NEXT();
    }
    }

op_b:
    VM_EXEC_COUNT_BRANCH();
    VM_EXEC_JUMP();

op_bt:
op_bf : {
    if (floor - sp < 1 || (types[sp] != VM_TYPE_BOOL && types[sp] != VM_TYPE_INT)) {
        VM_EXEC_SLOW(bool ignored; PopCondition(f, &ignored));
    }
    const bool truth = stack[sp].i32 != 0;
    ++sp;
    VM_EXEC_COUNT_BRANCH();
    if (truth == (pc->handler == VMH_BT)) VM_EXEC_JUMP();
    VM_EXEC_NEXT();
}

op_call_builtin:
    VM_EXEC_SLOW(CallBuiltin(f, pc->operand.i, pc->word & 0xFFFF));

op_call_script : {
    // A script with prepared bytecode, called with value arguments and no step limit, trace or
    // script-object mode: entered here; everything else through VM_CallScript.
    const int32_t argc = pc->word & 0xFFFF;
    CScript* script = Script_Data(pc->operand.i - FUNCTION_ID_SCRIPT_BASE);
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    VMBuffer* buffer = code != nullptr ? code->m_pCode : nullptr;
    if (buffer != nullptr && buffer->m_length > 0 && buffer->Prepared() && s_stepLimit <= 0 && !s_trace &&
        f.depth < VM_MAX_CALL_DEPTH && floor - sp >= argc && !ObjectBase_ScriptObjectMode()) {
        const int32_t start = buffer->InstructionAt(code->m_startOffset);
        bool values = start >= 0;
        for (int32_t i = 0; i < argc && values; ++i) values = types[sp + i] == VM_TYPE_VAR;
        if (values) {
            VM_EXEC_SYNC();
            EnterScript(f, code, buffer, start, argc, nullptr, nullptr);
            goto reload;
        }
    }
    VM_EXEC_SLOW(if (CountStep(f)) VM_CallScript(f, pc->operand.i - FUNCTION_ID_SCRIPT_BASE, argc, nullptr, nullptr));
}

op_call_general:
    VM_EXEC_SLOW(CallGeneral(f, *pc));

op_call_value:
    VM_EXEC_SLOW(VM_ScriptObjects_CallValue(f, *pc));

op_pushenv:
    VM_EXEC_SLOW(VM_DoPushEnv(f, *pc));

op_popenv:
    VM_EXEC_SLOW(VM_DoPopEnv(f, *pc));

op_ret:
    if (f.depth > 0 && pc->type1 == VM_TYPE_VAR && floor - sp >= 1 && types[sp] == VM_TYPE_VAR) {
        // A script call returns a value: back to the caller with it, as Return does.
        RValue value;
        RValue_CopyBits(value, stack[sp]);
        stack[sp] = make_undefined();
        VM_EXEC_SYNC();
        f.sp = sp + 1;
        PopCallFrame(f);
        VM_PushValue(f, value, VM_TYPE_VAR);
        goto reload;
    }
    VM_EXEC_SLOW(Return(f, pc));

op_exit:
    VM_EXEC_SLOW(Return(f, nullptr));

op_popz:
    VM_EXEC_SLOW(VM_DoPopNull(f, *pc));

op_break:
    VM_EXEC_SYNC();
    if (BreakInstruction(f, *pc, kDebug)) return;
    goto resume;

#undef VM_EXEC_JUMP
#undef VM_EXEC_COUNT_BRANCH
#undef VM_EXEC_NEXT
#undef VM_EXEC_DISPATCH
#undef VM_EXEC_SLOW
#undef VM_EXEC_SYNC
}

void StopInterpreter(void* vm) {
    auto* f = static_cast<VMFrame*>(vm);
    if (f == nullptr) return;
    f->halted = true;
    f->ip = VM_HALT_IP;
}

} // namespace

// ---- shared with the other interpreter files ---------------------------------------------

void VM_Fail(VMFrame& f, const char* format, ...) {
    char message[ERROR_MESSAGE_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    f.halted = true;
    Error_RuntimeVM(&f, "%s", message);
    f.halted = true;
    f.ip = VM_HALT_IP;
}

void VM_StackOverflow(VMFrame& f) {
    ShowStackOverflow(VM_FrameName(f));
    f.overflow = true;
    f.halted = true;
    f.ip = VM_HALT_IP;
}

void VM_Drop(VMFrame& f, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        ReleaseItem(f, f.sp);
        ++f.sp;
    }
}

bool VM_Reserve(VMFrame& f, int32_t n) {
    if (f.sp - n >= VM_STACK_HEADROOM) return true;
    return GrowStack(f, n);
}

bool VM_ReportUnderflow(VMFrame& f, int32_t n) {
    VM_Fail(f, "%s :: stack underflow: %d items needed, %d on the stack",
            VM_OpcodeName(VM_WordOpcode(f.instructions[f.current].word)), n, VM_Available(f));
    return false;
}

bool VM_ReportItemType(VMFrame& f, int32_t n, uint8_t itemType) {
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t type = f.types[f.sp + i];
        if (type == itemType) continue;
        VM_Fail(f, "%s :: stack item %d is a %s item where a %s item is expected",
                VM_OpcodeName(VM_WordOpcode(f.instructions[f.current].word)), i,
                type == VM_ITEM_ENV ? "with-environment" : VM_TypeName(type), VM_TypeName(itemType));
        break;
    }
    return false;
}

// ---- the run ------------------------------------------------------------------------------

void VM::Exec(CCode* code, CInstance* self, CInstance* other, RValue* result, ZOObjectBase* locals, int argc,
              RValue* args, ZOObjectBase* thisObject) {
    if (code == nullptr || code->m_pCode == nullptr) return;
    VMBuffer* buffer = code->m_pCode;
    const char* name = code->m_name != nullptr ? code->m_name : "";
    if (s_trace) g_DebugConsole->Output("script = %s\n", name);
    if (s_dumpCode) VM_DumpCode(name, *buffer, g_DebugConsole);
    if (s_nativeDepth >= VM_MAX_NATIVE_DEPTH || NativeStackNearlyUsed()) {
        ShowStackOverflow(name);
        return;
    }
    const int32_t start = StartInstruction(code, buffer);

    VMFrame f;
    if (argc < 0 || args == nullptr) argc = 0;
    int32_t capacity = VM_STACK_VALUES;
    while (capacity < argc + 2 * VM_STACK_HEADROOM) capacity += VM_STACK_GROWTH;
    if (argc + 2 * VM_STACK_HEADROOM > VM_MAX_STACK_VALUES || !AllocateStack(f, capacity)) {
        ShowStackOverflow(name);
        return;
    }
    RValue* savedArgs = g_pArgumentValues;
    const int32_t savedArgCount = g_ArgumentCount;
    if (args != nullptr) {
        // The run's own copies: writes through the argument variables change only them.
        for (int32_t i = argc - 1; i >= 0; --i) VM_PushValue(f, RValue_Copy(args[i]), VM_TYPE_VAR);
        f.argIndex = f.sp;
        g_pArgumentValues = f.stack + f.sp;
        g_ArgumentCount = argc;
    }
    f.bottom = f.sp;
    f.floor = f.sp;
    f.self = self;
    f.other = other;
    f.thisObject = thisObject;
    SetCode(f, code, buffer);

    f.older = g_pCurrentVMFrame;
    if (f.older != nullptr) f.older->newer = &f;
    g_pCurrentVMFrame = &f;
    ++s_nativeDepth;
    // The allocation log labels what the run allocates with its code's name, and its call stack
    // reads the running instruction from the start on.
    const char* outerLabel = MemoryManager::SetFixedLabel(code->m_name);
    f.current = start >= 0 ? static_cast<uint32_t>(start) : 0;

    f.localsGiven = locals != nullptr;
    if (locals == nullptr) {
        const int32_t gameLocals = Core_Hooks().bytecode.localCount;
        f.localsPending = gameLocals > buffer->m_localCount ? gameLocals : buffer->m_localCount;
        // Made on first use, unless the this-object must go into it now.
        if (ObjectBase_ScriptObjectMode() && thisObject != nullptr) VM_MakeLocals(f);
    } else {
        f.locals = locals;
    }
    GiveThisObject(f.locals, thisObject);

    if (start < 0) {
        VM_Fail(f, "%s starts at offset %d, which is not an instruction", name, code->m_startOffset);
    } else {
        f.ip = static_cast<uint32_t>(start);
        const VMDebuggerHooks& hooks = Core_Hooks().debugger.interpreter;
        if (hooks.attached != nullptr && hooks.attached())
            Execute<true>(f);
        else
            Execute<false>(f);
        while (f.continueInDebugLoop) {
            f.continueInDebugLoop = false;
            Execute<true>(f);
        }
        // The run ended right after the instruction a breakpoint stood for.
        if (f.armAfter > 0 && hooks.arm != nullptr) hooks.arm();
        f.armAfter = 0;
    }
    // A run that ends unwinding a script exception leaves no result.
    const bool unwinding = VM_ScriptObjects_ExceptionPending();
    if ((!f.halted && !unwinding) || f.overflow) TakeResult(f, result);
    FinishRun(f);

    --s_nativeDepth;
    MemoryManager::SetFixedLabel(outerLabel);
    g_pCurrentVMFrame = f.older;
    if (f.older != nullptr) f.older->newer = nullptr;
    g_pArgumentValues = savedArgs;
    g_ArgumentCount = savedArgCount;
}

const char* VM_FrameName(const VMFrame& f) {
    return f.code != nullptr && f.code->m_name != nullptr ? f.code->m_name : "";
}

const VMBuffer* VM_FrameDebug(const VMFrame& f) {
    return f.code != nullptr ? f.code->m_pDebug : nullptr;
}

const char* VM_FrameText(const VMFrame& f) {
    return f.code != nullptr && f.code->m_text != nullptr ? f.code->m_text : "";
}

ZOObjectBase* VM_MakeLocals(VMFrame& f) {
    if (f.locals == nullptr && f.localsPending >= 0) {
        f.locals = VM_NewLocalsObject(f.localsPending);
        f.localsPending = -1;
    }
    return f.locals;
}

ZOObjectBase* VM_NewLocalsObject(int32_t slotCount) {
    if (slotCount < 0) slotCount = 0;
    ZOObjectBase* locals = ZOObjectBase_Create(slotCount, VALUE_UNSET, slotCount > 0);
    locals->m_prototype = nullptr;
    return locals;
}

void VM_Init() {
    s_branches = 0;
    s_steps = 0;
    Error_SetInterpreterStop(&StopInterpreter);
    Variable_SetRunningCodeNameProvider(&VM_RunningCodeName);
    MemoryManager::SetCallStackProvider(&VM_MemoryCallStack);
}

int VM_MemoryCallStack(const char** names, int* lines, int max) {
    int count = 0;
    const auto add = [&](const CCode* code, const VMBuffer* buffer, uint32_t instruction) {
        if (count >= max) return false;
        names[count] = code != nullptr && code->m_name != nullptr ? code->m_name : "";
        lines[count] = VM_CodeLine(code, buffer, instruction);
        ++count;
        return true;
    };
    for (const VMFrame* f = g_pCurrentVMFrame; f != nullptr; f = f->older) {
        if (!add(f->code, f->buffer, f->current)) return count;
        // A caller's record keeps the instruction after its call (none past a wrapped 0).
        for (auto call = f->calls.rbegin(); call != f->calls.rend(); ++call)
            if (!add(call->code, call->buffer, call->ip - 1)) return count;
    }
    return count;
}

void VM_SetTrace(bool on) {
    s_trace = on;
}
bool VM_TraceOn() {
    return s_trace;
}
void VM_SetDumpCode(bool on) {
    s_dumpCode = on;
}
void VM_SetStepLimit(int64_t steps) {
    s_stepLimit = steps;
    s_steps = 0;
}
uint64_t VM_BranchCount() {
    return s_branches;
}
int64_t VM_StepLimit() {
    return s_stepLimit;
}

const char* VM_RunningCodeName() {
    return g_pCurrentVMFrame != nullptr ? VM_FrameName(*g_pCurrentVMFrame) : nullptr;
}

bool VM_InterpretedPosition(ErrorCodePosition* out) {
    const VMFrame* f = g_pCurrentVMFrame;
    if (f == nullptr || out == nullptr) return false;
    out->codeName = VM_FrameName(*f);
    const char* text = VM_FrameText(*f);
    out->line = -1;
    out->sourceLine = nullptr;
    DebugPair pair;
    if (f->instructions != nullptr && f->current < f->count &&
        DebugInfo_FindEntry(VM_FrameDebug(*f), f->instructions[f->current].offset, &pair) && text[0] != '\0') {
        out->line = DebugInfo_GetLineNumber(&pair, text, nullptr);
        static std::string s_line;
        s_line = DebugInfo_GetSourceLine(&pair, text);
        out->sourceLine = s_line.c_str();
    }
    return true;
}
