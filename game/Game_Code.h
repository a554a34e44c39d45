// How the game's compiled code is written: small helpers over the compiled-code API that every
// script and object event of the game uses, so that each reads like the game's own code.
//
//     void vtl_Object_obj_text_piv_Step_0(CInstance* self, CInstance* other) {
//         FunctionFrame frame("vtl_Object_obj_text_piv_Step_0", 1);
//         if (game::GamePaused()) return;
//         game::SetSelf(self, kSelf_timer, game::SelfNumber(self, kSelf_timer) + 1);
//     }
//
// - Game variables by their generated slot constants: Global / SetGlobal for the globals,
//   Self / SetSelf for the calling instance's variables, GlobalAt / SetGlobalAt for array
//   elements (writing makes and grows the array, copy on write).
// - Conditions follow the runtime's rules: a value is true when it is above 0.5; a value equals
//   a number only when it is a number within the math epsilon; order tests read the value as a
//   number (never assigned: 0) and compare within the epsilon.
// - Built-ins are called through the call table (Builtin, with the generated CallSlot names;
//   numbers, texts and values are accepted as arguments) or, where the runtime has one,
//   through their fast entry (Direct_...). Scripts are called directly (Script).
// - With-blocks: for (WithBlock with(self, other, target); with.Running(); with.Next()) {...}
#pragma once

#include "Game_Assets.h"

#include "core/Compiled_Code.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace game {

// ---- values --------------------------------------------------------------------------

// A number, a text, a value or a Local as a Local (what calls and stores take).
template <typename T>
Local Value(const T& value) {
    if constexpr (std::is_same_v<T, Local>) {
        return value;
    } else if constexpr (std::is_same_v<T, RValue>) {
        return Local::Copy(value);
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
        return Local(static_cast<const char*>(value));
    } else {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "a number, a text or a value");
        return Local(static_cast<double>(value));
    }
}

// A value read as a number: numbers as they are, a text by its numeric reading, a value never
// assigned 0 (quietly: an unassigned `pausable` is a plain 0 to the game).
inline double Number(const RValue& value) {
    return RValue_Kind(value) == VALUE_UNSET ? 0.0 : as_real(value);
}
inline double Number(const Local& value) {
    return value.real();
}
inline double Number(double value) {
    return value;
}

// ---- conditions --------------------------------------------------------------------------

// The numeric kinds: a number, a 32- or 64-bit integer, a bool.
inline bool IsNumberKind(const RValue& value) {
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// A condition: true above 0.5 (compared exactly).
template <typename T>
bool IsTrue(const T& value) {
    return Number(value) > 0.5;
}

// Equality with a number: only a value of a numeric kind, within the math epsilon.
inline bool Equals(const RValue& value, double number) {
    return IsNumberKind(value) && std::fabs(as_real(value) - number) <= g_MathEpsilon;
}
inline bool Equals(const Local& value, double number) {
    return Equals(value.rv(), number);
}
inline bool Equals(double value, double number) {
    return std::fabs(value - number) <= g_MathEpsilon;
}

template <typename T>
bool Below(const T& value, double number) {
    return Number(value) - number < -g_MathEpsilon;
}
template <typename T>
bool Above(const T& value, double number) {
    return Number(value) - number > g_MathEpsilon;
}
template <typename T>
bool AtLeast(const T& value, double number) {
    return Number(value) - number >= -g_MathEpsilon;
}
template <typename T>
bool AtMost(const T& value, double number) {
    return Number(value) - number <= g_MathEpsilon;
}

// A variable that holds no value: undefined, or never assigned (what is_undefined tells apart
// from every value a script can hold).
inline bool IsUndefined(const RValue& value) {
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

// Equality of a value with a text: only a text with exactly those bytes.
bool EqualsText(const RValue& value, const char* text);

// ---- game variables ------------------------------------------------------------------

inline const RValue& Global(GlobalSlot slot) {
    return Variable_Global_Get(slot);
}
inline double GlobalNumber(GlobalSlot slot) {
    return Number(Variable_Global_Get(slot));
}
template <typename T>
void SetGlobal(GlobalSlot slot, const T& value) {
    Variable_Global_Set(slot, Value(value).rv());
}

inline const RValue& Self(CInstance* self, InstanceSlot slot) {
    return Variable_Instance_Get(self, slot);
}
inline double SelfNumber(CInstance* self, InstanceSlot slot) {
    return Number(Self(self, slot));
}
template <typename T>
void SetSelf(CInstance* self, InstanceSlot slot, const T& value) {
    Variable_Instance_Set(self, slot, Value(value).rv());
}

// Element `index` of an array variable (row * 32000 + column for two dimensions). Reading a
// value that is not an array, or past an end, is the runtime error the value model reports;
// the result is then undefined.
Local ElementOf(RValue& array, int32_t index);
// Writes element `index`, making the variable an array and growing it as needed.
void SetElementOf(RValue& array, int32_t index, const Local& value);

inline Local GlobalAt(GlobalSlot slot, int32_t index) {
    return ElementOf(Variable_Global_Ref(slot), index);
}
template <typename T>
void SetGlobalAt(GlobalSlot slot, int32_t index, const T& value) {
    SetElementOf(Variable_Global_Ref(slot), index, Value(value));
}
inline int32_t ArrayAt(int32_t row, int32_t column) {
    return ArrayIndex(row, column);
}

// ---- the pause convention --------------------------------------------------------------

// A pausable object does its per-step work only while this is false (`pause` above 0.5).
inline bool GamePaused() {
    return IsTrue(Global(kGlobal_pause));
}

// ---- calls -----------------------------------------------------------------------------

namespace detail {
template <typename... Values>
Local CallSlotWith(CInstance* self, CInstance* other, CallSlot slot, Values... values) {
    Local result;
    Call(self, other, result, slot, values...);
    return result;
}
template <typename... Values>
Local CallScriptWith(CompiledScript script, CInstance* self, CInstance* other, Values... values) {
    Local result(0.0);
    CallScript(script, self, other, result, values...);
    return result;
}
} // namespace detail

// A built-in through its call-table slot; its result (undefined when it gives nothing).
template <typename... Args>
Local Builtin(CInstance* self, CInstance* other, CallSlot slot, const Args&... args) {
    return detail::CallSlotWith(self, other, slot, Value(args)...);
}

// A compiled script of the game, called directly; its result (0 when it returns nothing).
template <typename... Args>
Local Script(CompiledScript script, CInstance* self, CInstance* other, const Args&... args) {
    return detail::CallScriptWith(script, self, other, Value(args)...);
}

// ---- scripts -----------------------------------------------------------------------------

// The arguments a script was called with: argument i, undefined past the count.
class Arguments {
public:
    Arguments(int argc, RValue** args) : argc_(argc), args_(args) {}
    const RValue& operator[](int i) const { return ScriptArgument(argc_, args_, i); }
    double Number(int i) const { return as_real((*this)[i]); }
    int Count() const { return argc_; }

private:
    int argc_;
    RValue** args_;
};

// A script's return: the value into the script's result.
template <typename T>
RValue& Return(RValue& result, const T& value) {
    return RValue_Assign(result, Value(value).rv());
}

// ---- instances ---------------------------------------------------------------------------

// A built-in variable read through an object or instance scope (player_parent.x): the first
// active instance of the object or one of its children, or the instance of that id. Nothing
// found leaves the value undefined, which reads as the number 0.
Local ScopeVariable(int32_t scope, const char* builtinName);

// A built-in variable of the calling instance or a built-in global (score, lives,
// application_surface) by name, read or written through its getter and setter.
Local BuiltinVariable(CInstance* self, const char* name);
void SetBuiltinVariable(CInstance* self, const char* name, const Local& value);
// Element `index` of a built-in array variable (view_xview[0]).
Local BuiltinVariableAt(CInstance* self, const char* name, int32_t index);
void SetBuiltinVariableAt(CInstance* self, const char* name, int32_t index, const Local& value);

} // namespace game
