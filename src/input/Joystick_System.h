// The two system joysticks: script joystick 2 is the second SDL joystick, every other number
// the first. Each read asks SDL afresh; positions are on the 0..65535 scale with the centre
// near 32767, the point of view in hundredths of degrees (65535 when centred). The joystick
// stage of the step (Input_Events.h) raises its events from the same readings.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>
#include <string>

struct JoystickReading {
    uint32_t x, y, z, r, u, v; // 0..65535
    uint32_t buttons;          // bit n-1: button n held
    uint32_t pov;              // hundredths of degrees, 65535 centred
};

struct JoystickCaps {
    std::string name;
    int32_t axes = 0;
    int32_t buttons = 0;
    bool optional = false; // has axes beyond x and y, or a hat
};

// A hat's direction (SDL's hat bits) in hundredths of degrees clockwise from up; -1 centred.
int32_t Joystick_HatAngle(uint8_t hat);

// The joystick index (0 or 1) of a script joystick number.
int32_t Joystick_Index(int32_t scriptId);
// False when there is no such joystick.
bool Joystick_Read(int32_t index, JoystickReading* out);
bool Joystick_GetCaps(int32_t index, JoystickCaps* out);
// vk_numpad1..vk_numpad9 for the stick's direction; 101 (centre) without a joystick.
int32_t Joystick_GetDirection(int32_t index);
// Closes the joysticks opened for reading.
void Joystick_CloseAll();

// Presence bits of the joystick stage: bit 0 joystick 1, bit 1 joystick 2, bit 16 a re-poll
// is due (the start value). The listener flag says some object listens for joystick events.
constexpr uint32_t JOYSTICK_REPOLL_BIT = 1u << 16;
uint32_t& Joystick_PresenceBits();
bool& Joystick_Listening();
// Refreshes the presence bits while someone listens.
void Joystick_Poll();
// Forgets the presence bits and listener (a new run).
void Joystick_ResetStage();

// The joystick_* built-ins.
BuiltinImplList Joystick_Builtins();
