// The legacy background variables of the running room: the room colour and, for each of its
// eight backgrounds (index clamped to 0..7), the background's settings.
#include "resources/Background_Main.h"
#include "world/Room_Chunk.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Global_Tables.h"

#include <type_traits>

namespace {

// A field's value as a number: flags as 0 or 1, colours unsigned, floats widened.
template <typename T>
double FieldNumber(T field) {
    // The type is tested at compile time, so each field type gets only its own conversion. A bool
    // becomes exactly 1.0 or 0.0.
    if constexpr (std::is_same_v<T, bool>)
        return field ? 1.0 : 0.0;
    else
        return static_cast<double>(field);
}

// Stores a written number by the field's type: flags by the flag rule, integers rounded,
// floats narrowed.
template <typename T>
void StoreField(T& field, double number) {
    // Counterpart of FieldNumber. Integer fields such as the background index go through
    // BuiltIn_Round rather than a bare cast, which would cut off the fraction.
    if constexpr (std::is_same_v<T, bool>)
        field = BuiltIn_Flag(number);
    else if constexpr (std::is_same_v<T, float>)
        field = static_cast<float>(number);
    else
        field = static_cast<T>(BuiltIn_Round(number));
}

// Field is a pointer to a CRoom member, so one template yields a separate getter for each room
// variable. Without a current room the read succeeds with 0.
template <auto Field>
bool GetRoomField(ZOObjectBase*, int32_t, RValue& out) {
    CRoom* room = Variable_Global_CurrentRoom();
    RValue_SetReal(out, room != nullptr ? FieldNumber(room->*Field) : 0.0);
    return true;
}

template <auto Field>
bool SetRoomField(ZOObjectBase*, int32_t, const RValue& value) {
    // The value is converted before the room is looked up, so the conversion takes place even when
    // the write is then refused.
    double number = BuiltIn_Number(value);
    CRoom* room = Variable_Global_CurrentRoom();
    // Unlike a read, a write without a room returns false, since there is nowhere to store the
    // number.
    if (room == nullptr) return false;
    StoreField(room->*Field, number);
    return true;
}

// Like GetRoomField, but Field names a RoomBackground member and the script's index picks the
// background.
template <auto Field>
bool GetBackground(ZOObjectBase*, int32_t index, RValue& out) {
    CRoom* room = Variable_Global_CurrentRoom();
    if (room == nullptr) {
        RValue_SetReal(out, 0);
        return true;
    }
    // The index is clamped, not rejected: background_x[9] reads background 7 and background_x[-1]
    // reads background 0.
    RValue_SetReal(out, FieldNumber(room->backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT)].*Field));
    return true;
}

template <auto Field>
bool SetBackground(ZOObjectBase*, int32_t index, const RValue& value) {
    double number = BuiltIn_Number(value);
    CRoom* room = Variable_Global_CurrentRoom();
    if (room == nullptr) return false;
    // Clamps exactly as GetBackground does, so a value written at some index is read back at that
    // same index, even one out of range.
    StoreField(room->backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT)].*Field, number);
    return true;
}

// The size of the background resource the entry names; 0 when it names none.
template <bool Height>
bool GetBackgroundSize(ZOObjectBase*, int32_t index, RValue& out) {
    CRoom* room = Variable_Global_CurrentRoom();
    int32_t width = 0, height = 0;
    // The order of the two tests matters: the room must be known to exist before its backgrounds
    // are read for the resource index.
    if (room == nullptr ||
        !Background_Size(room->backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT)].index, &width, &height)) {
        // Makes both sizes 0 whatever a failed lookup left in them.
        width = height = 0;
    }
    // Both sizes are fetched each time; the template argument selects the one to report.
    RValue_SetReal(out, Height ? height : width);
    return true;
}

using R = CRoom;
using B = RoomBackground;

// The color and colour spellings share the same accessors and so the same room field. Width and
// height have no setter because they come from the background resource; they change when
// background_index names another one. Names here must also appear in kGlobalOrder, which sets the
// order of registration.
const BuiltInVariableEntry kBackgroundEntries[] = {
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
    {"background_htiled", &GetBackground<&B::tile_x>, &SetBackground<&B::tile_x>},
    {"background_vtiled", &GetBackground<&B::tile_y>, &SetBackground<&B::tile_y>},
    {"background_xscale", &GetBackground<&B::scale_x>, &SetBackground<&B::scale_x>},
    {"background_yscale", &GetBackground<&B::scale_y>, &SetBackground<&B::scale_y>},
    {"background_hspeed", &GetBackground<&B::speed_x>, &SetBackground<&B::speed_x>},
    {"background_vspeed", &GetBackground<&B::speed_y>, &SetBackground<&B::speed_y>},
    {"background_blend", &GetBackground<&B::blend>, &SetBackground<&B::blend>},
    {"background_alpha", &GetBackground<&B::alpha>, &SetBackground<&B::alpha>},
};

} // namespace

// The entries have static storage, so the returned table can refer to them for as long as the
// program runs.
BuiltInVariableTable VariableGlobal_BackgroundTable() {
    return BuiltIn_Table(kBackgroundEntries);
}
