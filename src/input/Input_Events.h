// The step's input events, raised from the current input state: keyboard (5), key press (9)
// and key release (10) for every key from 8 to 255 and then vk_anykey or vk_nokey; the joystick
// sub-events of the mouse event (6) from the two system joysticks; and the mouse sub-events
// (held, pressed and released buttons at the cursor and globally, enter and leave, the wheel).
//
// Every dispatch takes a new creation stamp first, so an instance made by an event waits for
// the next dispatch, and walks the objects listed for its (event, sub) in list order.
#pragma once

#include <cstdint>

constexpr int32_t EVENT_TYPE_KEYBOARD = 5;
constexpr int32_t EVENT_TYPE_MOUSE = 6;
constexpr int32_t EVENT_TYPE_KEY_PRESS = 9;
constexpr int32_t EVENT_TYPE_KEY_RELEASE = 10;

// Sub-events of the mouse event.
enum MouseSubEvent : int32_t {
    EV_LEFT_BUTTON = 0,
    EV_NO_BUTTON = 3,
    EV_LEFT_PRESS = 4,
    EV_LEFT_RELEASE = 7,
    EV_MOUSE_ENTER = 10,
    EV_MOUSE_LEAVE = 11,
    EV_GLOBAL_PRESS = 12,
    EV_GLOBAL_RELEASE = 13,
    EV_JOYSTICK1_LEFT = 16,
    EV_JOYSTICK1_BUTTON1 = 21,
    EV_JOYSTICK2_LEFT = 31,
    EV_JOYSTICK2_BUTTON1 = 36,
    EV_GLOBAL_LEFT_BUTTON = 50,
    EV_GLOBAL_LEFT_PRESS = 53,
    EV_GLOBAL_LEFT_RELEASE = 56,
    EV_MOUSE_WHEEL_UP = 60,
    EV_MOUSE_WHEEL_DOWN = 61,
};

// The three stages, in the step's order.
void IO_PerformKeyboardEvents();
void IO_PerformJoystickEvents();
void IO_PerformMouseEvents();

// The dispatchers.
void Event_PerformKeyboard(int32_t sub);
void Event_PerformKeyPress(int32_t sub);
void Event_PerformKeyRelease(int32_t sub);
void Event_PerformMouse(int32_t sub);
void Event_PerformJoystick(int32_t sub);
// Only the instances that hold the room mouse position (precise point test).
void Event_PerformMouseAtCursor(int32_t sub);
void Event_PerformMouseEnterLeave();

// The room mouse position the mouse stage keeps (device 0 through the views), and the one
// before it.
void IO_RoomMouse(int32_t* x, int32_t* y);
void IO_RoomMousePrevious(int32_t* x, int32_t* y);

// "-nodirectinput" silences the joystick stage.
void IO_SetJoystickStageEnabled(bool enabled);
// A new run: the joystick listener is computed again at the first joystick stage.
void IO_ResetEventStages();
