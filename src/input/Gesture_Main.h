// Touch gestures (version-2 games): a touch is a mouse device whose left button is down; the
// mouse stage of each step tracks the touches and recognises tap, double tap, drag, flick,
// pinch and rotate, which reach instances as gesture events (13) whose data map is what
// event_data reads while the event runs. Only device 0 is fed on this platform, so pinch and
// rotate (two touches) arise only from input that sets a second device.
// Main thread only.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

constexpr int32_t EVENT_TYPE_GESTURE = 13;

// Gesture kinds of the event queue: the sub-events of event 13 (the global forms add 64).
enum GestureEvent : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};

struct GestureSettings {
    int64_t dragTime = 160000;      // microseconds
    float dragDistance = 0.1f;      // inches
    float flickSpeed = 2.0f;        // inches per second
    int64_t doubleTapTime = 100000; // microseconds
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f; // degrees
    float pinchAngleAway = 45.0f;
    float pinchOppositeAngle = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f; // degrees
    bool tapCount = true;
};
GestureSettings& Gesture_Settings();

// The sub-event of a gesture kind: the kind (global false) or the kind + 64; -1 for others.
int32_t Gesture_EventSub(int32_t kind, bool global);
// A window-pixel distance in inches through the screen's dots per inch.
float Gesture_DistanceInches(float dx, float dy);

// The per-step pass: the last step's event maps destroyed, touches tracked, gestures updated,
// their events performed, finished gestures removed and new ones started. Nothing outside
// version-2 mode.
void IO_ProcessTouch();
// Forgets every touch, gesture and queued event, and the settings (a new run; tests).
void Gesture_Reset();

// Inspection (tests): the events queued by the last pass, as kind and map id.
struct GestureQueuedEvent {
    int32_t kind;
    int32_t map;
};
int32_t Gesture_QueuedCount();
GestureQueuedEvent Gesture_Queued(int32_t index);
int32_t Gesture_ActiveCount();

// The gesture_* built-ins.
BuiltinImplList Gesture_Builtins();
