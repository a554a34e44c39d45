// A writer-built game for the input stages: obj_keys (instance 100001) listens for the
// keyboard, key press and key release events of Z, A, vk_nokey and vk_anykey; obj_mouse
// (instances 100002 at (100, 100) and 100003 at (108, 100), each a 16 x 16 box) for the mouse
// sub-events; obj_touch (100005 at (200, 200), a 16 x 16 box) for the tap, double-tap, drag and
// flick gestures and the global tap; obj_joy (instance 100004, only with joystick listeners) for
// joystick 1's left and buttons 2 and 5. Handlers log "<name> <id>"; the step runs with the input hooks installed.
#pragma once

#include "Input_TestSupport.h"
#include "support/Object_TestSupport.h"
#include "support/Test_Clock.h"

#include "input/Input_Events.h"
#include "resources/Sprite_Main.h"
#include "support/Hooks_Edit.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace input_test {

// Each value is both the code id given to an event in FillInputGame and the index of its text in
// kCodeNames, so the two lists have to stay in the same order. kCodeCount must remain last: it
// sizes the name table and bounds the check in LogInputEvent. A new code without a new name would
// leave a null entry there.
enum Code : int32_t {
    kKbdZ,
    kKbdA,
    kKbdNone,
    kKbdAny,
    kPressZ,
    kPressNone,
    kPressAny,
    kReleaseZ,
    kReleaseNone,
    kReleaseAny,
    kLeftButton,
    kNoButton,
    kLeftPress,
    kLeftRelease,
    kEnter,
    kLeave,
    kGlobalPress,
    kGlobalRelease,
    kGlobalLeftButton,
    kGlobalLeftPress,
    kGlobalLeftRelease,
    kWheelUp,
    kWheelDown,
    kJoyLeft,
    kJoyButton2,
    kJoyButton5,
    kTap,
    kDoubleTap,
    kDragStart,
    kDragging,
    kDragEnd,
    kFlick,
    kGlobalTap,
    kCodeCount
};
// clang-format off
inline const char* const kCodeNames[kCodeCount] = {
    "kbd Z", "kbd A", "kbd none", "kbd any", "press Z", "press none", "press any", "release Z", "release none",
    "release any", "left button", "no button", "left press", "left release", "enter", "leave", "global press",
    "global release", "global left button", "global left press", "global left release", "wheel up",
    "wheel down", "joy left", "joy button2", "joy button5", "tap", "double tap", "drag start", "dragging",
    "drag end", "flick", "global tap"};
// clang-format on

inline std::vector<std::string>& EventLog() {
    // A static inside an inline function gives one shared log to the test files that include this
    // header. It outlives a single test, so the fixture empties it.
    static std::vector<std::string> log;
    return log;
}
// Lets a test attach an action to a code, for example to change the instance while its event is
// running. Codes without an entry are simply logged.
inline std::map<int32_t, std::function<void(CInstance*)>>& EventActions() {
    static std::map<int32_t, std::function<void(CInstance*)>> actions;
    return actions;
}

// Takes the place of the game's code runner, so an event raises a log line instead of running
// compiled code. A code outside the name table returns false and leaves the log alone.
inline bool LogInputEvent(int32_t code, CInstance* self, CInstance*) {
    if (code < 0 || code >= kCodeCount) return false;
    // The line is logged before the action runs, so events that the action itself raises come
    // after it in the log.
    EventLog().push_back(std::string(kCodeNames[code]) + " " + std::to_string(self->id));
    auto action = EventActions().find(code);
    if (action != EventActions().end()) action->second(self);
    return true;
}

// Builds an event with a single piece of code, so one raised event gives one log line per
// instance.
inline gamefile::EventDef On(int type, int sub, int32_t code) {
    return {.type = type, .sub = sub, .code_ids = {code}};
}

inline void FillInputGame(gamefile::Writer& writer, bool joystick) {
    gamefile::ObjectDef keys{.name = "obj_keys"};
    // Types 5, 9 and 10 are keyboard, key press and key release. The sub-event is the key code,
    // with 0 for no key and 1 for any key.
    keys.events = {On(5, 'Z', kKbdZ),       On(5, 'A', kKbdA),     On(5, 0, kKbdNone),  On(5, 1, kKbdAny),
                   On(9, 'Z', kPressZ),     On(9, 0, kPressNone),  On(9, 1, kPressAny), On(10, 'Z', kReleaseZ),
                   On(10, 0, kReleaseNone), On(10, 1, kReleaseAny)};
    gamefile::ObjectDef mouse{.name = "obj_mouse"};
    mouse.events = {On(6, 0, kLeftButton),
                    On(6, 3, kNoButton),
                    On(6, 4, kLeftPress),
                    On(6, 7, kLeftRelease),
                    On(6, 10, kEnter),
                    On(6, 11, kLeave),
                    On(6, 12, kGlobalPress),
                    On(6, 13, kGlobalRelease),
                    On(6, 50, kGlobalLeftButton),
                    On(6, 53, kGlobalLeftPress),
                    On(6, 56, kGlobalLeftRelease),
                    On(6, 60, kWheelUp),
                    On(6, 61, kWheelDown)};
    // Gesture events have type 13, so the object needs 14 lists of events, numbered 0 to 13.
    gamefile::ObjectDef touch{.name = "obj_touch", .event_types = 14};
    touch.events = {On(13, 0, kTap),     On(13, 1, kDoubleTap), On(13, 2, kDragStart), On(13, 3, kDragging),
                    On(13, 4, kDragEnd), On(13, 5, kFlick),     On(13, 64, kGlobalTap)};
    // The position in this list is the object number that the room's instances refer to: 0 keys, 1
    // mouse, 2 touch.
    std::vector<gamefile::ObjectDef> objects = {keys, mouse, touch};
    gamefile::RoomDef room{.name = "room_input", .speed = 60};
    // The two mouse boxes overlap on purpose. With a width of 16 they cover x 100 to 115 and 108
    // to 123, so a point at x 110 can hit both, while x 102 hits the first alone.
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001},
                      {.x = 100, .y = 100, .object = 1, .id = 100002},
                      {.x = 108, .y = 100, .object = 1, .id = 100003},
                      {.x = 200, .y = 200, .object = 2, .id = 100005}};
    // The joystick object is added last, so it becomes number 3 and the other numbers do not
    // change. Without it, the game has no object that listens to the joystick.
    if (joystick) {
        gamefile::ObjectDef joy{.name = "obj_joy"};
        joy.events = {On(6, 16, kJoyLeft), On(6, 22, kJoyButton2), On(6, 25, kJoyButton5)};
        objects.push_back(joy);
        room.instances.push_back({.x = 0, .y = 0, .object = 3, .id = 100004});
    }
    writer.Objects(objects);
    writer.Rooms({room});
}

// Loads the game in the constructor, starts the room in SetUp with the step's input hooks in
// place, and gives tests one call, Step, that runs a frame and returns the events it raised. A
// test queues window input, calls Step and compares the returned lines.
class InputGame : public InputTest {
protected:
    explicit InputGame(bool joystick = false)
        : game([joystick](gamefile::Writer& w) { FillInputGame(w, joystick); }, kCodeCount,
               gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0}}) {}

    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(game.loaded) << game.Error();
        // The log and the actions are shared statics, so leftovers from an earlier test are
        // dropped before the game starts.
        EventLog().clear();
        EventActions().clear();
        savedRunner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, LogInputEvent);
        Run_Reset();
        // The structure starts empty, so a step runs just the four input stages set here.
        StepHooks hooks{};
        hooks.input = IO_Update;
        hooks.keyboard = IO_PerformKeyboardEvents;
        hooks.joystick = IO_PerformJoystickEvents;
        hooks.mouse = IO_PerformMouseEvents;
        ReplaceWorldHooks(&WorldHooks::step, hooks);
        IO_ResetEventStages();
        IO_SetJoystickStageEnabled(true);
        Run_Start();
        Sprite_Init();
        const int32_t box = AddBoxSprite(16, 16);
        // The sprite is given after Run_Start, since the room's instances can be found just once
        // the room is running. Without a box these three would have no area for the mouse or a
        // touch to hit.
        for (int32_t id : {100002, 100003, 100005}) {
            CInstance* instance = CInstance::Find(id);
            ASSERT_NE(instance, nullptr);
            instance->SetSprite(box);
        }
        // Drops whatever was logged during the start and the sprite setup, so a test begins with
        // an empty log.
        EventLog().clear();
    }
    // Takes the setup down again, with the base fixture last because it was set up first. The code
    // runner returns to the one saved in SetUp, while the step hooks are left empty.
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        Sprite_FreeAll();
        Instance_SetVersion2Mode(false);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, savedRunner);
        EventActions().clear();
        InputTest::TearDown();
    }

    static int32_t AddBoxSprite(int32_t w, int32_t h) {
        const int32_t index = Sprite_AddEmpty();
        CSprite* s = Sprite_Data(index);
        s->width = w;
        s->height = h;
        // The box edges are inclusive, hence the - 1: a 16 x 16 sprite covers 0 to 15 both ways.
        s->bbox = Sprite_Rect{0, 0, w - 1, h - 1};
        s->frame_count = 1;
        // One mask with a byte per pixel, each set to 1, so the full rectangle counts as solid:
        // 256 bytes for 16 x 16. It is filled by hand because the sprite has no image to take it
        // from.
        s->masks.assign(1, std::vector<uint8_t>(static_cast<size_t>(w * h), 1));
        s->masks_ready = true;
        return index;
    }

    // One step with whatever was queued for the window before it; gives the events it raised.
    std::vector<std::string> Step() {
        EventLog().clear();
        // The queue has to be pumped before the step: it brings the queued events to the window
        // handlers, and the step's input hook then merges the pending tables.
        Window_PumpEvents();
        DoAStep();
        // Returned as a copy, so a test can keep the result of one step while the next one clears
        // the log.
        return EventLog();
    }

    object_test::TableGame game;
    TestClock clock{1000000};
    EventCodeRunner savedRunner = nullptr;
};

} // namespace input_test
