// The pad table over SDL: game controllers in slots 0..3 (16 buttons and 4 axes each, laid out
// as a standard controller: the pad directions, start, back, the stick buttons, the shoulders,
// the triggers as buttons 10 and 11, then A, B, X, Y), and up to eight other joysticks in slots
// 4..11 from a pool of pads of 128 buttons and 40 axes (eight axes, twenty-four more, then the
// sine and cosine of four hats). "-nodirectinput" leaves the pool out (4 slots).
//
// Pads are polled at the start of every live step (IO_Update), new controllers and joysticks
// are found when SDL reports a device change, and every change of a pad's connection posts the
// asynchronous system event (75) with "event_type" "gamepad discovered" or "gamepad lost" and
// "pad_index". Either back end may fail to start without taking the other down.
// Main thread only.
#pragma once

#include "input/Gamepad_Class.h"

#include <cstdint>

constexpr int32_t GAMEPAD_CONTROLLER_SLOTS = 4;
constexpr int32_t GAMEPAD_POOL_SIZE = 8;
constexpr int32_t GAMEPAD_CONTROLLER_BUTTONS = 16;
constexpr int32_t GAMEPAD_CONTROLLER_AXES = 4;
constexpr int32_t GAMEPAD_POOL_BUTTONS = 128;
constexpr int32_t GAMEPAD_POOL_AXES = 40;
constexpr int32_t GAMEPAD_SYSTEM_EVENT = 75;

// Script constants of buttons and axes.
constexpr int32_t GP_FACE1 = 32769;
constexpr int32_t GP_PADR = 32784;
constexpr int32_t GP_AXISLH = 32785;
constexpr int32_t GP_AXISRV = 32788;

// How the two back ends start: each answers whether it is up. The defaults start SDL's game
// controller and joystick subsystems; tests replace them to make one fail.
struct GamepadBackends {
    bool (*startControllers)();
    void (*stopControllers)();
    bool (*startJoysticks)();
    void (*stopJoysticks)();
};
void Gamepad_SetBackends(const GamepadBackends* backends); // null: SDL's
GamepadBackends Gamepad_SdlBackends();

// Starts both back ends and makes the pad table (the window's creation does this): the pool,
// the joysticks found now, then the controllers (which connect at once). `controllersAllowed`
// is the game header's gamepad feature bit.
void Gamepad_Start(bool noDirectInput, bool controllersAllowed = true);
// Frees every pad and closes every device; the count becomes 0.
void Gamepad_Shutdown();

// Logs "Attempting to set gamepadcount to %d" and resizes the table (new slots empty).
void Gamepad_SetCount(int32_t count);
int32_t Gamepad_Count();
// The pad of a slot, or null (outside 0..count-1 or empty).
Gamepad* Gamepad_Get(int32_t slot);
int32_t Gamepad_SlotOf(const Gamepad* pad);
// The table with `poolSlots` pool slots: four controller pads, then pool pads handed to the
// joysticks found, then a controller rescan.
void Gamepad_CreatePads(int32_t poolSlots);

// Polls the joysticks (unless "-nodirectinput"), then the controllers.
void Gamepad_Update();
// Device changes: controllers connect into free slots 0..3 and lost ones disconnect; joysticks
// keep their pool pads, new ones take free pool pads, lost ones give theirs back.
void Gamepad_RescanControllers();
void Gamepad_RescanJoysticks();
// Posts "gamepad discovered" for every connected pad, in slot order (a game restart).
void Gamepad_PostDiscovered();
// Posts one connection change of the pad in `slot` (-1 when the pad is in no slot).
void Gamepad_PostConnection(int32_t slot, bool connected);

// True while the controller back end is up.
bool Gamepad_IsSupported();
// Logs once that controller support is missing.
void Gamepad_WarnUnsupported();
bool Gamepad_NoDirectInput();

// A script constant to the pad's index: below 32768 unchanged; gp_face1..gp_padr and
// gp_axislh..gp_axisrv by the slot's layout; any other constant 0.
int32_t Gamepad_MapButton(int32_t slot, int32_t constant);
int32_t Gamepad_MapAxis(int32_t slot, int32_t constant);
