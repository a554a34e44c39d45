// The names of events in reports: "Alarm Event for alarm 3", "Keyboard Event for <Left> Key",
// "Other Event: Outside Room", "Async Event: HTTP" and so on.
//
// Names are bounded texts, as the reports that print them expect: an event name fits in 512
// bytes and a key name in 64, terminator included; longer texts are cut.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t EVENT_NAME_SIZE = 512;
constexpr size_t EVENT_KEY_NAME_SIZE = 64;

struct EventName {
    char text[EVENT_NAME_SIZE];
    const char* c_str() const { return text; }
};
struct EventKeyName {
    char text[EVENT_KEY_NAME_SIZE];
    const char* c_str() const { return text; }
};

// The name of event (type, sub); "<Unknown Event>" for a type without names. Collision events
// (type 4) name the other object through the object table ("<undefined>" when it is missing).
EventName Event_GetName(int32_t type, int32_t sub);
// A virtual key's name: "<Left>", "A-key", "Keypad-3", "F5", "<unknown>".
EventKeyName Event_KeyName(int32_t key);
// The name of a mouse, other or asynchronous sub-event; "<unknown>" when it has none.
const char* Event_MouseName(int32_t sub);
const char* Event_OtherName(int32_t sub);
const char* Event_AsyncName(int32_t sub);
