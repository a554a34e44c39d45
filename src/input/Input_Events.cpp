/*
 * Raises the step's keyboard, joystick and mouse events on the instances listed for them. The
 * three stages read the input state and choose the sub-events, and the dispatchers walk the
 * listeners. The mouse stage stores the cursor's room position before it raises anything, because
 * the cursor and enter/leave dispatches test instances against it. Whether anything listens for
 * joysticks is worked out once and kept until IO_ResetEventStages.
 */
#include "input/Input_Events.h"

#include "input/Gesture_Main.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "input/Joystick_System.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Step_Internal.h"

#include <cmath>

namespace {

constexpr int32_t kProfileHandleMouse = 9;
// Starting at 8 keeps 0 and 1 free for the "no key" and "any key" events raised after the loop.
constexpr int32_t kFirstEventKey = 8;

int32_t s_roomMouseX = 0, s_roomMouseY = 0;
int32_t s_previousRoomMouseX = 0, s_previousRoomMouseY = 0;
bool s_joystickStageEnabled = true;
bool s_listenerComputed = false;

// The joystick sub-events the listener looks for.
struct SubRange {
    int32_t first, last;
};
// These match what JoystickEvents can raise: four directions from 16 and 31, eight buttons from 21
// and 36. The two have to change together, or a new sub-event's listeners would not switch the
// stage on.
constexpr SubRange kJoystickSubs[] = {{16, 19}, {21, 28}, {31, 34}, {36, 43}};

void PerformListed(int32_t type, int32_t sub) {
    const uint64_t stage = Instance_BeginStage();
    Step_ForListedInstances(type, sub, stage,
                            [type, sub](CInstance* instance) { Event_Perform(instance, instance, type, sub); });
}

int32_t ToRoomInt(float value) {
    // Converting a NaN or a value outside the int32_t range is undefined in C++, so those give 0.
    // Others are cut toward zero: 12.9 gives 12.
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483648.0f) return 0;
    return static_cast<int32_t>(value);
}

bool Inside(CInstance* instance) {
    return Collision_Point(instance, static_cast<float>(s_roomMouseX), static_cast<float>(s_roomMouseY), true);
}

void JoystickEvents(int32_t index, int32_t firstDirection, int32_t firstButton) {
    JoystickReading reading;
    if (!Joystick_Read(index, &reading)) return;
    // An axis from 20000 to 44000 counts as centred. With x 10000 and y 50000 the first joystick
    // raises 16 and 19, so a diagonal gives two events.
    if (reading.x < 20000) Event_PerformJoystick(firstDirection);
    if (reading.x > 44000) Event_PerformJoystick(firstDirection + 1);
    if (reading.y < 20000) Event_PerformJoystick(firstDirection + 2);
    if (reading.y > 44000) Event_PerformJoystick(firstDirection + 3);
    // Bit 0 is button 1: a value of 5 raises 21 and 23 for the first joystick.
    for (int32_t n = 1; n <= 8; ++n)
        if ((reading.buttons >> (n - 1)) & 1u) Event_PerformJoystick(firstButton + n - 1);
}

void HeldButtons() {
    bool any = false;
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
        // A press counts even if the button is up again, so a click shorter than a step still gets
        // its held event.
        if (!IO_MouseDown(b, 0) && !IO_MousePressed(b, 0)) continue;
        any = true;
        // Button 2 gives 1 here and 51 globally. A fourth button would land on EV_NO_BUTTON, which
        // is 3.
        Event_PerformMouseAtCursor(EV_LEFT_BUTTON + b - 1);
        Event_PerformMouse(EV_GLOBAL_LEFT_BUTTON + b - 1);
    }
    if (!any) Event_PerformMouseAtCursor(EV_NO_BUTTON);
}

} // namespace

void Event_PerformKeyboard(int32_t sub) {
    PerformListed(EVENT_TYPE_KEYBOARD, sub);
}
void Event_PerformKeyPress(int32_t sub) {
    PerformListed(EVENT_TYPE_KEY_PRESS, sub);
}
void Event_PerformKeyRelease(int32_t sub) {
    PerformListed(EVENT_TYPE_KEY_RELEASE, sub);
}
void Event_PerformMouse(int32_t sub) {
    PerformListed(EVENT_TYPE_MOUSE, sub);
}
void Event_PerformJoystick(int32_t sub) {
    PerformListed(EVENT_TYPE_MOUSE, sub);
}

void Event_PerformMouseAtCursor(int32_t sub) {
    const uint64_t stage = Instance_BeginStage();
    Step_ForListedInstances(EVENT_TYPE_MOUSE, sub, stage, [sub](CInstance* instance) {
        if (Inside(instance)) Event_Perform(instance, instance, EVENT_TYPE_MOUSE, sub);
    });
}

void Event_PerformMouseEnterLeave() {
    // The test pass: every listening instance made before it, once even when listed for both
    // sub-events (its stamp is set to the pass's, which the walk's "made before" test then refuses).
    const uint64_t old = Instance_BeginStage();
    // Guards the unsigned old - 1 below, which would wrap round to the largest stamp.
    if (old > 0) {
        for (int32_t sub : {EV_MOUSE_ENTER, EV_MOUSE_LEAVE}) {
            Step_ForListedInstances(EVENT_TYPE_MOUSE, sub, old - 1, [old](CInstance* instance) {
                instance->creation_stamp = old;
                const int32_t now = Inside(instance) ? 1 : 2;
                // The low two bits hold 1 for inside or 2 for outside, the next two what changed.
                // Outside to inside gives 13, which passes the enter test; inside to outside gives
                // 14, which passes the leave test; staying inside gives 1, which passes neither.
                // Starting from 0, an instance found outside gets 10 and so a leave event.
                instance->mouse_state = ((now ^ (instance->mouse_state & 3)) << 2) | now;
            });
        }
    }
    // The states are settled before either event runs, so an enter event that moves instances does
    // not change who gets leave.
    const uint64_t enter = Instance_BeginStage();
    Step_ForListedInstances(EVENT_TYPE_MOUSE, EV_MOUSE_ENTER, enter, [](CInstance* instance) {
        if ((instance->mouse_state & 5) == 5) Event_Perform(instance, instance, EVENT_TYPE_MOUSE, EV_MOUSE_ENTER);
    });
    const uint64_t leave = Instance_BeginStage();
    Step_ForListedInstances(EVENT_TYPE_MOUSE, EV_MOUSE_LEAVE, leave, [](CInstance* instance) {
        if ((instance->mouse_state & 10) == 10) Event_Perform(instance, instance, EVENT_TYPE_MOUSE, EV_MOUSE_LEAVE);
    });
}

void IO_PerformKeyboardEvents() {
    bool anyDown = false, anyPressed = false, anyReleased = false;
    for (int32_t k = kFirstEventKey; k < IO_KEY_COUNT; ++k) {
        const bool pressed = IO_KeyPressed(k);
        if (IO_KeyDown(k) || pressed) {
            Event_PerformKeyboard(k);
            anyDown = true;
        }
        if (pressed) {
            Event_PerformKeyPress(k);
            anyPressed = true;
        }
        if (IO_KeyReleased(k)) {
            Event_PerformKeyRelease(k);
            anyReleased = true;
        }
    }
    // With just key 65 held since an earlier step, the stage raises keyboard 65, then keyboard 1,
    // key press 0 and key release 0.
    Event_PerformKeyboard(anyDown ? 1 : 0);
    Event_PerformKeyPress(anyPressed ? 1 : 0);
    Event_PerformKeyRelease(anyReleased ? 1 : 0);
}

void IO_PerformJoystickEvents() {
    if (!s_joystickStageEnabled) return;
    if (!s_listenerComputed) {
        size_t listeners = 0;
        for (const SubRange& range : kJoystickSubs)
            for (int32_t sub = range.first; sub <= range.last; ++sub)
                listeners += ObjectLists_Get(EVENT_TYPE_MOUSE, sub).size();
        Joystick_Listening() = listeners > 0;
        s_listenerComputed = true;
    }
    if (!Joystick_Listening()) return;
    // Taken as a reference, so clearing the bit changes the stored value and the test below sees
    // what the poll left there.
    uint32_t& presence = Joystick_PresenceBits();
    if (presence & JOYSTICK_REPOLL_BIT) {
        presence &= ~JOYSTICK_REPOLL_BIT;
        Joystick_Poll();
    }
    if ((presence & 3u) == 0) return;
    if (presence & 1u) JoystickEvents(0, EV_JOYSTICK1_LEFT, EV_JOYSTICK1_BUTTON1);
    if (presence & 2u) JoystickEvents(1, EV_JOYSTICK2_LEFT, EV_JOYSTICK2_BUTTON1);
}

void IO_PerformMouseEvents() {
    FrameProfileScope profile(kProfileHandleMouse);
    if (!Input_WindowVisible()) return;
    const bool version2 = Instance_Version2Mode();
    if (version2) IO_ProcessTouch();

    s_previousRoomMouseX = s_roomMouseX;
    s_previousRoomMouseY = s_roomMouseY;
    float roomX = 0.0f, roomY = 0.0f;
    Input_WindowToRoom(IO_GetMouseRawX(0), IO_GetMouseRawY(0), &roomX, &roomY);
    s_roomMouseX = ToRoomInt(roomX);
    s_roomMouseY = ToRoomInt(roomY);

    // Held events come before the presses here, but after them in version 2 mode.
    if (!version2) HeldButtons();
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
        if (!IO_MousePressed(b, 0)) continue;
        // Button 1 raises 4 at the cursor, then 12 and 53 globally; two buttons pressed in one
        // step raise 12 twice.
        Event_PerformMouseAtCursor(EV_LEFT_PRESS + b - 1);
        Event_PerformMouse(EV_GLOBAL_PRESS);
        Event_PerformMouse(EV_GLOBAL_LEFT_PRESS + b - 1);
    }
    if (version2) HeldButtons();
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
        if (!IO_MouseReleased(b, 0)) continue;
        Event_PerformMouseAtCursor(EV_LEFT_RELEASE + b - 1);
        Event_PerformMouse(EV_GLOBAL_RELEASE);
        Event_PerformMouse(EV_GLOBAL_LEFT_RELEASE + b - 1);
    }
    Event_PerformMouseEnterLeave();
    if (IO_WheelUp(0)) Event_PerformMouse(EV_MOUSE_WHEEL_UP);
    if (IO_WheelDown(0)) Event_PerformMouse(EV_MOUSE_WHEEL_DOWN);
}

void IO_RoomMouse(int32_t* x, int32_t* y) {
    *x = s_roomMouseX;
    *y = s_roomMouseY;
}
void IO_RoomMousePrevious(int32_t* x, int32_t* y) {
    *x = s_previousRoomMouseX;
    *y = s_previousRoomMouseY;
}

void IO_SetJoystickStageEnabled(bool enabled) {
    s_joystickStageEnabled = enabled;
}

void IO_ResetEventStages() {
    // The joystick switch is left alone, so it carries over to the next run.
    s_listenerComputed = false;
    Joystick_ResetStage();
    s_roomMouseX = s_roomMouseY = s_previousRoomMouseX = s_previousRoomMouseY = 0;
}
