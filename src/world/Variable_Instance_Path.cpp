// Path, timeline and layer variables, and the values other parts of the frame keep for the
// event being performed (asynchronous results, event data) and for the device and clock.
#include "world/Variable_Instance_Tables.h"

namespace {

// Used where a write has to go through an instance method; the matching getters read the field
// directly.
template <void (CInstance::*Method)(float)>
bool PathSetThrough(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    (instance->*Method)(static_cast<float>(BuiltIn_Number(value)));
    return true;
}

// The object is ignored: the value lives in the one state that Variable_InstanceState() returns,
// so every instance reads the same number and the getter does not fail for an object that is no
// instance.
template <int32_t InstanceVariableState::*Field>
bool GetStateInteger(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Variable_InstanceState().*Field);
    return true;
}

bool GetDeltaTime(ZOObjectBase*, int32_t, RValue& out) {
    // Shared state again, so the object plays no part; the value is converted to the double that a
    // real holds.
    RValue_SetReal(out, static_cast<double>(Variable_InstanceState().delta_time));
    return true;
}

bool GetWebGLEnabled(ZOObjectBase*, int32_t, RValue& out) {
    // A constant answer, whatever the object or platform.
    RValue_SetReal(out, 1);
    return true;
}

// The layer the instance is on as scripts see it: none (-1) for no layer, a layer that is
// gone, or one the runtime made for a depth.
bool GetLayer(ZOObjectBase* object, int32_t, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    const InstanceVariableHooks& hooks = World_Hooks().instanceVariables;
    // The tests run from cheap to costly and stop at the first that fails. With on_layer set and
    // layer 5, a layerSeen(5) that answers false makes the script read -1, although
    // instance->layer still holds 5.
    bool seen = instance->on_layer != 0 && hooks.layerSeen != nullptr && hooks.layerSeen(instance->layer);
    RValue_SetReal(out, seen ? instance->layer : -1);
    return true;
}

bool SetLayer(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // The id is converted by RValue_TruncateInt32, not by the BuiltIn_RoundNarrowed used for
    // alarms and masks.
    int32_t layerId = RValue_TruncateInt32(BuiltIn_Number(value));
    const InstanceVariableHooks& hooks = World_Hooks().instanceVariables;
    // Removal has to come first: the hook gets no layer id, and after the next assignment the
    // instance no longer records which layer it was on.
    if (hooks.layerRemove != nullptr) hooks.layerRemove(instance);
    instance->layer = layerId;
    // The hook's answer is not used: the id stays in instance->layer and the write reports success
    // either way. GetLayer checks on_layer and layerSeen before it shows the id to a script.
    if (hooks.layerAdd != nullptr) hooks.layerAdd(instance, layerId);
    return true;
}

using I = CInstance;
using PathState = InstanceVariableState;

// The asynchronous, event, display and clock values have null setters, as does path_index. Path
// position and speed go through instance methods, while path_scale, path_orientation and the
// timeline fields are stored directly.
const BuiltInVariableEntry kPathEntries[] = {
    {"path_index", &BuiltIn_GetField<&I::path_index>, nullptr},
    {"path_position", &BuiltIn_GetField<&I::path_position>, &PathSetThrough<&I::SetPathPosition>},
    {"path_positionprevious", &BuiltIn_GetField<&I::path_positionprevious>,
     &PathSetThrough<&I::SetPathPositionPrevious>},
    {"path_speed", &BuiltIn_GetField<&I::path_speed>, &PathSetThrough<&I::SetPathSpeed>},
    {"path_scale", &BuiltIn_GetField<&I::path_scale>, &BuiltIn_SetField<&I::path_scale>},
    {"path_orientation", &BuiltIn_GetField<&I::path_orientation>, &BuiltIn_SetField<&I::path_orientation>},
    {"path_endaction", &BuiltIn_GetField<&I::path_endaction>, &BuiltIn_SetField<&I::path_endaction>},
    {"timeline_index", &BuiltIn_GetField<&I::timeline_index>, &BuiltIn_SetField<&I::timeline_index>},
    {"timeline_position", &BuiltIn_GetField<&I::timeline_position>, &BuiltIn_SetField<&I::timeline_position>},
    {"timeline_speed", &BuiltIn_GetField<&I::timeline_speed>, &BuiltIn_SetField<&I::timeline_speed>},
    {"timeline_running", &BuiltIn_GetField<&I::timeline_running>, &BuiltIn_SetField<&I::timeline_running>},
    {"timeline_loop", &BuiltIn_GetField<&I::timeline_loop>, &BuiltIn_SetField<&I::timeline_loop>},
    {"async_load", &GetStateInteger<&PathState::async_load>, nullptr},
    {"event_data", &GetStateInteger<&PathState::event_data>, nullptr},
    {"display_aa", &GetStateInteger<&PathState::display_aa>, nullptr},
    {"delta_time", &GetDeltaTime, nullptr},
    {"webgl_enabled", &GetWebGLEnabled, nullptr},
    {"layer", &GetLayer, &SetLayer},
};

} // namespace

// Hands out the static entries above, which outlive any table that refers to them.
BuiltInVariableTable VariableInstance_PathTable() {
    return BuiltIn_Table(kPathEntries);
}
