// The gesture_* built-ins: setters take one argument and set no result; getters give the
// setting. Times are seconds to scripts and microseconds inside.
#include "core/Function_Args.h"
#include "core/Value_Convert.h"
#include "input/Gesture_Main.h"

#include "core/Function_Table.h"

namespace {

// The field is a template argument, so each table entry gets its own plain function bound to one
// setting. Without an argument the setting stays as it was. Fractions of a microsecond are cut
// off: 0.5 gives 500000, and 0.0000015 gives 1.
template <int64_t GestureSettings::*Field>
BUILTIN_ROUTINE(F_SetTime) {
    if (argc < 1) return;
    Gesture_Settings().*Field = RValue_TruncateInt64(ZOGetReal(args, 0) * 1000000.0);
}

// Reverses F_SetTime's scaling: 500000 reads back as 0.5. Arguments are ignored.
template <int64_t GestureSettings::*Field>
BUILTIN_ROUTINE(F_GetTime) {
    RValue_SetReal(result, static_cast<double>(Gesture_Settings().*Field) / 1000000.0);
}

// Stored as a float, so a script may read back a slightly different number: 0.1 returns as about
// 0.1000000015.
template <float GestureSettings::*Field>
BUILTIN_ROUTINE(F_SetValue) {
    if (argc < 1) return;
    Gesture_Settings().*Field = ZOGetFloat(args, 0);
}

template <float GestureSettings::*Field>
BUILTIN_ROUTINE(F_GetValue) {
    RValue_SetReal(result, Gesture_Settings().*Field);
}

// A flag despite its name: the argument is reduced to true or false, and the getter returns it as
// 1 or 0.
BUILTIN_ROUTINE(F_SetTapCount) {
    if (argc < 1) return;
    Gesture_Settings().tapCount = ZOGetBool(args, 0);
}

BUILTIN_ROUTINE(F_GetTapCount) {
    RValue_SetReal(result, Gesture_Settings().tapCount ? 1 : 0);
}

using S = GestureSettings;

// Time fields are 64-bit integers and the others floats, so pairing a field with the wrong
// template does not compile. Naming the wrong field of the right type does, so a setter and its
// getter must be kept on the same one.
const BuiltinImpl kGestureBuiltins[] = {
    {"gesture_drag_time", F_SetTime<&S::dragTime>},
    {"gesture_drag_distance", F_SetValue<&S::dragDistance>},
    {"gesture_flick_speed", F_SetValue<&S::flickSpeed>},
    {"gesture_double_tap_time", F_SetTime<&S::doubleTapTime>},
    {"gesture_double_tap_distance", F_SetValue<&S::doubleTapDistance>},
    {"gesture_pinch_distance", F_SetValue<&S::pinchDistance>},
    {"gesture_pinch_angle_towards", F_SetValue<&S::pinchAngleTowards>},
    {"gesture_pinch_angle_away", F_SetValue<&S::pinchAngleAway>},
    {"gesture_rotate_time", F_SetTime<&S::rotateTime>},
    {"gesture_rotate_angle", F_SetValue<&S::rotateAngle>},
    {"gesture_tap_count", F_SetTapCount},
    {"gesture_get_drag_time", F_GetTime<&S::dragTime>},
    {"gesture_get_drag_distance", F_GetValue<&S::dragDistance>},
    {"gesture_get_flick_speed", F_GetValue<&S::flickSpeed>},
    {"gesture_get_double_tap_time", F_GetTime<&S::doubleTapTime>},
    {"gesture_get_double_tap_distance", F_GetValue<&S::doubleTapDistance>},
    {"gesture_get_pinch_distance", F_GetValue<&S::pinchDistance>},
    {"gesture_get_pinch_angle_towards", F_GetValue<&S::pinchAngleTowards>},
    {"gesture_get_pinch_angle_away", F_GetValue<&S::pinchAngleAway>},
    {"gesture_get_rotate_time", F_GetTime<&S::rotateTime>},
    {"gesture_get_rotate_angle", F_GetValue<&S::rotateAngle>},
    {"gesture_get_tap_count", F_GetTapCount},
};

} // namespace

BuiltinImplList Gesture_Builtins() {
    return MakeBuiltinImplList(kGestureBuiltins);
}
