/*
 * Carries calls from compiled code and from the interpreter to built-ins, scripts and extension
 * functions. Compiled code passes a list of pointers, whose values are gathered into one
 * contiguous array; bytecode passes such an array already, and it is used in place unless it is
 * too short. Ownership decides how values are gathered: scripts get copies that hold their own
 * references, while built-ins and extensions get plain bits that still belong to the caller.
 */
#include "core/vm/VM_Call.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Profiler_Marker.h"
#include "core/Script_Table.h"
#include "core/Value_Model.h"

// Innermost frame of the chain, null when nothing is running; debug_get_callstack walks from here
// through each frame's `previous`.
StackTraceFrame* g_pStackTraceHead = nullptr;

namespace {

// Argument values copied next to the call: on the stack for short lists. A copy `width` values
// wide holds undefined values past the call's own.
class ArgumentCopy {
public:
    // A negative argc counts as zero, and a width below the count is raised to it. With argc 3 and
    // width 5, slots 0 to 2 hold the call's values and slots 3 and 4 are undefined.
    ArgumentCopy(int argc, RValue** args, bool deep, int width = 0)
        : count_(argc > 0 ? argc : 0), width_(width > count_ ? width : count_), deep_(deep) {
        // A width of 32 still fits the local array; 33 takes the heap block, which the destructor
        // recognises by values_ differing from local_.
        values_ = width_ <= VM_STACK_ARGUMENTS
                      ? local_
                      : static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * static_cast<size_t>(width_),
                                                                  __FILE__, __LINE__, false));
        for (int i = 0; i < count_; ++i) {
            // A null argument pointer reads as undefined.
            const RValue& source = args[i] != nullptr ? *args[i] : kUndefined;
            if (deep_)
                values_[i] = RValue_Copy(source);
            else
                RValue_CopyBits(values_[i], source);
        }
        for (int i = count_; i < width_; ++i) values_[i] = make_undefined();
    }
    ~ArgumentCopy() {
        // A shallow copy shares its first count_ values with the caller, so releasing them would
        // drop references the caller still holds; just the padding is released. A deep copy owns
        // its values and starts at 0.
        for (int i = deep_ ? 0 : count_; i < width_; ++i) RValue_Free(values_[i]);
        if (values_ != local_) MemoryManager::Free(values_);
    }
    // values_ may point into this object's own local_, so a member-wise copy would point into the
    // wrong object, or free the same heap block twice.
    ArgumentCopy(const ArgumentCopy&) = delete;
    ArgumentCopy& operator=(const ArgumentCopy&) = delete;

    RValue* Values() { return values_; }
    int Count() const { return count_; }

private:
    static inline const RValue kUndefined = make_undefined();
    RValue local_[VM_STACK_ARGUMENTS];
    RValue* values_;
    int count_;
    int width_;
    bool deep_;
};

// A call shorter than the registered count: the routine reads a copy of the call's own values
// (the caller's, in place) followed by undefined values up to that count; the caller's values
// are put back afterwards, with whatever the routine left in them.
[[gnu::noinline]] void CallPadded(TRoutine routine, RValue& result, CInstance* self, CInstance* other, int argc,
                                  RValue* args, int registered) {
    const int count = argc > 0 ? argc : 0;
    RValue local[VM_STACK_ARGUMENTS];
    RValue* values = registered <= VM_STACK_ARGUMENTS
                         ? local
                         : static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * static_cast<size_t>(registered),
                                                                     __FILE__, __LINE__, false));
    // Bits move without touching reference counts, so until they are copied back the same values
    // stand in both arrays and must be released through just one of them.
    for (int i = 0; i < count; ++i) RValue_CopyBits(values[i], args[i]);
    for (int i = count; i < registered; ++i) values[i] = make_undefined();
    // The routine is told the call's own argc, not the padded count, so it can still tell an
    // omitted argument from one that was given.
    routine(result, self, other, argc, values);
    for (int i = 0; i < count; ++i) RValue_CopyBits(args[i], values[i]);
    // Undefined unless the routine stored something there, which nothing else holds.
    for (int i = count; i < registered; ++i) RValue_Free(values[i]);
    if (values != local) MemoryManager::Free(values);
}

// The common case (a call that gives the registered count or more) goes straight through.
inline void CallWithAtLeast(TRoutine routine, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args,
                            int registered) {
    // With registered 3, a call giving 2 values is padded and a call giving 3 or 5 is not. A
    // negative registered count goes straight through for any argc of zero or more.
    if (registered <= argc) [[likely]]
        routine(result, self, other, argc, args);
    else
        CallPadded(routine, result, self, other, argc, args, registered);
}
} // namespace

RValue& VM_CallBuiltin(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index, RValue** args) {
    RValue_Free(result);
    const RFunction* record = Function_Record(index);
    if (record == nullptr || record->function == nullptr) {
        Error_Runtime("call of an unknown built-in function (index %d)", index);
        return result;
    }
    const int count = argc > 0 ? argc : 0;
    const int registered = record->argCount;
    // Both counts must fit, since padding fills the same array: 2 arguments for a built-in
    // registered with 40 take the heap path below.
    if (count <= VM_STACK_ARGUMENTS && registered <= VM_STACK_ARGUMENTS) [[likely]] {
        // The common case: a shallow copy on the stack, no heap and no reference counts.
        RValue values[VM_STACK_ARGUMENTS];
        for (int i = 0; i < count; ++i) {
            if (args[i] != nullptr)
                RValue_CopyBits(values[i], *args[i]);
            else
                values[i] = make_undefined();
        }
        if (count < registered) [[unlikely]]
            for (int i = count; i < registered; ++i) values[i] = make_undefined();
        // Set once the arguments are ready and undone on return, so the record is the running
        // built-in just for the call.
        CurrentBuiltinScope running(record);
        record->function(result, self, other, count, values);
        return result;
    }
    ArgumentCopy copy(argc, args, false, registered);
    CurrentBuiltinScope running(record);
    record->function(result, self, other, copy.Count(), copy.Values());
    return result;
}

bool VM_CallBuiltinFromBytecode(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index,
                                RValue* args) {
    RValue_Free(result);
    // Set before the index is looked up, so an unknown index also leaves 0.
    result = make_real(0);
    const RFunction* record = Function_Record(index);
    if (record == nullptr || record->function == nullptr) {
        Error_Runtime("call of an unknown built-in function (index %d)", index);
        return false;
    }
    CurrentBuiltinScope running(record);
    // Line -1 makes debug_get_callstack print the name alone, with no ":" and number. The scopes
    // end in reverse order on return: marker, frame, then running built-in.
    StackTraceScope frame(record->name, -1);
    ProfilerMarkerScope marker(PROFILER_CATEGORY_BUILTIN, static_cast<uint32_t>(index));
    CallWithAtLeast(record->function, result, self, other, argc, args, record->argCount);
    return true;
}

void VM_CallPadded(TRoutine routine, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args,
                   int registered) {
    CallWithAtLeast(routine, result, self, other, argc, args, registered);
}

RValue& VM_CallFunctionId(CInstance* self, CInstance* other, RValue& result, int argc, int32_t id, RValue** args) {
    // The id ranges are tested from low to high: 7 is built-in 7, 100007 is script 7, and 500007
    // is extension function 7. An id in the script range whose script doesn't exist is not
    // accepted here and goes on to the tests below.
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE) return VM_CallBuiltin(self, other, result, argc, id, args);
    if (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE &&
        Script_Exists(id - FUNCTION_ID_SCRIPT_BASE)) {
        // The script consumes its arguments: it gets copies.
        ArgumentCopy copy(argc, args, true);
        // Released after the deep copy is made, so a result that is also one of the arguments is
        // still read with its old value.
        RValue_Free(result);
        Script_Perform(id - FUNCTION_ID_SCRIPT_BASE, self, other, copy.Count(), result, copy.Values());
        return result;
    }
    // The hook is read on each call; while it is null, extension ids end in the error report
    // below.
    if (const ExtensionCaller call = Core_Hooks().functions.extensionCaller;
        id >= FUNCTION_ID_EXTENSION_BASE && call != nullptr) {
        ArgumentCopy copy(argc, args, false);
        RValue_Free(result);
        call(id - FUNCTION_ID_EXTENSION_BASE, result, copy.Count(), copy.Values());
        return result;
    }
    RValue_Free(result);
    Error_Runtime("call of an unknown function (id %d)", id);
    return result;
}

bool VM_CallExtensionFunction(int32_t extensionIndex, RValue& result, int argc, RValue* args) {
    const ExtensionCaller call = Core_Hooks().functions.extensionCaller;
    if (call == nullptr) return false;
    // The result is handed over as it came, whereas VM_CallFunctionId releases it before the same
    // call.
    call(extensionIndex, result, argc, args);
    return true;
}
