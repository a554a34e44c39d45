#include "player/Player_Input.h"

#include "core/Value_Convert.h"
#include "input/Input_Builtins.h"

#include <limits>

namespace game {

namespace {

// Gamepad constants: the face buttons, shoulders, start and the d-pad, then the left stick.
constexpr int32_t kPadFirstConstant = 32769; // gp_face1
constexpr int32_t kPadLastConstant = 32784;  // gp_padr
constexpr int32_t kPadAxisLeftH = 32785;     // gp_axislh
constexpr int32_t kPadAxisLeftV = 32786;     // gp_axislv
constexpr double kStickThreshold = 0.5;

// The standard layout, by control: d-pad left, right, up, down; south (gp_face1) shot, east
// (gp_face2) bomb, right shoulder focus, west (gp_face3) skip, start pause.
constexpr int32_t kPadLayout[9] = {32783, 32784, 32781, 32782, 32769, 32770, 32774, 32771, 32778};

// The left stick's direction per control: axis and sign (0: the control has no stick).
struct StickDirection {
    int32_t axis;
    int sign;
};
constexpr StickDirection kStick[4] = {{kPadAxisLeftH, -1}, {kPadAxisLeftH, 1}, {kPadAxisLeftV, -1}, {kPadAxisLeftV, 1}};

bool IsPadConstant(int32_t code) {
    return code >= kPadFirstConstant && code <= kPadLastConstant;
}

Local ControlCode(int32_t control) {
    return GlobalAt(kGlobal_control, control);
}

bool GamepadMode() {
    return Equals(Global(kGlobal_controller), 1);
}

// Whether control k asks the standard layout: gamepad mode and a keyboard code.
bool UsesLayout(int32_t control) {
    if (!GamepadMode() || control < 0 || control > kControlPause) return false;
    return !IsPadConstant(RValue_TruncateInt32(Number(ControlCode(control))));
}

} // namespace

bool Input_ReplayPlaying() {
    return EqualsText(Global(kGlobal_mode), "read");
}

bool Input_LiveRecording() {
    return EqualsText(Global(kGlobal_mode), "write");
}

InputSource Input_LiveSource() {
    const RValue& controller = Global(kGlobal_controller);
    if (Equals(controller, 0)) return InputSource::Keyboard;
    if (Equals(controller, 1)) return InputSource::Gamepad;
    return InputSource::None;
}

InputSource Input_StepSource() {
    return Input_ReplayPlaying() ? InputSource::Replay : Input_LiveSource();
}

int32_t Input_PadButton(int32_t control) {
    if (UsesLayout(control)) return kPadLayout[control];
    return RValue_TruncateInt32(Number(ControlCode(control)));
}

bool Input_KeyHeld(int32_t control) {
    return Direct_keyboard_check(RValue_TruncateInt32(Number(ControlCode(control)))) != 0;
}

bool Input_PadHeld(CInstance* self, CInstance* other, int32_t control) {
    if (UsesLayout(control)) {
        if (IsTrue(Builtin(self, other, CallSlot::gamepad_button_check, 0, kPadLayout[control]))) return true;
        if (control > kControlDown) return false;
        const StickDirection stick = kStick[control];
        const double value = Number(Builtin(self, other, CallSlot::gamepad_axis_value, 0, stick.axis));
        return value * stick.sign > kStickThreshold;
    }
    // The code as it is (a value that is not a number is converted by the built-in).
    return IsTrue(Builtin(self, other, CallSlot::gamepad_button_check, 0, ControlCode(control)));
}

bool Input_PadPressed(CInstance* self, CInstance* other, int32_t control) {
    const Local button = UsesLayout(control) ? Local(static_cast<double>(kPadLayout[control])) : ControlCode(control);
    return IsTrue(Builtin(self, other, CallSlot::gamepad_button_check_pressed, 0, button));
}

bool Input_Held(CInstance* self, CInstance* other, InputSource source, int32_t control) {
    if (source == InputSource::Replay) return Equals(GlobalAt(kGlobal_repCurrent, control), 1);
    if (control == kControlShot || control == kControlBomb) {
        return Input_KeyHeld(control) || Input_PadHeld(self, other, control);
    }
    switch (source) {
    case InputSource::Keyboard:
        return Input_KeyHeld(control);
    case InputSource::Gamepad:
        return Input_PadHeld(self, other, control);
    default:
        return false;
    }
}

bool Input_FocusHeld(CInstance* self, CInstance* other) {
    return Input_Held(self, other, Input_StepSource(), kControlFocus);
}

void Input_Record(int32_t control) {
    // The element index row * 32000 + column must stay a 32-bit integer.
    constexpr int32_t kLastRow = (std::numeric_limits<int32_t>::max() - 31999) / 32000;
    const int32_t row = RValue_TruncateInt32(GlobalNumber(kGlobal_replayTimer));
    if (row < 0 || row > kLastRow) return;
    SetGlobalAt(kGlobal_replay, ArrayAt(row, control), 1);
}

} // namespace game
