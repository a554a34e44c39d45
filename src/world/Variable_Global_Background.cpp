// The legacy background variables of the running room: the room colour and, for each of its
// eight backgrounds (index clamped to 0..7), the background's settings.
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Global_Tables.h"

#include <type_traits>

namespace {

RoomVariableRecord* CurrentRoom() {
    const GlobalVariableHooks& hooks = Variable_Global_Hooks();
    return hooks.currentRoom != nullptr ? hooks.currentRoom() : nullptr;
}

// A field's value as a number: flags as 0 or 1, colours unsigned, floats widened.
template <typename T>
double FieldNumber(T field) {
    if constexpr (std::is_same_v<T, uint8_t>)
        return field != 0 ? 1.0 : 0.0;
    else
        return static_cast<double>(field);
}

// Stores a written number by the field's type: flags by the flag rule, integers rounded,
// floats narrowed.
template <typename T>
void StoreField(T& field, double number) {
    if constexpr (std::is_same_v<T, uint8_t>)
        field = BuiltIn_Flag(number) ? 1 : 0;
    else if constexpr (std::is_same_v<T, float>)
        field = static_cast<float>(number);
    else
        field = static_cast<T>(BuiltIn_Round(number));
}

template <auto Field>
bool GetRoomField(ZOObjectBase*, int32_t, RValue& out) {
    RoomVariableRecord* room = CurrentRoom();
    BuiltIn_SetNumber(out, room != nullptr ? FieldNumber(room->*Field) : 0.0);
    return true;
}

template <auto Field>
bool SetRoomField(ZOObjectBase*, int32_t, const RValue& value) {
    double number = BuiltIn_Number(value);
    RoomVariableRecord* room = CurrentRoom();
    if (room == nullptr) return false;
    StoreField(room->*Field, number);
    return true;
}

template <auto Field>
bool GetBackground(ZOObjectBase*, int32_t index, RValue& out) {
    RoomVariableRecord* room = CurrentRoom();
    if (room == nullptr) {
        BuiltIn_SetNumber(out, 0);
        return true;
    }
    BuiltIn_SetNumber(out, FieldNumber(room->backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT)].*Field));
    return true;
}

template <auto Field>
bool SetBackground(ZOObjectBase*, int32_t index, const RValue& value) {
    double number = BuiltIn_Number(value);
    RoomVariableRecord* room = CurrentRoom();
    if (room == nullptr) return false;
    StoreField(room->backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT)].*Field, number);
    return true;
}

// The size of the background resource the entry names; 0 when it names none.
template <bool Height>
bool GetBackgroundSize(ZOObjectBase*, int32_t index, RValue& out) {
    RoomVariableRecord* room = CurrentRoom();
    const GlobalVariableHooks& hooks = Variable_Global_Hooks();
    int32_t width = 0, height = 0;
    if (room == nullptr || hooks.backgroundSize == nullptr ||
        !hooks.backgroundSize(room->backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT)].index, &width,
                              &height)) {
        width = height = 0;
    }
    BuiltIn_SetNumber(out, Height ? height : width);
    return true;
}

using R = RoomVariableRecord;
using B = RoomBackgroundVariables;

const BuiltInVariableEntry kEntries[] = {
    {"background_color", &GetRoomField<&R::colour>, &SetRoomField<&R::colour>},
    {"background_showcolor", &GetRoomField<&R::show_colour>, &SetRoomField<&R::show_colour>},
    {"background_colour", &GetRoomField<&R::colour>, &SetRoomField<&R::colour>},
    {"background_showcolour", &GetRoomField<&R::show_colour>, &SetRoomField<&R::show_colour>},
    {"background_visible", &GetBackground<&B::visible>, &SetBackground<&B::visible>},
    {"background_foreground", &GetBackground<&B::foreground>, &SetBackground<&B::foreground>},
    {"background_index", &GetBackground<&B::index>, &SetBackground<&B::index>},
    {"background_x", &GetBackground<&B::x>, &SetBackground<&B::x>},
    {"background_y", &GetBackground<&B::y>, &SetBackground<&B::y>},
    {"background_width", &GetBackgroundSize<false>, nullptr},
    {"background_height", &GetBackgroundSize<true>, nullptr},
    {"background_htiled", &GetBackground<&B::htiled>, &SetBackground<&B::htiled>},
    {"background_vtiled", &GetBackground<&B::vtiled>, &SetBackground<&B::vtiled>},
    {"background_xscale", &GetBackground<&B::xscale>, &SetBackground<&B::xscale>},
    {"background_yscale", &GetBackground<&B::yscale>, &SetBackground<&B::yscale>},
    {"background_hspeed", &GetBackground<&B::hspeed>, &SetBackground<&B::hspeed>},
    {"background_vspeed", &GetBackground<&B::vspeed>, &SetBackground<&B::vspeed>},
    {"background_blend", &GetBackground<&B::blend>, &SetBackground<&B::blend>},
    {"background_alpha", &GetBackground<&B::alpha>, &SetBackground<&B::alpha>},
};

} // namespace

BuiltInVariableTable VariableGlobal_BackgroundTable() {
    return BuiltIn_Table(kEntries);
}
