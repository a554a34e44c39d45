// Position, motion, identity, alarms, the instance flags and depth.
//
// The position and motion setters go through the instance so that speed and direction
// follow their components (and back) and a moved shape marks its bounding box dirty.
#include "world/Variable_Instance_Tables.h"

namespace {

using Setter = void (CInstance::*)(float);

// The member function is a template argument, so each instantiation is an ordinary function that
// fits the setter column of the entry table.
template <Setter Method>
bool SetThrough(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    // A refusal comes before the value is converted, so nothing on the object changes.
    if (instance == nullptr) return false;
    (instance->*Method)(static_cast<float>(BuiltIn_Number(value)));
    return true;
}

bool SetX(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // SetPosition takes both coordinates, so the current y is passed back unchanged.
    instance->SetPosition(static_cast<float>(BuiltIn_Number(value)), instance->y);
    return true;
}

bool SetY(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    instance->SetPosition(instance->x, static_cast<float>(BuiltIn_Number(value)));
    return true;
}

bool GetAlarm(ZOObjectBase* object, int32_t index, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    // GetAlarm and SetAlarm put the index through the same clamp, so a given index reads and
    // writes the same alarm.
    RValue_SetReal(out, instance->GetAlarm(BuiltIn_ClampIndex(index, INSTANCE_ALARM_COUNT)));
    return true;
}

bool SetAlarm(ZOObjectBase* object, int32_t index, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    instance->SetAlarm(BuiltIn_ClampIndex(index, INSTANCE_ALARM_COUNT), BuiltIn_RoundNarrowed(BuiltIn_Number(value)));
    return true;
}

// solid, visible and persistent are set by any value whose rounded, narrowed form is not 0.
template <uint8_t CInstance::*Field>
bool SetInstanceFlag(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // This test is wider than the one BuiltIn_SetField applies to flags, which needs a rounded
    // value of at least 1: -1 sets solid here but would clear a flag there.
    instance->*Field = BuiltIn_InstanceFlag(BuiltIn_Number(value)) ? 1 : 0;
    return true;
}

// Writing the depth the instance already has neither re-sorts it nor tells the layers.
bool SetDepth(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // Narrowing comes before the comparison, so 0.1 is compared as the float that SetDepth
    // receives and not as the slightly different double. A NaN equals nothing, so it always goes
    // on to SetDepth.
    float depth = static_cast<float>(BuiltIn_Number(value));
    if (depth == instance->depth) return true;
    // The depth is stored before the hook runs, because the hook is given only the instance and
    // can find the new depth nowhere else.
    instance->SetDepth(depth);
    const InstanceVariableHooks& hooks = World_Hooks().instanceVariables;
    if (hooks.depthChanged != nullptr) hooks.depthChanged(instance);
    return true;
}

using I = CInstance;

// Rows whose setter is a method or a function above have side effects beyond the field; those with
// BuiltIn_SetField, such as friction and xprevious, just store the number. object_index and id
// carry a null setter. Getter and setter of a row must name the same field, as the compiler does
// not check one against the other.
const BuiltInVariableEntry kMotionEntries[] = {
    {"x", &BuiltIn_GetField<&I::x>, &SetX},
    {"y", &BuiltIn_GetField<&I::y>, &SetY},
    {"xprevious", &BuiltIn_GetField<&I::xprevious>, &BuiltIn_SetField<&I::xprevious>},
    {"yprevious", &BuiltIn_GetField<&I::yprevious>, &BuiltIn_SetField<&I::yprevious>},
    {"xstart", &BuiltIn_GetField<&I::xstart>, &BuiltIn_SetField<&I::xstart>},
    {"ystart", &BuiltIn_GetField<&I::ystart>, &BuiltIn_SetField<&I::ystart>},
    {"hspeed", &BuiltIn_GetField<&I::hspeed>, &SetThrough<&I::SetHSpeed>},
    {"vspeed", &BuiltIn_GetField<&I::vspeed>, &SetThrough<&I::SetVSpeed>},
    {"direction", &BuiltIn_GetField<&I::direction>, &SetThrough<&I::SetDirection>},
    {"speed", &BuiltIn_GetField<&I::speed>, &SetThrough<&I::SetSpeed>},
    {"friction", &BuiltIn_GetField<&I::friction>, &BuiltIn_SetField<&I::friction>},
    {"gravity", &BuiltIn_GetField<&I::gravity>, &BuiltIn_SetField<&I::gravity>},
    {"gravity_direction", &BuiltIn_GetField<&I::gravity_direction>, &BuiltIn_SetField<&I::gravity_direction>},
    {"object_index", &BuiltIn_GetField<&I::object_index>, nullptr},
    {"id", &BuiltIn_GetField<&I::id>, nullptr},
    {"alarm", &GetAlarm, &SetAlarm},
    {"solid", &BuiltIn_GetField<&I::solid>, &SetInstanceFlag<&I::solid>},
    {"visible", &BuiltIn_GetField<&I::visible>, &SetInstanceFlag<&I::visible>},
    {"persistent", &BuiltIn_GetField<&I::persistent>, &SetInstanceFlag<&I::persistent>},
    {"depth", &BuiltIn_GetField<&I::depth>, &SetDepth},
};

} // namespace

// The entries have static storage, so they stay valid for as long as the returned table is used.
BuiltInVariableTable VariableInstance_MotionTable() {
    return BuiltIn_Table(kMotionEntries);
}
