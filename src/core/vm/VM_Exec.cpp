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
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Profiler_Marker.h"
#include "core/Script_Table.h"
#include "core/Support_Timer.h"
#include "core/VM_Call.h"
#include "core/Value_Convert.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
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
void (*s_pump)() = nullptr;
void (*s_vmExecMessageBox)(const char*, const char*) = nullptr;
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

void ShowStackOverflow(const char* codeName) {
    const char* text = codeName != nullptr ? codeName : "";
    if (s_vmExecMessageBox != nullptr)
        s_vmExecMessageBox("Stack overflow...", text);
    else
        g_ErrorConsole->Output("Stack overflow...\n%s\n", text);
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
    f.name = code != nullptr && code->m_name != nullptr ? code->m_name : "";
    f.debug = code != nullptr ? code->m_pDebug : nullptr;
    f.text = code != nullptr && code->m_text != nullptr ? code->m_text : "";
}

// The instruction a code entry starts at, or -1 when its start offset is not one.
int32_t StartInstruction(CCode* code, VMBuffer* buffer) {
    buffer->BuildDispatch();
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

// A captured locals object (the scope of a function object) is left to the collector.
void ReleaseLocals(ZOObjectBase* locals, bool given) {
    if (!given && locals != nullptr && (locals->m_flags & OBJECT_FLAG_CAPTURED) == 0) ZOObjectBase_Release(locals);
}

} // namespace

// Leaves a nested script call: releases what the callee left on the stack, its arguments, its
// locals and its try handlers, and gives the caller back its state. The caller's stack top is
// then where the call's deepest argument lay.
void VM_PopCallFrame(VMFrame& f) {
    VMCallRecord call = f.calls.back();
    VM_FreeTryHandlers(f.handlers);
    f.handlers = call.handlers;
    if (f.sp < f.floor) VM_Drop(f, f.floor - f.sp);
    // The arguments were the callee's; nothing else holds them.
    for (int32_t i = 0; i < call.argCount; ++i) RValue_Free(f.stack[f.sp + i]);
    f.sp += call.argCount;
    ReleaseLocals(f.locals, f.localsGiven);
    f.calls.pop_back();
    --f.depth;
    f.ip = call.ip;
    f.code = call.code;
    f.buffer = call.buffer;
    f.instructions = call.buffer->m_instructions;
    f.count = static_cast<uint32_t>(call.buffer->m_instructionCount);
    f.name = call.name;
    f.debug = call.debug;
    f.text = call.text;
    f.self = call.self;
    f.other = call.other;
    f.locals = call.locals;
    f.localsGiven = call.localsGiven;
    f.floor = call.floor;
    f.thisObject = call.thisObject;
    g_pArgumentValues = call.savedArgs;
    g_ArgumentCount = call.savedArgCount;
    f.argIndex = call.savedArgIndex;
    Profiler_EndMarker();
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

void PopCallFrame(VMFrame& f) { VM_PopCallFrame(f); }

// The compiler's internal functions ("@@...@@") read the arguments they are given, whatever
// count they were registered with.
bool IsCompilerHook(const RFunction& record) { return record.name[0] == '@' && record.name[1] == '@'; }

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
    if (record->argCount >= 0 && argc != record->argCount && !IsCompilerHook(*record)) {
        VM_Fail(f, "%s :: called with %d arguments, expecting %d", record->name, argc, record->argCount);
        return;
    }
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
    VMCallRecord call{f.ip,       f.buffer,        f.code,      f.name,   f.debug,
                      f.text,     f.self,          f.other,     f.locals, f.localsGiven,
                      f.floor,    argc,            g_pArgumentValues, g_ArgumentCount, f.argIndex,
                      f.thisObject, f.handlers};
    f.calls.push_back(call);
    f.handlers = nullptr;
    ++f.depth;
    SetCode(f, code, buffer);
    f.ip = static_cast<uint32_t>(start);
    f.locals = VM_NewLocalsObject(buffer->m_localCount);
    f.locals->m_prototype = localsPrototype;
    f.localsGiven = false;
    if (thisObject != nullptr) f.thisObject = thisObject;
    GiveThisObject(f.locals, f.thisObject);
    f.floor = f.sp;
    f.argIndex = f.sp;
    g_pArgumentValues = f.stack + f.sp;
    g_ArgumentCount = argc;
    if (Profiler_Active != 0) Profiler_Begin(PROFILER_CATEGORY_CODE, static_cast<uint32_t>(code->m_index));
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

// Counts an executed branch instruction: every 4096th pumps the window messages.
bool CountBranch(VMFrame& f) {
    if ((s_branches & 0xFFF) == 0xFFF && s_pump != nullptr) s_pump();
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
        VM_Fail(f, "%s :: Execution Error - type %d not supported", VM_OpcodeName(VM_WordOpcode(in.word)),
                in.type1);
        break;
    }
}

// The debugger's part of a turn of the debug loop, before the next instruction runs: the
// breakpoints armed again one instruction after a breakpoint, the debugger served now and then,
// and a stop when a step reaches its line.
void DebugTurn(VMFrame& f) {
    const VMDebuggerHooks& hooks = VM_DebuggerHooks();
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
    const VMDebuggerHooks& hooks = VM_DebuggerHooks();
    if (hooks.breakpoint == nullptr || !hooks.breakpoint(f, in.offset)) return false;
    f.ip = f.current;
    f.armAfter = 2;
    if (debugLoop) return false;
    f.continueInDebugLoop = true;
    return true;
}

template <bool kDebug>
void Execute(VMFrame& f) {
    for (;;) {
        if (f.ip >= f.count) {
            if (f.halted || f.depth == 0) return;
            // Falling off the end of a called script returns the number 0.
            PopCallFrame(f);
            VM_PushReal(f, 0.0, VM_TYPE_VAR);
            continue;
        }
        if (f.sp < VM_STACK_HEADROOM && !GrowStack(f, VM_STACK_HEADROOM)) return;
        if constexpr (kDebug) DebugTurn(f);
        const VMInstruction& in = f.instructions[f.ip];
        f.current = f.ip;
        ++f.ip;
        switch (in.handler) {
        case VMH_PUSH_DOUBLE:
            VM_PushReal(f, in.operand.d, VM_TYPE_DOUBLE);
            break;
        case VMH_PUSH_FLOAT:
            VM_PushReal(f, static_cast<double>(in.operand.f), VM_TYPE_FLOAT);
            break;
        case VMH_PUSH_INT:
            VM_PushInt(f, in.operand.i, VM_TYPE_INT);
            break;
        case VMH_PUSH_LONG:
            VM_PushLong(f, in.operand.l, VM_TYPE_LONG);
            break;
        case VMH_PUSH_BOOL:
            VM_PushInt(f, in.operand.i, VM_TYPE_BOOL);
            break;
        case VMH_PUSH_IMMEDIATE:
            VM_PushInt(f, VM_WordImmediate(in.word), VM_TYPE_INT);
            break;
        case VMH_PUSH_STRING:
        case VMH_PUSH_DEBUG_STRING:
            VM_DoPushString(f, in);
            break;
        case VMH_PUSH_VAR:
            VM_DoPushVariable(f, in);
            break;
        case VMH_PUSH_LOCAL: {
            // A local holding a plain value: copied straight onto the stack.
            const int32_t slot = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK) - VARIABLE_SLOT_BASE;
            const RValue* value = f.locals != nullptr ? f.locals->GetSlotRef(slot) : nullptr;
            if (value != nullptr && !RValue_HoldsReference(value->kind) && value->kind != VALUE_UNSET) {
                VM_PushValue(f, *value, VM_TYPE_VAR);
                break;
            }
            VM_DoPushLocal(f, in);
            break;
        }
        case VMH_PUSH_GLOBAL:
            VM_DoPushGlobal(f, in);
            break;
        case VMH_PUSH_BUILTIN:
            VM_DoPushBuiltin(f, in);
            break;
        case VMH_POP:
            VM_DoPop(f, in);
            break;
        case VMH_POP_LOCAL: {
            // A plain value into a local that holds none: stored straight from the stack.
            const uint32_t bits = VM_REF_NO_INDEX | VM_REF_WORD_SCOPE;
            if ((in.operand.u & bits) == bits && f.floor - f.sp >= 1 && f.types[f.sp] == VM_TYPE_VAR &&
                !RValue_HoldsReference(f.stack[f.sp].kind) && f.locals != nullptr) {
                const int32_t slot = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK) - VARIABLE_SLOT_BASE;
                RValue* value = f.locals->GetSlotRef(slot);
                if (value != nullptr && !RValue_HoldsReference(value->kind)) {
                    RValue_CopyBits(*value, f.stack[f.sp]);
                    ++f.sp;
                    break;
                }
            }
            VM_DoPopLocal(f, in);
            break;
        }
        case VMH_POP_EXCHANGE:
            VM_DoPopExchange(f, in);
            break;
        case VMH_DUP:
            VM_DoDup(f, in);
            break;
        case VMH_DUP_SWAP:
            VM_DoDupSwap(f, in);
            break;
        case VMH_CONV:
            VM_DoConv(f, in);
            break;
        case VMH_CONV_INT_TO_VAR:
            if (!VM_Expect(f, 1, VM_TYPE_INT)) break;
            f.stack[f.sp] = make_real(f.stack[f.sp].i32);
            f.types[f.sp] = VM_TYPE_VAR;
            break;
        case VMH_ARITH: {
            double left, right;
            uint8_t itemType;
            if (in.extra <= VM_SUB && in.extra != VM_REM && in.extra != VM_MOD &&
                VM_FastPair(f, in, &left, &right, &itemType)) {
                double result;
                switch (in.extra) {
                case VM_ADD:
                    result = left + right;
                    break;
                case VM_SUB:
                    result = left - right;
                    break;
                case VM_MUL:
                    result = left * right;
                    break;
                default:
                    result = left / right;
                    break;
                }
                ++f.sp;
                f.stack[f.sp] = make_real(result);
                f.types[f.sp] = itemType;
                break;
            }
            VM_DoArith(f, in);
            break;
        }
        case VMH_NEG:
            VM_DoNeg(f, in);
            break;
        case VMH_NOT:
            VM_DoNot(f, in);
            break;
        case VMH_SET: {
            double left, right;
            uint8_t itemType;
            if (VM_FastPair(f, in, &left, &right, &itemType)) {
                f.sp += 2;
                VM_PushInt(f, VM_CompareNumbers(in.extra, left - right) ? 1 : 0, VM_TYPE_BOOL);
                break;
            }
            VM_DoSet(f, in);
            break;
        }
        case VMH_SCRIPT_OBJECT_OP:
            VM_DoScriptObjectOp(f, in);
            break;
        case VMH_B:
            if (CountBranch(f)) Branch(f, in);
            break;
        case VMH_BT:
        case VMH_BF: {
            bool truth = false;
            if (!PopCondition(f, &truth) || !CountBranch(f)) break;
            if (truth == (in.handler == VMH_BT)) Branch(f, in);
            break;
        }
        case VMH_CALL_BUILTIN:
            CallBuiltin(f, in.operand.i, in.word & 0xFFFF);
            break;
        case VMH_CALL_SCRIPT:
            if (CountStep(f)) VM_CallScript(f, in.operand.i - FUNCTION_ID_SCRIPT_BASE, in.word & 0xFFFF, nullptr, nullptr);
            break;
        case VMH_CALL_GENERAL: {
            const int32_t id = in.operand.i;
            const int32_t argc = in.word & 0xFFFF;
            if (id > FUNCTION_ID_EXTENSION_BASE) {
                CallExtension(f, id, argc);
            } else if (id == FUNCTION_ID_SCRIPT_EXECUTE) {
                // script_execute: the first argument names the script.
                if (argc < 1 || !VM_Expect(f, 1, VM_TYPE_VAR) || !CountStep(f)) break;
                const int32_t script = RValue_ReadInt32(f.stack[f.sp]);
                VM_Drop(f, 1);
                VM_CallScript(f, script, argc - 1, nullptr, nullptr);
            } else {
                VM_Fail(f, "DoCall :: function id %d is not a function", id);
            }
            break;
        }
        case VMH_CALL_VALUE:
            VM_ScriptObjects_CallValue(f, in);
            break;
        case VMH_PUSHENV:
            VM_DoPushEnv(f, in);
            break;
        case VMH_POPENV:
            VM_DoPopEnv(f, in);
            break;
        case VMH_RET:
            Return(f, &in);
            break;
        case VMH_EXIT:
            Return(f, nullptr);
            break;
        case VMH_POPZ:
            VM_DoPopNull(f, in);
            break;
        case VMH_BREAK:
            if (BreakInstruction(f, in, kDebug)) return;
            break;
        default:
            InvalidInstruction(f, in);
            break;
        }
        if (VM_ScriptObjects_ExceptionPending()) {
            if (!VM_ScriptObjects_Catch(f)) return;
            // Going on at a handler is a jump: it counts as a branch (a catch block that throws
            // again for ever is a loop like any other).
            CountBranch(f);
        }
    }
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
    ShowStackOverflow(f.name);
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

    f.localsGiven = locals != nullptr;
    if (locals == nullptr) {
        const int32_t gameLocals = Code_BytecodeHooks().localCount;
        locals = VM_NewLocalsObject(gameLocals > buffer->m_localCount ? gameLocals : buffer->m_localCount);
    }
    f.locals = locals;
    GiveThisObject(f.locals, thisObject);

    if (start < 0) {
        VM_Fail(f, "%s starts at offset %d, which is not an instruction", name, code->m_startOffset);
    } else {
        f.ip = static_cast<uint32_t>(start);
        const VMDebuggerHooks& hooks = VM_DebuggerHooks();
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
    g_pCurrentVMFrame = f.older;
    if (f.older != nullptr) f.older->newer = nullptr;
    g_pArgumentValues = savedArgs;
    g_ArgumentCount = savedArgCount;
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
}

void VM_SetTrace(bool on) { s_trace = on; }
bool VM_TraceOn() { return s_trace; }
void VM_SetDumpCode(bool on) { s_dumpCode = on; }
void VM_SetMessagePump(void (*pump)()) { s_pump = pump; }
void VM_SetMessageBox(void (*show)(const char*, const char*)) { s_vmExecMessageBox = show; }
void VM_SetStepLimit(int64_t steps) {
    s_stepLimit = steps;
    s_steps = 0;
}
int64_t VM_StepLimit() { return s_stepLimit; }
uint64_t VM_BranchCount() { return s_branches; }

const char* VM_RunningCodeName() { return g_pCurrentVMFrame != nullptr ? g_pCurrentVMFrame->name : nullptr; }

bool VM_InterpretedPosition(ErrorCodePosition* out) {
    const VMFrame* f = g_pCurrentVMFrame;
    if (f == nullptr || out == nullptr) return false;
    out->codeName = f->name;
    out->line = -1;
    out->sourceLine = nullptr;
    DebugPair pair;
    if (f->instructions != nullptr && f->current < f->count &&
        DebugInfo_FindEntry(f->debug, f->instructions[f->current].offset, &pair) && f->text != nullptr &&
        f->text[0] != '\0') {
        out->line = DebugInfo_GetLineNumber(&pair, f->text, nullptr);
        static std::string s_line;
        s_line = DebugInfo_GetSourceLine(&pair, f->text);
        out->sourceLine = s_line.c_str();
    }
    return true;
}
