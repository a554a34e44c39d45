// One gamepad record: the current and previous values of its buttons (0..1) and axes (-1..1)
// from the last two polls, the button threshold, the axis dead zone, the vibration speeds and a
// description. The pad table (Gamepad_Main.h) holds the records by slot; scripts name pads by
// slot and buttons and axes by index after the per-slot mapping, and every index is checked.
#pragma once

#include <cstdint>
#include <vector>

// Index flags of the mapped numbers.
constexpr int32_t GAMEPAD_AXIS_AS_BUTTON = 0x1000; // a button index naming an axis (low bits)
constexpr int32_t GAMEPAD_NEGATIVE_SIDE = 0x2000;  // with it: the axis's negative side
constexpr int32_t GAMEPAD_DROPPED_FLAG = 0x4000;
constexpr int32_t GAMEPAD_NEGATE_AXIS = 0x8000;    // an axis index whose value is negated
constexpr int32_t GAMEPAD_BUTTON_AS_AXIS = 0x1000; // an axis index naming a button

constexpr int32_t GAMEPAD_DESCRIPTION_SIZE = 512;

class Gamepad {
public:
    Gamepad(int32_t buttonCount, int32_t axisCount);

    void ClearValues();
    // Stores the flag; a change posts "gamepad discovered" or "gamepad lost" with the pad's slot.
    // A pad left disconnected has its values zeroed.
    void SetConnected(bool connected);
    bool Connected() const { return m_connected; }
    // Keeps at most 511 bytes of the text; null is ignored.
    void SetDescription(const char* text);
    const char* Description() const { return m_description; }
    // Shifts current into previous and takes the new values (their counts must be the pad's).
    void NewFrame(const float* buttons, const float* axes);

    // Counts, 0 while not connected.
    int32_t ButtonCount() const;
    int32_t AxisCount() const;
    int32_t RawButtonCount() const { return m_buttonCount; }
    int32_t RawAxisCount() const { return m_axisCount; }

    bool ButtonCheck(int32_t index) const;
    bool ButtonPressed(int32_t index) const;
    bool ButtonReleased(int32_t index) const;
    float ButtonValue(int32_t index) const;
    float AxisValue(int32_t index) const;

    void SetVibration(float left, float right);
    float VibrationLeft() const { return m_vibrationLeft; }
    float VibrationRight() const { return m_vibrationRight; }

    float buttonThreshold = 0.5f;
    float axisDeadZone = 0.0f;

private:
    // The current (or previous) value a button index stands for: a plain button, or one side
    // of an axis; false for an index the pad does not have.
    bool Value(int32_t index, bool previous, float* out) const;

    bool m_connected = false;
    int32_t m_buttonCount;
    int32_t m_axisCount;
    std::vector<float> m_previousButtons;
    std::vector<float> m_currentButtons;
    std::vector<float> m_currentAxes;
    std::vector<float> m_previousAxes;
    float m_vibrationLeft = 0.0f;
    float m_vibrationRight = 0.0f;
    char m_description[GAMEPAD_DESCRIPTION_SIZE] = {};
};
