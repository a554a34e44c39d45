// The gamepad_* built-ins over the pad table. A pad index outside the table gives 0 (the empty
// text for the description) and changes nothing; button and axis constants are mapped per pad.
#include "input/Gamepad_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "input/Gamepad_Main.h"

namespace {

// Returns null both for a call without arguments and for an index that Gamepad_Get refuses, so
// callers need a single null test. Checking argc first keeps args[0] from being read when it was
// not passed.
Gamepad* PadArgument(int argc, RValue* args) {
    return argc > 0 ? Gamepad_Get(ZOGetInt32(args, 0)) : nullptr;
}

BUILTIN_ROUTINE(F_IsSupported) {
    RValue_SetReal(result, Gamepad_IsSupported() ? 1 : 0);
}

BUILTIN_ROUTINE(F_GetDeviceCount) {
    RValue_SetReal(result, Gamepad_Count());
}

// A missing pad and a pad that is present but disconnected both answer 0.
BUILTIN_ROUTINE(F_IsConnected) {
    Gamepad* pad = PadArgument(argc, args);
    RValue_SetReal(result, pad != nullptr && pad->Connected() ? 1 : 0);
}

BUILTIN_ROUTINE(F_GetDescription) {
    Gamepad* pad = PadArgument(argc, args);
    RValue_SetString(result, pad != nullptr ? pad->Description() : "");
}

// The field is a template argument, so one body serves both the threshold and the dead zone. The
// value is read whether or not the pad is connected.
template <float Gamepad::*Field>
BUILTIN_ROUTINE(F_GetSetting) {
    Gamepad* pad = PadArgument(argc, args);
    RValue_SetReal(result, pad != nullptr ? pad->*Field : 0.0f);
}

// Stores a value of 0..1; anything else is reported and not stored.
template <float Gamepad::*Field>
BUILTIN_ROUTINE(F_SetSetting) {
    // Picked per instantiation: the threshold's setter gets the first text, and a setter for
    // another field gets the dead zone text.
    static constexpr const char* kMessage = Field == &Gamepad::buttonThreshold
                                                ? "Button threshold is outside the accepted range"
                                                : "Axis dead zone is outside the accepted range";
    // Set before the early returns, so the result is 0 on each path, including a successful store.
    RValue_SetReal(result, 0);
    Gamepad* pad = PadArgument(argc, args);
    if (pad == nullptr || argc < 2) return;
    const float value = ZOGetFloat(args, 1);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too. 0
    // and 1 themselves are accepted; 1.5 is reported and the old setting stays.
    if (!(value >= 0.0f && value <= 1.0f)) {
        Error_ReportRuntime(kMessage, false);
        return;
    }
    pad->*Field = value;
}

// The pad itself answers 0 while disconnected, so only a missing pad needs handling here.
BUILTIN_ROUTINE(F_ButtonCount) {
    Gamepad* pad = PadArgument(argc, args);
    RValue_SetReal(result, pad != nullptr ? pad->ButtonCount() : 0);
}

BUILTIN_ROUTINE(F_AxisCount) {
    Gamepad* pad = PadArgument(argc, args);
    RValue_SetReal(result, pad != nullptr ? pad->AxisCount() : 0);
}

// The pad and the mapped button (or axis) of (pad, constant); null when the pad is missing.
Gamepad* PadAndIndex(int argc, RValue* args, bool axis, int32_t* index) {
    // Comes before the argument checks, so it runs even for calls that then return null.
    Gamepad_WarnUnsupported();
    if (argc < 2) return nullptr;
    const int32_t slot = ZOGetInt32(args, 0);
    Gamepad* pad = Gamepad_Get(slot);
    // On this path *index is left untouched, so callers must test the returned pad before using
    // the index.
    if (pad == nullptr) return nullptr;
    // The slot goes along with the constant because the same constant can map differently on
    // another pad.
    const int32_t constant = ZOGetInt32(args, 1);
    *index = axis ? Gamepad_MapAxis(slot, constant) : Gamepad_MapButton(slot, constant);
    return pad;
}

// The test is a pointer to a const member function, which lets check, pressed and released share
// this body. The null test must stay first, since && then skips the call through the pointer.
template <bool (Gamepad::*Test)(int32_t) const>
BUILTIN_ROUTINE(F_ButtonTest) {
    int32_t index = 0;
    Gamepad* pad = PadAndIndex(argc, args, false, &index);
    RValue_SetReal(result, pad != nullptr && (pad->*Test)(index) ? 1 : 0);
}

BUILTIN_ROUTINE(F_ButtonValue) {
    int32_t index = 0;
    Gamepad* pad = PadAndIndex(argc, args, false, &index);
    RValue_SetReal(result, pad != nullptr ? pad->ButtonValue(index) : 0.0f);
}

BUILTIN_ROUTINE(F_AxisValue) {
    int32_t index = 0;
    Gamepad* pad = PadAndIndex(argc, args, true, &index);
    RValue_SetReal(result, pad != nullptr ? pad->AxisValue(index) : 0.0f);
}

// Both motor values are required: with fewer than three arguments nothing is stored. The pad
// limits the values to its range, so they are passed on unchecked.
BUILTIN_ROUTINE(F_SetVibration) {
    Gamepad_WarnUnsupported();
    RValue_SetReal(result, 0);
    Gamepad* pad = PadArgument(argc, args);
    if (pad == nullptr || argc < 3) return;
    pad->SetVibration(ZOGetFloat(args, 1), ZOGetFloat(args, 2));
}

// The colour is logged; pads have no light to set here.
BUILTIN_ROUTINE(F_SetColour) {
    Gamepad_WarnUnsupported();
    RValue_SetReal(result, 0);
    // The pad is only tested for existence; the colour is not stored in it.
    if (PadArgument(argc, args) == nullptr || argc < 2) return;
    const uint32_t colour = static_cast<uint32_t>(ZOGetInt32(args, 1));
    // Red sits in the lowest byte and blue in the third; bits above those 24 are dropped.
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    // Red and blue trade places for the log, and bit 24 is set on top. An input of 0x0000FF, pure
    // red, is printed as 0x1ff0000.
    g_DebugConsole->Output("setting pad color to 0x%x\n", 0x01000000u | (red << 16) | (green << 8) | blue);
}

// Each name is paired with its routine, and the two spellings of colour share one. The template
// arguments decide which field or test an entry works on, so a wrong one would still compile.
const BuiltinImpl kGamepadBuiltins[] = {
    {"gamepad_is_supported", F_IsSupported},
    {"gamepad_get_device_count", F_GetDeviceCount},
    {"gamepad_is_connected", F_IsConnected},
    {"gamepad_get_description", F_GetDescription},
    {"gamepad_get_button_threshold", F_GetSetting<&Gamepad::buttonThreshold>},
    {"gamepad_set_button_threshold", F_SetSetting<&Gamepad::buttonThreshold>},
    {"gamepad_get_axis_deadzone", F_GetSetting<&Gamepad::axisDeadZone>},
    {"gamepad_set_axis_deadzone", F_SetSetting<&Gamepad::axisDeadZone>},
    {"gamepad_button_count", F_ButtonCount},
    {"gamepad_button_check", F_ButtonTest<&Gamepad::ButtonCheck>},
    {"gamepad_button_check_pressed", F_ButtonTest<&Gamepad::ButtonPressed>},
    {"gamepad_button_check_released", F_ButtonTest<&Gamepad::ButtonReleased>},
    {"gamepad_button_value", F_ButtonValue},
    {"gamepad_axis_count", F_AxisCount},
    {"gamepad_axis_value", F_AxisValue},
    {"gamepad_set_vibration", F_SetVibration},
    {"gamepad_set_color", F_SetColour},
    {"gamepad_set_colour", F_SetColour},
};

} // namespace

BuiltinImplList Gamepad_Builtins() {
    return MakeBuiltinImplList(kGamepadBuiltins);
}
