// The interpreter's frame and value stack, shared by the files of the interpreter.
//
// The value stack is an array of values growing downwards: the top item is stack[sp], an empty
// stack has sp == capacity. Every item is a whole value whose item type (types[i]) is the data
// type it was pushed as: a double item holds a number, an int item an int32, a float item a
// number holding the float, a bool item an int32 truth value, a string item a string value, a
// variable item any value, a with-environment item the number of its environment record.
// Instructions check the item types they take, so bytes pushed as one type are never read as
// another, and every item can be released whatever happened before.
//
// Call records and with-environments live beside the stack (the call records in the frame, the
// environments in a list of the frame), not on it: bytecode can neither read nor overwrite
// them. A script call's arguments lie at [floor, floor + count); nothing at or above the floor
// can be popped by the callee.
#pragma once

#include "core/Value_RValue.h"
#include "core/vm/VM_Buffer.h"

#include <cstdint>
#include <vector>

class CCode;
class CInstance;
class ZOObjectBase;

// Item types of the value stack besides the data types 0-6.
constexpr uint8_t VM_ITEM_ENV = 0x20;

// Size of the value stack at the start of a run and the step it grows by (1024 values).
constexpr int32_t VM_STACK_VALUES = 16384 / 16;
constexpr int32_t VM_STACK_GROWTH = 16384 / 16;
// Free items kept above the top before each instruction (no instruction pushes more, but dup).
constexpr int32_t VM_STACK_HEADROOM = 64;
// Undefined values kept past the end of the stack, so that a built-in reading past the
// arguments it was given reads undefined rather than memory outside the stack.
constexpr int32_t VM_STACK_PADDING = 16;

// Limits that stand in for the native stack-overflow guard: a run whose script calls nest
// deeper, or whose value stack grows larger, ends as a stack overflow.
constexpr int32_t VM_MAX_CALL_DEPTH = 100000;
constexpr int32_t VM_MAX_STACK_VALUES = 4 * 1024 * 1024;
// Native runs (a built-in that runs code that calls the built-in ...) end as a stack overflow
// when the native stack has less than this left, or when they nest this deep.
constexpr size_t VM_NATIVE_STACK_MARGIN = 512 * 1024;
constexpr int32_t VM_MAX_NATIVE_DEPTH = 2048;

enum VMWithForm : uint8_t { VM_WITH_SINGLE, VM_WITH_TWO, VM_WITH_LIST };

struct VMWithEnv {
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** list;   // list form: {null, i1 .. i(n-1)}, memory-manager block
    CInstance** cursor; // list form: walks towards entry 0
    CInstance* waiting; // two-instance form: the instance that runs next
    VMWithForm form;
};

// An open try statement of script-object mode: where its catch and finally blocks start (byte
// offsets into the running code, -1 when absent). Each call level keeps its own list, newest
// first; the script-object library makes and frees the entries (heap blocks), the interpreter
// frees what a level still holds when the level ends.
struct VMTryHandler {
    VMTryHandler* next;
    int32_t catchOffset;
    int32_t finallyOffset;
};
// Frees a whole handler list.
void VM_FreeTryHandlers(VMTryHandler* list);

// What a script call saves of its caller.
struct VMCallRecord {
    uint32_t ip;
    VMBuffer* buffer;
    CCode* code;
    CInstance* self;
    CInstance* other;
    ZOObjectBase* locals;
    bool localsGiven;
    int32_t localsPending;
    int32_t floor;
    int32_t argCount; // arguments of this call, at the callee's floor
    RValue* savedArgs;
    int32_t savedArgCount;
    int32_t savedArgIndex;
    ZOObjectBase* thisObject;
    VMTryHandler* handlers; // the caller level's try handlers
};

struct VMFrame {
    VMFrame* newer = nullptr;
    VMFrame* older = nullptr;

    // Value stack.
    RValue* stack = nullptr;
    uint8_t* types = nullptr;
    int32_t capacity = 0;
    int32_t sp = 0;
    int32_t floor = 0; // items at or above this index belong to the callers

    bool localsGiven = false;
    // The locals object, made on first use (VM_Locals): until then null, with localsPending
    // the slot count it will have (-1 when none is due).
    ZOObjectBase* locals = nullptr;
    int32_t localsPending = -1;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    ZOObjectBase* thisObject = nullptr;

    // The running code.
    VMBuffer* buffer = nullptr;
    CCode* code = nullptr;
    const VMInstruction* instructions = nullptr;
    uint32_t count = 0;               // instructions; ip == count is the end
    uint32_t ip = 0;                  // next instruction
    uint32_t current = 0;             // the instruction running
    int32_t depth = 0;                // nested script calls in this frame
    VMTryHandler* handlers = nullptr; // try handlers of the running call level
    std::vector<VMCallRecord> calls;
    std::vector<VMWithEnv> envs;

    // The argument array of the running call: a stack index, or -1 when it lies elsewhere.
    int32_t argIndex = -1;
    // The top-level arguments were copied onto the stack at [bottom, capacity).
    int32_t bottom = 0;

    bool halted = false;   // an error stopped the run
    bool overflow = false; // a stack overflow stopped the run

    // The debugger: a breakpoint met in the fast loop sends the rest of the run to the debug
    // loop, which arms the breakpoints again once the instruction the breakpoint stood for ran.
    bool continueInDebugLoop = false;
    int8_t armAfter = 0; // loop turns left before the breakpoints are armed again (0: none)
};

// The running code's name ("" when it has none), debug table (may be null) and source text ("").
const char* VM_FrameName(const VMFrame& f);
const VMBuffer* VM_FrameDebug(const VMFrame& f);
const char* VM_FrameText(const VMFrame& f);

// The innermost running frame (null outside the interpreter).
extern VMFrame* g_pCurrentVMFrame;

constexpr uint32_t VM_HALT_IP = 0xFFFFFFFFu;

// Reports a fatal interpreter error for the frame's code and stops the run.
void VM_Fail(VMFrame& f, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends the run as a stack overflow (the message box, then the run's end).
void VM_StackOverflow(VMFrame& f);

// ---- stack items ------------------------------------------------------------------------

inline int32_t VM_Available(const VMFrame& f) {
    return f.floor - f.sp;
}

// The item type an instruction's type names on the stack (the immediate is an int).
inline uint8_t VM_ItemType(uint8_t type) {
    return type == 15 ? 2 : (type == 7 ? 6 : type);
}

inline void VM_PushValue(VMFrame& f, const RValue& value, uint8_t type) {
    --f.sp;
    RValue_CopyBits(f.stack[f.sp], value);
    f.types[f.sp] = type;
}
inline void VM_PushReal(VMFrame& f, double number, uint8_t type) {
    VM_PushValue(f, make_real(number), type);
}
inline void VM_PushInt(VMFrame& f, int32_t number, uint8_t type) {
    VM_PushValue(f, make_int32(number), type);
}
inline void VM_PushLong(VMFrame& f, int64_t number, uint8_t type) {
    VM_PushValue(f, make_int64(number), type);
}

// The number of a stack item for the inline arithmetic and comparisons: a number value, a double
// or an int item, pushed as the type the instruction names. False for anything else.
inline bool VM_FastNumberAt(const RValue* stack, const uint8_t* types, int32_t at, uint8_t declared, double* number) {
    const uint8_t type = types[at];
    if (type != declared) return false;
    const RValue& item = stack[at];
    switch (type) {
    case 5: // a variable
        if (item.kind != VALUE_REAL) return false;
        *number = item.real;
        return true;
    case 0: // a double
        *number = item.real;
        return true;
    case 2: // an int
        *number = item.i32;
        return true;
    default:
        return false;
    }
}
// Both operands of a binary instruction as numbers, when at least one of them is a double or a
// number value (two ints keep their integer arithmetic), and the item type of the result. The
// stack is given as its parts (the interpreter loop keeps them in locals).
inline bool VM_FastPairAt(const RValue* stack, const uint8_t* types, int32_t sp, int32_t floor, const VMInstruction& in,
                          double* left, double* right, uint8_t* resultType) {
    if (floor - sp < 2 || (in.type1 == 2 && in.type2 == 2)) return false;
    if (!VM_FastNumberAt(stack, types, sp, in.type1, right) || !VM_FastNumberAt(stack, types, sp + 1, in.type2, left))
        return false;
    *resultType = in.type1 == 5 || in.type2 == 5 ? 5 : 0;
    return true;
}
inline bool VM_FastPair(const VMFrame& f, const VMInstruction& in, double* left, double* right, uint8_t* resultType) {
    return VM_FastPairAt(f.stack, f.types, f.sp, f.floor, in, left, right, resultType);
}

// A comparison kind (1 less .. 6 greater) applied to the difference left - right of two numbers
// with the comparison epsilon `e`.
inline bool VM_CompareDifference(uint8_t kind, double d, double e) {
    switch (kind) {
    case 1:
        return d < -e;
    case 2:
        return d <= e;
    case 3:
        return -e <= d && d <= e;
    case 4:
        return d < -e || d > e;
    case 5:
        return d >= -e;
    case 6:
        return d > e;
    default:
        return false;
    }
}
// The same with the program-wide comparison epsilon.
bool VM_CompareNumbers(uint8_t kind, double d);

// Releases what the top `n` items hold and pops them (with-environment items end their
// environment).
void VM_Drop(VMFrame& f, int32_t n);
// Makes room for `n` more items; false (and a stack overflow) when the stack cannot grow.
bool VM_Reserve(VMFrame& f, int32_t n);
// Report a stack that holds too few items, or an item of the wrong type; both give false.
bool VM_ReportUnderflow(VMFrame& f, int32_t n);
bool VM_ReportItemType(VMFrame& f, int32_t n, uint8_t itemType);
// Checks that `n` items (of any type) lie above the floor.
inline bool VM_ExpectCount(VMFrame& f, int32_t n) {
    return (n >= 0 && f.floor - f.sp >= n) || VM_ReportUnderflow(f, n);
}
// Checks that `n` items of the given item type lie on top; reports and gives false otherwise.
inline bool VM_Expect(VMFrame& f, int32_t n, uint8_t itemType) {
    if (!VM_ExpectCount(f, n)) return false;
    for (int32_t i = 0; i < n; ++i)
        if (f.types[f.sp + i] != itemType) return VM_ReportItemType(f, n, itemType);
    return true;
}

// The frame's locals object, made now when it is still due; null when the frame has none.
ZOObjectBase* VM_MakeLocals(VMFrame& f);
inline ZOObjectBase* VM_Locals(VMFrame& f) {
    return f.locals != nullptr ? f.locals : VM_MakeLocals(f);
}

// The instance pointer of a ZOObjectBase (instances are object bases at offset 0) and back.
inline ZOObjectBase* VM_Object(CInstance* instance) {
    return reinterpret_cast<ZOObjectBase*>(instance);
}
inline CInstance* VM_Instance(ZOObjectBase* object) {
    return reinterpret_cast<CInstance*>(object);
}

// A script call inside the frame: the callee's locals get `localsPrototype` as their prototype
// (null: none) and `thisObject` (null: the caller's) as the this-object.
void VM_CallScript(VMFrame& f, int32_t scriptIndex, int32_t argc, ZOObjectBase* localsPrototype,
                   ZOObjectBase* thisObject);
// Leaves the innermost nested script call of the frame (its depth must be above 0): what the
// callee left on the stack, its arguments, locals and try handlers are released and the caller
// runs on.
void VM_PopCallFrame(VMFrame& f);
// The instances a function-table built-in runs with: the frame's self and other when self is an
// instance (or null, or script-object mode is off); else the nearest caller's, in this frame or
// an older one, whose self is an instance (none: null), so that no plain script object is ever
// read as an instance.
void VM_RunningInstances(const VMFrame& f, CInstance** self, CInstance** other);

// ---- instruction handlers of the other files ---------------------------------------------

void VM_DoPushVariable(VMFrame& f, const VMInstruction& in);
void VM_DoPushLocal(VMFrame& f, const VMInstruction& in);
void VM_DoPushGlobal(VMFrame& f, const VMInstruction& in);
void VM_DoPushBuiltin(VMFrame& f, const VMInstruction& in);
void VM_DoPushBuiltinScope(VMFrame& f, const VMInstruction& in);
void VM_DoPushString(VMFrame& f, const VMInstruction& in);
void VM_DoPop(VMFrame& f, const VMInstruction& in);
void VM_DoPopLocal(VMFrame& f, const VMInstruction& in);
void VM_DoPopExchange(VMFrame& f, const VMInstruction& in);
void VM_DoDup(VMFrame& f, const VMInstruction& in);
void VM_DoDupSwap(VMFrame& f, const VMInstruction& in);
void VM_DoPopNull(VMFrame& f, const VMInstruction& in);
void VM_DoBreak(VMFrame& f, const VMInstruction& in);
void VM_DoConv(VMFrame& f, const VMInstruction& in);
void VM_DoArith(VMFrame& f, const VMInstruction& in);
void VM_DoNeg(VMFrame& f, const VMInstruction& in);
void VM_DoNot(VMFrame& f, const VMInstruction& in);
void VM_DoSet(VMFrame& f, const VMInstruction& in);
void VM_DoScriptObjectOp(VMFrame& f, const VMInstruction& in);
void VM_DoPushEnv(VMFrame& f, const VMInstruction& in);
void VM_DoPopEnv(VMFrame& f, const VMInstruction& in);
// Ends a with-environment record (frees its list); the item is already off the stack.
void VM_EndEnv(VMFrame& f, bool restore);
