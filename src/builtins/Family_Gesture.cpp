// The gesture family: the eleven gesture setters, then their getters; registered by the
// Interaction family in version-2 mode only.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
// The first eleven rows are setters taking one argument each and the next eleven their getters
// taking none, in mirror order: gesture_drag_time is first and gesture_get_drag_time twelfth.
// Every row carries FamilyMode::Version2 and 0 in the third field.
const FamilyRow kGestureRows[] = {
    {"gesture_drag_time", 1, 0, FamilyMode::Version2},
    {"gesture_drag_distance", 1, 0, FamilyMode::Version2},
    {"gesture_flick_speed", 1, 0, FamilyMode::Version2},
    {"gesture_double_tap_time", 1, 0, FamilyMode::Version2},
    {"gesture_double_tap_distance", 1, 0, FamilyMode::Version2},
    {"gesture_pinch_distance", 1, 0, FamilyMode::Version2},
    {"gesture_pinch_angle_towards", 1, 0, FamilyMode::Version2},
    {"gesture_pinch_angle_away", 1, 0, FamilyMode::Version2},
    {"gesture_rotate_time", 1, 0, FamilyMode::Version2},
    {"gesture_rotate_angle", 1, 0, FamilyMode::Version2},
    {"gesture_tap_count", 1, 0, FamilyMode::Version2},
    {"gesture_get_drag_time", 0, 0, FamilyMode::Version2},
    {"gesture_get_drag_distance", 0, 0, FamilyMode::Version2},
    {"gesture_get_flick_speed", 0, 0, FamilyMode::Version2},
    {"gesture_get_double_tap_time", 0, 0, FamilyMode::Version2},
    {"gesture_get_double_tap_distance", 0, 0, FamilyMode::Version2},
    {"gesture_get_pinch_distance", 0, 0, FamilyMode::Version2},
    {"gesture_get_pinch_angle_towards", 0, 0, FamilyMode::Version2},
    {"gesture_get_pinch_angle_away", 0, 0, FamilyMode::Version2},
    {"gesture_get_rotate_time", 0, 0, FamilyMode::Version2},
    {"gesture_get_rotate_angle", 0, 0, FamilyMode::Version2},
    {"gesture_get_tap_count", 0, 0, FamilyMode::Version2},
};
} // namespace

// Builds the family named "Gesture" from the 22 rows above, each keeping the mode it carries.
FamilyTable Family_Gesture() {
    return MakeFamilyTable("Gesture", kGestureRows);
}
