// Shared pieces of the player tests: harness options with stand-ins for the world built-ins the
// player needs (used only while their family is missing), a call spy that logs built-in calls in
// order (the recording doubles log too), a scripted gamepad, and the shots a call created.
#pragma once

#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Value_RValue.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CInstance;

// Instance doubles plus instance_number, place_meeting and instance_change over the world's
// own commands.
HarnessOptions Player_Options();

// Keeps a started game in its first room for good: the start-up controller would add an intro
// clock every step, and each clock fades to the title (a room change that removes the players).
// Removes them and runs one step.
void Player_KeepFirstRoom(GameHarness& game);

// From now on every call of these built-ins is written into Harness_CallLog() as
// "name(arg, ...)" and then runs as before (a recording double is left as it is).
void Player_Spy(std::initializer_list<const char*> names);
// The calls in the log whose text starts with one of the prefixes, in order.
std::vector<std::string> Player_Calls(std::initializer_list<const char*> prefixes);

// A scripted gamepad 0: buttons held, buttons pressed this step, and stick axes. Installed in
// place of gamepad_button_check, gamepad_button_check_pressed and gamepad_axis_value.
struct PadScript {
    std::set<int32_t> held;
    std::set<int32_t> pressed;
    double axisH = 0, axisV = 0;
};
PadScript& Player_Pad();
void Player_InstallPad();

// What a created instance looked like right after the call that made it.
struct Made {
    int32_t object;
    float x, y, direction, speed, imageAngle, hspeed;
};
std::vector<int32_t> Player_Ids();
// The instances not among `before`, in creation order.
std::vector<Made> Player_MadeSince(const std::vector<int32_t>& before);
std::string Player_Text(const Made& made);

// Sets a number or an array element of a game variable from a test.
void Player_SetSelf(CInstance* instance, InstanceSlot slot, double value);
void Player_SetGlobal(GlobalSlot slot, double value);
void Player_SetGlobalAt(GlobalSlot slot, int32_t index, double value);
double Player_Number(CInstance* instance, InstanceSlot slot);
double Player_Element(CInstance* instance, InstanceSlot slot, int32_t index);
