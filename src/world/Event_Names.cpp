/*
 * Turns the numeric type and sub of an event into readable text. Event_GetName picks the wording
 * by type and gets the variable part from Event_KeyName for keys, or from tables of consecutive
 * subs for mouse, other and asynchronous events. Formatted names are returned by value, so no
 * buffer is shared between calls, while the table look-ups hand out pointers to string literals
 * that the caller must not free.
 */
#include "world/Event_Names.h"

#include "world/Object_Table.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr const char* kUnknown = "<unknown>";

struct NamedKey {
    int32_t key;
    const char* name;
};
// Keys with a fixed text; digits, letters, keypad digits and F1 to F12 are worked out in
// Event_KeyName instead.
constexpr NamedKey kKeyNames[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

// A run of consecutive subs: names[0] belongs to first. The pointer does not carry the array's
// length, so count must match it; a larger count would let a look-up read past the end.
struct NamedRange {
    int32_t first;
    const char* const* names;
    int32_t count;
};

constexpr const char* kMouseButtons[] = {
    "Left Button",    "Right Button",  "Middle Button",  "No Button",       "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter",  "Mouse Leave",
};
constexpr const char* kJoystick1[] = {
    "Joystick 1 Left",
    "Joystick 1 Right",
    "Joystick 1 Up",
    "Joystick 1 Down",
};
constexpr const char* kJoystick1Buttons[] = {
    "Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
    "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8",
};
constexpr const char* kJoystick2[] = {
    "Joystick 2 Left",
    "Joystick 2 Right",
    "Joystick 2 Up",
    "Joystick 2 Down",
};
constexpr const char* kJoystick2Buttons[] = {
    "Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4",
    "Joystick 2 Button 5", "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8",
};
constexpr const char* kGlobalMouse[] = {
    "Glob Left Button",    "Glob Right Button",  "Glob Middle Button",  "Glob Left Pressed",    "Glob Right Pressed",
    "Glob Middle Pressed", "Glob Left Released", "Glob Right Released", "Glob Middle Released",
};
constexpr const char* kWheel[] = {"Mouse Wheel Up", "Mouse Wheel Down"};
// The runs leave gaps, such as 12 to 15 and 20, which come out as unknown. Sub 23 falls in the run
// from 21, so index 2 gives "Joystick 1 Button 3".
constexpr NamedRange kMouseNames[] = {
    {0, kMouseButtons, 12}, {16, kJoystick1, 4},        {21, kJoystick1Buttons, 8},
    {31, kJoystick2, 4},    {36, kJoystick2Buttons, 8}, {50, kGlobalMouse, 9},
    {60, kWheel, 2},
};

constexpr const char* kOtherFirst[] = {
    "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
    "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health",
};
constexpr const char* kUserDefined[] = {
    "User Defined 0",  "User Defined 1",  "User Defined 2",  "User Defined 3",  "User Defined 4",  "User Defined 5",
    "User Defined 6",  "User Defined 7",  "User Defined 8",  "User Defined 9",  "User Defined 10", "User Defined 11",
    "User Defined 12", "User Defined 13", "User Defined 14", "User Defined 15",
};
constexpr const char* kCloseButton[] = {"Close Button"};
constexpr const char* kOutsideView[] = {
    "Outside View 0", "Outside View 1", "Outside View 2", "Outside View 3",
    "Outside View 4", "Outside View 5", "Outside View 6", "Outside View 7",
};
constexpr const char* kBoundaryView[] = {
    "Boundary View 0", "Boundary View 1", "Boundary View 2", "Boundary View 3",
    "Boundary View 4", "Boundary View 5", "Boundary View 6", "Boundary View 7",
};
constexpr const char* kAnimationUpdate[] = {"Animation Update"};
constexpr NamedRange kOtherNames[] = {
    {0, kOtherFirst, 10},  {10, kUserDefined, 16}, {30, kCloseButton, 1},
    {40, kOutsideView, 8}, {50, kBoundaryView, 8}, {58, kAnimationUpdate, 1},
};

constexpr const char* kAsync[] = {"Image Loaded", "Sound Loaded", "HTTP", "Dialog"};
constexpr const char* kCloud[] = {"Cloud",     "Networking",      "Steam",          "Social",      "Push",
                                  "Save-Load", "Audio Recording", "Audio Playback", "System Event"};
// Subs 64 to 66 lie between the two runs and have no name; 68 is index 1 of the second run,
// "Networking".
constexpr NamedRange kAsyncNames[] = {{60, kAsync, 4}, {67, kCloud, 9}};

// N is deduced from the table, so tables of different lengths share this look-up. The end of a run
// is exclusive and a negative sub matches none, which keeps the index within the names.
template <size_t N>
const char* FindInRanges(const NamedRange (&ranges)[N], int32_t sub) {
    for (const NamedRange& range : ranges) {
        if (sub >= range.first && sub < range.first + range.count) return range.names[sub - range.first];
    }
    return kUnknown;
}

// snprintf into a bounded text; a longer result is cut.
template <typename Text>
Text Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text needs a char array member called text, not a pointer, because sizeof supplies the limit.
// vsnprintf keeps the terminator within that limit, so a key name holds at most 63 characters.
template <typename Text>
Text Format(const char* format, ...) {
    Text out{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(out.text, sizeof(out.text), format, args);
    va_end(args);
    return out;
}

} // namespace

EventKeyName Event_KeyName(int32_t key) {
    for (const NamedKey& named : kKeyNames) {
        if (named.key == key) return Format<EventKeyName>("%s", named.name);
    }
    // These key codes equal the ASCII codes of the digits and capital letters, so the key can be
    // printed as a character: 65 gives "A-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
        return Format<EventKeyName>("%c-key", static_cast<char>(key));
    if (key >= 96 && key <= 105) return Format<EventKeyName>("Keypad-%d", key - 96);
    // Subtracting 111 makes 112 come out as F1 and 123 as F12.
    if (key >= 112 && key <= 123) return Format<EventKeyName>("F%d", key - 111);
    return Format<EventKeyName>("%s", kUnknown);
}

const char* Event_MouseName(int32_t sub) {
    return FindInRanges(kMouseNames, sub);
}
const char* Event_OtherName(int32_t sub) {
    return FindInRanges(kOtherNames, sub);
}
const char* Event_AsyncName(int32_t sub) {
    return FindInRanges(kAsyncNames, sub);
}

EventName Event_GetName(int32_t type, int32_t sub) {
    switch (type) {
    case 0:
        return Format<EventName>("Create Event");
    case 1:
        return Format<EventName>("Destroy Event");
    case 2:
        return Format<EventName>("Alarm Event for alarm %d", sub);
    case 3:
        return Format<EventName>(" Step Event%d", sub);
    case 4:
        return Format<EventName>(" Step Event%s", Object_Name(sub));
    case 5:
        // The key name is a temporary that lives until the end of the full expression, so its text
        // is still valid while Format copies it.
        return Format<EventName>("Keyboard Event for %s Key", Event_KeyName(sub).text);
    case 6:
        return Format<EventName>("Mouse Event for %s", Event_MouseName(sub));
    case 7:
        // Type 7 holds two families split at 60: sub 58 gives "Other Event: Animation Update" and
        // sub 62 gives "Async Event: HTTP". Sub 59 is in no run and is reported as an unknown
        // other event.
        if (sub < 60) return Format<EventName>("Other Event: %s", Event_OtherName(sub));
        return Format<EventName>("Async Event: %s", Event_AsyncName(sub));
    case 8:
        return Format<EventName>("Draw Event");
    case 9:
        return Format<EventName>("Key Press Event for %s Key", Event_KeyName(sub).text);
    case 10:
        return Format<EventName>("Key Release Event for %s Key", Event_KeyName(sub).text);
    case 14:
        return Format<EventName>("PreCreate Event");
    // Types 11, 12 and 13 end here too, as does any value outside 0 to 14.
    default:
        return Format<EventName>("<Unknown Event>");
    }
}
