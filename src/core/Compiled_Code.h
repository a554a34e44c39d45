// The compiled-code API: what the game's hand-written scripts and object events include.
//
// A compiled function opens a FunctionFrame (its name on the stack-trace chain, the line of
// the running statement set before each statement), works on values through Local (an
// owning value with the value model's operators), calls built-ins through the call table
// (slots resolved by name when the game loads) or through a fast entry, and iterates
// with-blocks with WithBlock:
//
//     void vtl_Object_obj_hud_Step_0(CInstance* self, CInstance* other) {
//         FunctionFrame frame("vtl_Object_obj_hud_Step_0");
//         frame.SetLine(2);
//         Local enemies(0.0);
//         for (WithBlock with(self, other, kObject_obj_enemy); with.Running(); with.Next())
//             enemies += Local(1.0);
//         frame.SetLine(4);
//         Local ignored;
//         Call(self, other, ignored, CallSlot::show_debug_message, enemies);
//     }
//
// Instance and global variables are read and written by slot through the variable API of
// the object base (named slot constants of the game); this header carries the rest.
#pragma once

#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_Model.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_StackTrace.h"
#include "core/vm/VM_With.h"

#include <array>
#include <cstdint>

class CInstance;

// The stack-trace frame of a compiled function: linked for the function's lifetime.
using FunctionFrame = StackTraceScope;

// ---- values ------------------------------------------------------------------------

// A value the compiled function owns: released when it goes out of scope. Operators are
// the value model's (number with number inline); conversions are explicit.
class Local {
public:
    Local() : v_(make_undefined()) {}
    explicit Local(double number) : v_(make_real(number)) {}
    explicit Local(const char* text) : v_(make_string(text)) {}
    // Takes over a value (the source is left undefined).
    static Local Adopt(RValue& value) {
        Local local;
        local.v_ = RValue_Take(value);
        return local;
    }
    static Local Copy(const RValue& value) {
        Local local;
        RValue_Assign(local.v_, value);
        return local;
    }
    Local(const Local& other) : v_(RValue_Copy(other.v_)) {}
    Local(Local&& other) noexcept : v_(other.v_) { other.v_ = make_undefined(); }
    Local& operator=(const Local& other) {
        RValue_Assign(v_, other.v_);
        return *this;
    }
    Local& operator=(Local&& other) noexcept {
        if (this != &other) {
            RValue_Free(v_);
            v_ = other.v_;
            other.v_ = make_undefined();
        }
        return *this;
    }
    Local& operator=(double number) {
        RValue_Free(v_);
        v_ = make_real(number);
        return *this;
    }
    ~Local() { RValue_Free(v_); }

    RValue& rv() { return v_; }
    const RValue& rv() const { return v_; }

    double real() const { return as_real(v_); }
    int32_t int32() const { return as_int32(v_); }
    bool truthy() const { return as_bool(v_); }
    const char* text() const { return is_string(v_) ? RValue_GetText(v_) : nullptr; }

    Local& operator+=(const Local& right) {
        RValue_AddAssign(v_, right.v_);
        return *this;
    }
    Local& operator-=(const Local& right) {
        RValue_SubAssign(v_, right.v_);
        return *this;
    }
    Local& operator*=(const Local& right) {
        RValue_MulAssign(v_, right.v_);
        return *this;
    }
    Local& operator/=(const Local& right) {
        RValue_DivAssign(v_, right.v_);
        return *this;
    }
    friend Local operator+(const Local& a, const Local& b) {
        Local result;
        RValue_AddValue(result.v_, a.v_, b.v_);
        return result;
    }
    friend Local operator-(const Local& a, const Local& b) {
        Local result;
        RValue_SubValue(result.v_, a.v_, b.v_);
        return result;
    }
    friend Local operator*(const Local& a, const Local& b) {
        Local result;
        RValue_MulValue(result.v_, a.v_, b.v_);
        return result;
    }
    friend Local operator/(const Local& a, const Local& b) {
        Local result;
        RValue_DivValue(result.v_, a.v_, b.v_);
        return result;
    }
    friend bool operator==(const Local& a, const Local& b) { return RValue_Compare(a.v_, b.v_) == 0; }
    friend bool operator<(const Local& a, const Local& b) { return RValue_Compare(a.v_, b.v_) < 0; }
    friend bool operator>(const Local& a, const Local& b) { return RValue_Compare(a.v_, b.v_) > 0; }

private:
    RValue v_;
};

// Argument i of a compiled script, or an undefined value when the caller passed fewer.
inline const RValue& ScriptArgument(int argc, RValue** args, int i) {
    static const RValue kUndefined = make_undefined();
    if (i < 0 || i >= argc || args == nullptr || args[i] == nullptr) return kUndefined;
    return *args[i];
}

// A compiled script calling another compiled script directly: the caller keeps its
// argument values and its result (the callee opens its own frame).
template <typename... Args>
RValue& CallScript(CompiledScript script, CInstance* self, CInstance* other, Local& result, Args&... args) {
    std::array<RValue*, sizeof...(Args) + 1> pointers{&args.rv()..., nullptr};
    return script(self, other, result.rv(), static_cast<int>(sizeof...(Args)), pointers.data());
}

// ---- the call table ------------------------------------------------------------------

// Slots of the compiled code's built-in references, in the order of its reference list.
constexpr int32_t COMPILED_CALL_TABLE_SIZE = 125;

// Resolves each name of the reference list to a function id (Function_Find). A name that
// is not found is reported on the error console and its slot left at -1; false then.
// More names than slots are refused.
bool Compiled_ResolveCallTable(const char* const* names, int32_t count);
// The function id of a slot, or -1 for a slot outside the table or unresolved.
int32_t Compiled_CallTableId(int32_t slot);
void Compiled_ClearCallTable();

// Calls through a call-table slot (any enum of the game's slots). A slot that did not
// resolve is reported and leaves the result undefined.
template <typename Slot, typename... Args>
RValue& Call(CInstance* self, CInstance* other, Local& result, Slot slot, Args&... args) {
    std::array<RValue*, sizeof...(Args) + 1> pointers{&args.rv()..., nullptr};
    int32_t id = Compiled_CallTableId(static_cast<int32_t>(slot));
    if (id < 0) {
        RValue_Free(result.rv());
        Error_Runtime("call through an unresolved call-table slot %d", static_cast<int32_t>(slot));
        return result.rv();
    }
    return VM_CallFunctionId(self, other, result.rv(), static_cast<int>(sizeof...(Args)), id, pointers.data());
}

// ---- fast entries --------------------------------------------------------------------

// A built-in called directly by its routine: the record is looked up once (by name, at
// load) so argument errors still name it; no table look-up or argument copy per call.
struct FastEntry {
    TRoutine routine;
    const RFunction* record;
    int32_t registered = FUNCTION_ANY_ARGS; // the record's count: a shorter call is padded up to it
};
// The fast entry of a registered built-in; {null, null} when there is none.
FastEntry Compiled_FastEntry(const char* name);

template <typename... Args>
RValue& CallFast(const FastEntry& entry, CInstance* self, CInstance* other, Local& result, Args&... args) {
    std::array<RValue, sizeof...(Args) + 1> values{args.rv()..., make_undefined()};
    RValue_Free(result.rv());
    if (entry.routine == nullptr) {
        Error_Runtime("call of a built-in without a fast entry");
        return result.rv();
    }
    CurrentBuiltinScope running(entry.record);
    constexpr int kCount = static_cast<int>(sizeof...(Args));
    // A call shorter than the registered count reads undefined values past its own.
    if (entry.registered > kCount) [[unlikely]]
        VM_CallPadded(entry.routine, result.rv(), self, other, kCount, values.data(), entry.registered);
    else
        entry.routine(result.rv(), self, other, kCount, values.data());
    return result.rv();
}

// ---- with-blocks ---------------------------------------------------------------------

// for (WithBlock with(self, other, target); with.Running(); with.Next()) { body }
// The body runs with self set to each instance and other to the code's self; self and
// other are restored when the block ends, also through break or return.
class WithBlock {
public:
    WithBlock(CInstance*& self, CInstance*& other, int32_t target)
        : self_(self), other_(other), running_(VM_WithBegin(it_, self, other, target) > 0) {}
    ~WithBlock() { VM_WithEnd(it_, self_, other_); }
    WithBlock(const WithBlock&) = delete;
    WithBlock& operator=(const WithBlock&) = delete;

    bool Running() const { return running_; }
    void Next() { running_ = VM_WithNext(it_, self_); }

private:
    WithIterator it_{};
    CInstance*& self_;
    CInstance*& other_;
    bool running_;
};
