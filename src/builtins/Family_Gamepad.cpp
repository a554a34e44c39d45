// The gamepad family.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// Rows give the name and argument count, with 0 in the third field throughout. Both spellings of
// set_color are listed with two arguments, and each threshold or deadzone getter takes one
// argument where its setter takes two.
const FamilyRow kGamepadRows[] = {
    {"gamepad_is_supported", 0, 0},
    {"gamepad_get_device_count", 0, 0},
    {"gamepad_is_connected", 1, 0},
    {"gamepad_get_description", 1, 0},
    {"gamepad_get_button_threshold", 1, 0},
    {"gamepad_set_button_threshold", 2, 0},
    {"gamepad_get_axis_deadzone", 1, 0},
    {"gamepad_set_axis_deadzone", 2, 0},
    {"gamepad_button_count", 1, 0},
    {"gamepad_button_check", 2, 0},
    {"gamepad_button_check_pressed", 2, 0},
    {"gamepad_button_check_released", 2, 0},
    {"gamepad_button_value", 2, 0},
    {"gamepad_axis_count", 1, 0},
    {"gamepad_axis_value", 2, 0},
    {"gamepad_set_vibration", 3, 0},
    {"gamepad_set_color", 2, 0},
    {"gamepad_set_colour", 2, 0},
};
} // namespace

FamilyTable Family_Gamepad() {
    return MakeFamilyTable("Gamepad", kGamepadRows);
}
