// The step's keyboard and mouse events, raised from SDL events queued for the window.
#include "Input_TestGame.h"
#include "input/Input_Hooks.h"

namespace {

using namespace input_test;
using Events = std::vector<std::string>;

// Logged lines end with the id of the instance that got the event: 100001 takes the keys, 100002
// and 100003 are two overlapping boxes for the mouse.
class InputEvents : public InputGame {};

TEST_F(InputEvents, StepWithoutKeysRaisesNoKeyInAllThreeEvents) {
    const Events events = Step();
    const Events keys(events.begin(), events.begin() + 3);
    EXPECT_EQ(keys, (Events{"kbd none 100001", "press none 100001", "release none 100001"}));
}

TEST_F(InputEvents, KeyPressedHeldAndReleasedOverThreeSteps) {
    PushKey(true, SDL_SCANCODE_Z);
    Events first = Step();
    // Cuts off the mouse lines that follow the keys. A step with fewer lines would be padded with
    // empty strings and fail the comparison.
    first.resize(5);
    // Within a key: the keyboard event first, then the press; then the any/none events.
    EXPECT_EQ(first,
              (Events{"kbd Z 100001", "press Z 100001", "kbd any 100001", "press any 100001", "release none 100001"}));
    Events held = Step();
    held.resize(4);
    EXPECT_EQ(held, (Events{"kbd Z 100001", "kbd any 100001", "press none 100001", "release none 100001"}));
    PushKey(false, SDL_SCANCODE_Z);
    Events released = Step();
    released.resize(4);
    EXPECT_EQ(released, (Events{"release Z 100001", "kbd none 100001", "press none 100001", "release any 100001"}));
}

TEST_F(InputEvents, AnInstanceMadeByAKeyEventWaitsForTheNextDispatch) {
    // A key event of A creates another obj_keys: it misses A's keyboard event but gets Z's.
    EventActions()[kKbdA] = [](CInstance*) {
        if (CInstance::Find(100011) == nullptr) Command_InstanceCreate(0, 0, 0);
    };
    PushKey(true, SDL_SCANCODE_A);
    PushKey(true, SDL_SCANCODE_Z);
    const Events events = Step();
    ASSERT_NE(CInstance::Find(100011), nullptr);
    auto count = [&](const std::string& line) { return std::count(events.begin(), events.end(), line); };
    // A's dispatch had its receivers fixed before 100011 was made, so the new instance joins from
    // Z's dispatch on, still within the same step.
    EXPECT_EQ(count("kbd A 100001"), 1);
    EXPECT_EQ(count("kbd A 100011"), 0);
    EXPECT_EQ(count("kbd Z 100011"), 1);
    EXPECT_EQ(count("press any 100011"), 1);
}

// The mouse events of a step, without the keyboard's vk_nokey lines.
Events MouseOnly(const Events& events) {
    // `find(...) != 0` asks whether a line starts with the words, so "left press" and "global
    // press" lines stay. "press any" would stay too, so the tests that use this push no keys.
    Events mouse;
    for (const std::string& line : events)
        if (line.find("kbd") != 0 && line.find("press none") != 0 && line.find("release none") != 0)
            mouse.push_back(line);
    return mouse;
}

TEST_F(InputEvents, LeftClickAtAnInstanceInVersionOneOrder) {
    PushMotion(104, 104); // inside 100002 only
    // A step of its own takes the enter event, so the click step below holds button events alone.
    Step();
    PushButton(true, SDL_BUTTON_LEFT, 104, 104);
    // The held button comes before the press, and the instance under the cursor before the global
    // events, which reach 100003 as well although the cursor is outside it.
    EXPECT_EQ(MouseOnly(Step()), (Events{"left button 100002", "global left button 100002", "global left button 100003",
                                         "left press 100002", "global press 100002", "global press 100003",
                                         "global left press 100002", "global left press 100003"}));
    PushButton(false, SDL_BUTTON_LEFT, 104, 104);
    EXPECT_EQ(MouseOnly(Step()),
              (Events{"no button 100002", "left release 100002", "global release 100002", "global release 100003",
                      "global left release 100002", "global left release 100003"}));
}

// The same click as above with the two groups swapped: five press lines, one at the cursor and
// four global, come first, so the held button follows at index 5.
TEST_F(InputEvents, VersionTwoRaisesThePressBeforeTheHeldButton) {
    Instance_SetVersion2Mode(true);
    PushMotion(104, 104);
    Step();
    PushButton(true, SDL_BUTTON_LEFT, 104, 104);
    const Events events = MouseOnly(Step());
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "left press 100002");
    EXPECT_EQ(events[5], "left button 100002");
}

TEST_F(InputEvents, OverlappingInstancesBothGetTheAtCursorEvents) {
    PushMotion(110, 104); // inside both boxes
    PushButton(true, SDL_BUTTON_LEFT, 110, 104);
    // Lines are counted, not compared whole, because moving and clicking in one step also raises
    // enter events. Neither box hides the other from the click.
    const Events events = MouseOnly(Step());
    EXPECT_EQ(std::count(events.begin(), events.end(), "left press 100002"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "left press 100003"), 1);
}

TEST_F(InputEvents, EnterOnceWhileInsideThenLeaveOnce) {
    // Runs a whole step per call, so the last call, with no motion before it, checks that leave is
    // not repeated.
    auto enterLeave = [this] {
        Events lines;
        for (const std::string& line : Step())
            if (line.rfind("enter", 0) == 0 || line.rfind("leave", 0) == 0) lines.push_back(line);
        return lines;
    };
    PushMotion(10, 10);
    EXPECT_EQ(enterLeave(), Events{});
    PushMotion(101, 101);
    EXPECT_EQ(enterLeave(), Events{"enter 100002"});
    PushMotion(102, 102);
    EXPECT_EQ(enterLeave(), Events{});
    PushMotion(300, 300);
    EXPECT_EQ(enterLeave(), Events{"leave 100002"});
    EXPECT_EQ(enterLeave(), Events{});
}

TEST_F(InputEvents, WheelEventsComeLast) {
    PushMotion(10, 10);
    PushWheel(2);
    const Events up = MouseOnly(Step());
    ASSERT_FALSE(up.empty());
    // The cursor at (10, 10) is outside both boxes and 100003 still gets the event: the wheel does
    // not depend on the position.
    EXPECT_EQ(up.back(), "wheel up 100003");
    PushWheel(-1);
    const Events down = MouseOnly(Step());
    EXPECT_EQ(std::count(down.begin(), down.end(), "wheel down 100002"), 1);
    EXPECT_EQ(std::count(down.begin(), down.end(), "wheel up 100002"), 0);
}

TEST_F(InputEvents, NoMouseEventsWhileTheWindowIsHidden) {
    InputHooks services{};
    services.windowVisible = [] { return false; };
    Input_SetHooks(services);
    PushMotion(104, 104);
    PushButton(true, SDL_BUTTON_LEFT, 104, 104);
    // The motion and the press were queued as usual, so it is the windowVisible hook that silences
    // them.
    EXPECT_EQ(MouseOnly(Step()), Events{});
}

TEST_F(InputEvents, TheRoomMousePositionGoesThroughTheViews) {
    InputHooks services{};
    services.windowToRoom = [](int32_t x, int32_t y, float* rx, float* ry) {
        *rx = static_cast<float>(x) / 2.0f;
        *ry = static_cast<float>(y) / 2.0f;
    };
    Input_SetHooks(services);
    PushMotion(208, 208); // room (104, 104)
    PushButton(true, SDL_BUTTON_LEFT, 208, 208);
    const Events events = MouseOnly(Step());
    // 208 / 2 = 104, the point inside 100002 used above: the hit test and IO_RoomMouse both work
    // with the room position, not the window's.
    EXPECT_EQ(std::count(events.begin(), events.end(), "left press 100002"), 1);
    int32_t x = 0, y = 0;
    IO_RoomMouse(&x, &y);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 104);
}

} // namespace
