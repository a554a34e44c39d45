/*
 * Keeps two frames of button and axis values for one pad and answers held, pressed, released and
 * analogue queries from them. NewFrame moves the current values into the previous set and copies
 * in fresh ones, so edge queries depend on it running once per frame. The button queries go
 * through Value, which decodes an index that may name a button or half an axis, while AxisValue
 * does its own decoding and reads current values only. Disconnecting zeroes both frames.
 */
#include "input/Gamepad_Class.h"

#include "core/Console_Output.h"
#include "input/Gamepad_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Negative counts become 0 before they size the arrays. Members are initialised in declaration
// order, so the class must declare both counts ahead of the four vectors.
Gamepad::Gamepad(int32_t buttonCount, int32_t axisCount)
    : m_buttonCount(std::max(buttonCount, 0)), m_axisCount(std::max(axisCount, 0)),
      m_previousButtons(static_cast<size_t>(m_buttonCount), 0.0f),
      m_currentButtons(static_cast<size_t>(m_buttonCount), 0.0f), m_currentAxes(static_cast<size_t>(m_axisCount), 0.0f),
      m_previousAxes(static_cast<size_t>(m_axisCount), 0.0f) {
    g_DebugConsole->Output("GAMEPAD: %d axis values (last) at 0x%x\n", m_axisCount,
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_previousAxes.data())));
}

void Gamepad::ClearValues() {
    std::fill(m_previousButtons.begin(), m_previousButtons.end(), 0.0f);
    std::fill(m_currentButtons.begin(), m_currentButtons.end(), 0.0f);
    std::fill(m_currentAxes.begin(), m_currentAxes.end(), 0.0f);
    std::fill(m_previousAxes.begin(), m_previousAxes.end(), 0.0f);
}

void Gamepad::SetConnected(bool connected) {
    // Taken before the store below, so that repeating the same state posts no second notice.
    const bool changed = connected != m_connected;
    m_connected = connected;
    if (changed) Gamepad_PostConnection(Gamepad_SlotOf(this), connected);
    // Runs after the notice is posted, and on every call with false, not just on a change.
    if (!m_connected) ClearValues();
}

// Null or unchanged text leaves the description alone; longer text is cut to fit.
void Gamepad::SetDescription(const char* text) {
    if (text == nullptr || std::strncmp(text, m_description, sizeof m_description) == 0) return;
    std::strncpy(m_description, text, sizeof m_description - 1);
    // strncpy writes no terminator when the text fills the space it is given.
    m_description[sizeof m_description - 1] = '\0';
}

// The arguments must hold at least m_buttonCount and m_axisCount floats. Swapping reuses the
// storage: the oldest frame's arrays become the current ones and are then fully overwritten.
void Gamepad::NewFrame(const float* buttons, const float* axes) {
    m_previousButtons.swap(m_currentButtons);
    m_previousAxes.swap(m_currentAxes);
    std::copy(buttons, buttons + m_buttonCount, m_currentButtons.begin());
    std::copy(axes, axes + m_axisCount, m_currentAxes.begin());
}

int32_t Gamepad::ButtonCount() const {
    return m_connected ? m_buttonCount : 0;
}
int32_t Gamepad::AxisCount() const {
    return m_connected ? m_axisCount : 0;
}

// Returns false for an index the pad lacks and leaves *out unset.
bool Gamepad::Value(int32_t index, bool previous, float* out) const {
    if (index < 0) return false;
    index &= ~GAMEPAD_DROPPED_FLAG;
    if ((index & GAMEPAD_AXIS_AS_BUTTON) == 0) {
        if (index >= m_buttonCount) return false;
        *out = (previous ? m_previousButtons : m_currentButtons)[static_cast<size_t>(index)];
        return true;
    }
    // The low 12 bits are the axis number; the flag bits above them are masked off.
    const int32_t axis = index & 0x0FFF;
    if (axis >= m_axisCount) return false;
    const float v = (previous ? m_previousAxes : m_currentAxes)[static_cast<size_t>(axis)];
    // Each side of the axis acts as its own button. With a dead zone of 0.2, a value of -0.5 reads
    // 0.5 on the negative side and 0 on the positive one. Unlike AxisValue, the result is not
    // rescaled.
    if ((index & GAMEPAD_NEGATIVE_SIDE) != 0) {
        *out = v < -axisDeadZone ? std::fabs(v) : 0.0f;
    } else {
        *out = v > axisDeadZone ? v : 0.0f;
    }
    return true;
}

bool Gamepad::ButtonCheck(int32_t index) const {
    float now = 0.0f;
    return Value(index, false, &now) && now >= buttonThreshold;
}

// True only for the frame that crosses the threshold: at 0.5, going from 0.2 to 0.7 counts, and
// staying at 0.7 does not.
bool Gamepad::ButtonPressed(int32_t index) const {
    float now = 0.0f, before = 0.0f;
    return Value(index, false, &now) && Value(index, true, &before) && now >= buttonThreshold &&
           before < buttonThreshold;
}

bool Gamepad::ButtonReleased(int32_t index) const {
    float now = 0.0f, before = 0.0f;
    return Value(index, false, &now) && Value(index, true, &before) && now < buttonThreshold &&
           before >= buttonThreshold;
}

float Gamepad::ButtonValue(int32_t index) const {
    float now = 0.0f;
    return Value(index, false, &now) ? now : 0.0f;
}

float Gamepad::AxisValue(int32_t index) const {
    if (index < 0) return 0.0f;
    if ((index & GAMEPAD_BUTTON_AS_AXIS) != 0) {
        // A button read as an axis gives its raw value, with no dead zone or sign applied.
        const int32_t button = index & ~GAMEPAD_BUTTON_AS_AXIS;
        return button < m_buttonCount ? m_currentButtons[static_cast<size_t>(button)] : 0.0f;
    }
    float sign = 1.0f;
    if ((index & GAMEPAD_NEGATE_AXIS) != 0) {
        sign = -1.0f;
        // The flag has to go before the bounds check and the array access below.
        index &= ~GAMEPAD_NEGATE_AXIS;
    }
    if (index >= m_axisCount) return 0.0f;
    float v = m_currentAxes[static_cast<size_t>(index)];
    const float d = axisDeadZone;
    if (d > 0.0f) {
        const float magnitude = std::fabs(v);
        if (magnitude < d) return 0.0f;
        // A dead zone of 1 would make the division below divide by zero, so a value that reaches
        // it counts as full deflection.
        if (d >= 1.0f) return sign * (v >= 0.0f ? 1.0f : -1.0f);
        // Rescales what lies beyond the dead zone so output starts at 0 instead of jumping: with d
        // = 0.2, -0.6 becomes -(0.4 / 0.8) = -0.5.
        v = std::copysign((magnitude - d) / (1.0f - d), v);
    }
    return sign * v;
}

// Only stores the speeds; nothing is sent to the pad here.
void Gamepad::SetVibration(float left, float right) {
    // NaN counts as 0, so the motor speeds are always numbers in 0..1.
    auto clamp01 = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    m_vibrationLeft = clamp01(left);
    m_vibrationRight = clamp01(right);
}
