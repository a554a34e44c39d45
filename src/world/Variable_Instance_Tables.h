// The per-theme accessor tables of the instance variables (their order is kept by the
// registration list in Variable_Instance_BuiltIn.cpp), and the helpers they share.
#pragma once

#include "world/Instance_Class.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/Variable_Instance_Convert.h"

BuiltInVariableTable VariableInstance_MotionTable();
BuiltInVariableTable VariableInstance_SpriteTable();
BuiltInVariableTable VariableInstance_PathTable();
BuiltInVariableTable VariableInstance_PhysicsTable();

// A getter on something that is not an instance reads nothing.
inline bool BuiltIn_NoInstance(RValue& out) {
    RValue_Free(out);
    return false;
}

// Accessors of plain fields: floats are stored narrowed, integers rounded from the narrowed
// value, flags set when the rounded value is at least 1.
template <auto Field>
bool BuiltIn_GetField(ZOObjectBase* object, int32_t, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    using T = std::remove_reference_t<decltype(instance->*Field)>;
    if constexpr (std::is_same_v<T, uint8_t>)
        RValue_SetReal(out, instance->*Field != 0 ? 1.0 : 0.0);
    else
        RValue_SetReal(out, static_cast<double>(instance->*Field));
    return true;
}

template <auto Field>
bool BuiltIn_SetField(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    double number = BuiltIn_Number(value);
    using T = std::remove_reference_t<decltype(instance->*Field)>;
    if constexpr (std::is_same_v<T, uint8_t>)
        instance->*Field = BuiltIn_Flag(number) ? 1 : 0;
    else if constexpr (std::is_same_v<T, float>)
        instance->*Field = static_cast<float>(number);
    else
        instance->*Field = static_cast<T>(BuiltIn_RoundNarrowed(number));
    return true;
}
