// Gamepads: the mapping and dead-zone tables of a pad record, and the pad table over SDL with
// virtual joysticks standing in for real controllers (hot plug through the window procedure's
// device notices, the asynchronous "gamepad discovered" and "gamepad lost" maps).
#include "Input_TestSupport.h"
#include "support/Async_FakeMaps.h"
#include "support/Builtin_ListCaller.h"
#include "support/Console_Capture.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "input/Gamepad_Builtins.h"
#include "input/Gamepad_Main.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace input_test;

// ---- the record's tables -------------------------------------------------------------------------

TEST(GamepadMapping, ConstantsByPadLayout) {
    // Pads 0 to 3 use the controller column, pads from 4 on the pool column. The pool's direction
    // buttons are sides of an axis: 0x1000 means an axis read as a button, 0x2000 picks its
    // negative side and the low bits are the axis number. So 0x3021 is the negative side of axis
    // 33.
    struct Case {
        int32_t constant, controller, pool;
    } cases[] = {
        {32769, 12, 0},     {32770, 13, 1},     {32771, 14, 2},     {32772, 15, 3},     {32773, 8, 4},  {32774, 9, 5},
        {32775, 10, 6},     {32776, 11, 7},     {32777, 5, 8},      {32778, 4, 9},      {32779, 6, 10}, {32780, 7, 11},
        {32781, 0, 0x1021}, {32782, 1, 0x3021}, {32783, 2, 0x3020}, {32784, 3, 0x1020},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gamepad_MapButton(0, c.constant), c.controller) << c.constant;
        EXPECT_EQ(Gamepad_MapButton(3, c.constant), c.controller) << c.constant;
        EXPECT_EQ(Gamepad_MapButton(4, c.constant), c.pool) << c.constant;
    }
    // 0x8001 and 0x8003 are axes 1 and 3 with a flag bit that makes the record return the value
    // negated. The pool's axes carry no such flag.
    const int32_t controllerAxes[] = {0, 0x8001, 2, 0x8003};
    const int32_t poolAxes[] = {0, 1, 2, 5};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Gamepad_MapAxis(1, 32785 + i), controllerAxes[i]);
        EXPECT_EQ(Gamepad_MapAxis(11, 32785 + i), poolAxes[i]);
    }
    // Raw indices pass; other constants map to 0.
    for (int32_t raw : {0, 7, 4097, 32767, -3}) {
        EXPECT_EQ(Gamepad_MapButton(0, raw), raw);
        EXPECT_EQ(Gamepad_MapAxis(5, raw), raw);
    }
    // 32768 lies just below the first button constant, and 32785 is the first axis constant, which
    // is not a button. The next line tests the axis range the same way, with 32784 just below it
    // and 32789 just above.
    for (int32_t other : {32768, 32785, 40000}) EXPECT_EQ(Gamepad_MapButton(0, other), 0) << other;
    for (int32_t other : {32768, 32784, 32789}) EXPECT_EQ(Gamepad_MapAxis(0, other), 0) << other;
}

// Feeds a single pad record directly, with no pad table and no SDL device behind it. The record is
// marked as connected first, because a disconnected one reports no buttons and zero values.
class GamepadRecord : public ::testing::Test {
protected:
    void SetUp() override { pad.SetConnected(true); }
    // Two polls: the previous values, then the current ones.
    void Poll(std::vector<float> buttons, std::vector<float> axes) {
        // Short lists are filled up with zeros to the record's full size, since NewFrame gets bare
        // pointers and no lengths.
        buttons.resize(GAMEPAD_POOL_BUTTONS);
        axes.resize(GAMEPAD_POOL_AXES);
        // The values of the poll before this one become the previous values, against which pressed
        // and released are decided.
        pad.NewFrame(buttons.data(), axes.data());
    }
    // Members are built in this order and destroyed in reverse, so the console capture and the
    // maps are in place for the pad's whole life.
    ConsoleCapture console;
    async_test::FakeMaps maps;
    Gamepad pad{GAMEPAD_POOL_BUTTONS, GAMEPAD_POOL_AXES};
};

TEST_F(GamepadRecord, AxisValuesThroughTheDeadZone) {
    // Outside the dead zone the rest of the range is stretched back to 0..1 and the sign is kept:
    // (0.6 - 0.2) / (1 - 0.2) = 0.5. A value equal to the dead zone gives 0. With a dead zone of 1
    // that divisor would be 0, so this case must be handled apart: full deflection gives 1 and
    // anything less gives 0.
    struct Case {
        float deadZone, value, expected;
    } cases[] = {
        {0.0f, 0.3f, 0.3f}, {0.2f, 0.1f, 0.0f},   {0.2f, 0.6f, 0.5f}, {0.2f, -1.0f, -1.0f}, {0.2f, -0.6f, -0.5f},
        {0.2f, 0.2f, 0.0f}, {1.0f, 0.999f, 0.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        pad.axisDeadZone = c.deadZone;
        Poll({}, {c.value});
        EXPECT_FLOAT_EQ(pad.AxisValue(0), c.expected) << c.deadZone << " " << c.value;
        EXPECT_FLOAT_EQ(pad.AxisValue(0 | GAMEPAD_NEGATE_AXIS), -c.expected) << c.deadZone << " " << c.value;
    }
    pad.axisDeadZone = 0.0f;
    Poll({0.0f, 0.25f}, {});
    EXPECT_FLOAT_EQ(pad.AxisValue(GAMEPAD_BUTTON_AS_AXIS | 1), 0.25f);
    // No button 500 exists, nor axis 40 or -1 below; indices outside the record read as 0.
    EXPECT_FLOAT_EQ(pad.AxisValue(GAMEPAD_BUTTON_AS_AXIS | 500), 0.0f);
    EXPECT_FLOAT_EQ(pad.AxisValue(40), 0.0f);
    EXPECT_FLOAT_EQ(pad.AxisValue(-1), 0.0f);
}

TEST_F(GamepadRecord, ButtonsAgainstTheThreshold) {
    // With the default threshold of 0.5, a button is down from exactly 0.5 upward. Pressed and
    // released need the two polls to lie on different sides of it, so 0.49 to 0.3 is neither.
    struct Case {
        float before, now;
        bool check, pressed, released;
    } cases[] = {
        {0.3f, 0.6f, true, true, false}, {0.6f, 0.7f, true, false, false},   {0.6f, 0.2f, false, false, true},
        {0.0f, 0.5f, true, true, false}, {0.49f, 0.3f, false, false, false},
    };
    for (const Case& c : cases) {
        // Two polls in a row replace both the previous and the current values, so nothing carries
        // over from the case before.
        Poll({c.before}, {});
        Poll({c.now}, {});
        EXPECT_EQ(pad.ButtonCheck(0), c.check) << c.before << "->" << c.now;
        EXPECT_EQ(pad.ButtonPressed(0), c.pressed) << c.before << "->" << c.now;
        EXPECT_EQ(pad.ButtonReleased(0), c.released) << c.before << "->" << c.now;
        // The analogue value is returned as polled, whether or not it reaches the threshold.
        EXPECT_FLOAT_EQ(pad.ButtonValue(0), c.now);
    }
    EXPECT_FALSE(pad.ButtonCheck(-1));
    EXPECT_FALSE(pad.ButtonCheck(GAMEPAD_POOL_BUTTONS));
}

TEST_F(GamepadRecord, AxisSidesUsedAsButtons) {
    pad.axisDeadZone = 0.25f;
    // An empty poll comes first, so that the axis going to 1 counts as a press and not as a button
    // already held.
    Poll({}, {});
    // The zeros fill axes 0 to 31; axis 32 is 1.0 and axis 33 is -0.2.
    Poll({}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
              0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -0.2f});
    EXPECT_TRUE(pad.ButtonPressed(0x1020)); // axis 32 positive: a hat pushed right
    // The same axis read from its negative side, which is not pushed.
    EXPECT_FALSE(pad.ButtonCheck(0x3020));
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x3021), 0.0f); // -0.2 is inside the dead zone
    EXPECT_TRUE(pad.ButtonPressed(0x5020));         // 0x4000 is dropped
    EXPECT_FALSE(pad.ButtonCheck(0x1000 | 40));     // no axis 40
}

TEST_F(GamepadRecord, DisconnectingZeroesTheValuesAndVibrationIsClamped) {
    Poll({1.0f}, {0.5f});
    // Strengths are kept within 0..1: 2.0 becomes 1, and NaN, which an ordinary comparison would
    // let through, becomes 0.
    pad.SetVibration(2.0f, std::nanf(""));
    EXPECT_FLOAT_EQ(pad.VibrationLeft(), 1.0f);
    EXPECT_FLOAT_EQ(pad.VibrationRight(), 0.0f);
    // The values drop to zero at once, without waiting for another poll.
    pad.SetConnected(false);
    EXPECT_EQ(pad.ButtonCount(), 0);
    EXPECT_FLOAT_EQ(pad.ButtonValue(0), 0.0f);
    EXPECT_FLOAT_EQ(pad.AxisValue(0), 0.0f);
    // The description is cut to 511 characters. Passing null afterwards leaves the stored text as
    // it was.
    pad.SetDescription(std::string(600, 'd').c_str());
    EXPECT_EQ(std::strlen(pad.Description()), 511u);
    pad.SetDescription(nullptr);
    EXPECT_EQ(std::strlen(pad.Description()), 511u);
}

// ---- the pad table over SDL --------------------------------------------------------------------------

std::vector<std::string>* g_posted = nullptr;

// Runs the whole pad table on SDL's virtual joysticks. A test attaches a device, lets Frame
// deliver the notice and poll the pads, and then reads the pads and the posted maps. Pending
// asynchronous requests are dropped before and after, so one test does not see another's notices.
class GamepadTable : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Async_ResetRequests();
        // The callback in Posted captures nothing, so it reaches this fixture's list through the
        // global.
        g_posted = &posted;
    }
    void TearDown() override {
        // The shutdown has to run before the back ends are changed, so that the stop functions
        // called belong to the same set as the start functions. The failing sets used further down
        // depend on this.
        Gamepad_Shutdown();
        Gamepad_SetBackends(nullptr);
        for (int index : attached) SDL_JoystickDetachVirtual(index);
        Async_ResetRequests();
        g_posted = nullptr;
        InputTest::TearDown();
    }

    // A virtual device; controllers have the 15 buttons and 6 axes of the standard layout.
    int Attach(SDL_JoystickType type, int axes = 6, int buttons = 15, int hats = 0) {
        const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        // EXPECT and not ASSERT, because a failing ASSERT can only return from a function without
        // a result.
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
    static SDL_Joystick* Opened(int index) {
        // Finds a joystick that is already open and opens nothing itself. The result is null until
        // the pad table has opened the device, so tests call it after Frame or Gamepad_Start.
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }

    // The notices posted since the last call, as "<event> <pad>".
    std::vector<std::string> Posted() {
        posted.clear();
        // Runs the pending requests as event callbacks; the first argument is the event's number,
        // 75 in the tests below.
        Async_ProcessRequests([](int32_t sub, int32_t map) {
            // The map is read inside the callback, and at() throws if a key is missing, so an
            // incomplete map fails the test.
            const auto& m = async_test::FakeMaps::Current()->maps[static_cast<size_t>(map)];
            g_posted->push_back(std::to_string(sub) + " " + m.at("event_type") + " " + m.at("pad_index"));
        });
        return posted;
    }

    ConsoleCapture console;
    async_test::FakeMaps maps;
    std::vector<std::string> posted;
    // Devices that TearDown still has to detach. A test that detaches its device itself must clear
    // this list too.
    std::vector<int> attached;
};

TEST_F(GamepadTable, SlotLayoutWithAndWithoutThePool) {
    Gamepad_Start(false);
    // Four controller slots come first, with 16 buttons and 4 axes, then eight pool pads with 128
    // buttons and 40 axes. Starting with true leaves the pool out, so the count is 4.
    EXPECT_EQ(Gamepad_Count(), 12);
    EXPECT_EQ(Gamepad_Get(0)->RawButtonCount(), 16);
    EXPECT_EQ(Gamepad_Get(3)->RawAxisCount(), 4);
    EXPECT_EQ(Gamepad_Get(4)->RawButtonCount(), 128);
    EXPECT_EQ(Gamepad_Get(11)->RawAxisCount(), 40);
    EXPECT_EQ(Gamepad_Get(12), nullptr);
    EXPECT_EQ(Gamepad_Get(-1), nullptr);
    EXPECT_NE(console.debug.text.find("Attempting to set gamepadcount to 12\n"), std::string::npos);
    EXPECT_NE(console.debug.text.find("GAMEPAD: 40 axis values (last) at 0x"), std::string::npos);
    Gamepad_Shutdown();
    EXPECT_EQ(Gamepad_Count(), 0);
    Gamepad_Start(true);
    EXPECT_EQ(Gamepad_Count(), 4);
}

TEST_F(GamepadTable, AControllerConnectsReadsAndDisconnects) {
    Gamepad_Start(false);
    EXPECT_EQ(Posted(), std::vector<std::string>{});
    const int index = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    attached.push_back(index);
    Frame(); // the device notice rescans
    EXPECT_EQ(Posted(), std::vector<std::string>{"75 gamepad discovered 0"});
    Gamepad* pad = Gamepad_Get(0);
    ASSERT_TRUE(pad->Connected());
    EXPECT_STREQ(pad->Description(), "Xbox 360 Controller (XInput STANDARD GAMEPAD)");

    SDL_Joystick* joystick = Opened(index);
    ASSERT_NE(joystick, nullptr);
    // Virtual inputs set here reach the pad record at the next Frame, which polls the device.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame();
    EXPECT_TRUE(pad->ButtonPressed(Gamepad_MapButton(0, GP_FACE1)));
    EXPECT_TRUE(pad->ButtonCheck(Gamepad_MapButton(0, 32783))); // gp_padl
    EXPECT_FALSE(pad->ButtonCheck(Gamepad_MapButton(0, 32770)));
    // A trigger is read as a button with a value. Fully pulled it arrives as 255 over 256, so it
    // stays just below 1.
    EXPECT_FLOAT_EQ(pad->ButtonValue(10), 255.0f / 256.0f);
    EXPECT_LT(pad->AxisValue(Gamepad_MapAxis(0, 32786)), -0.99f); // gp_axislv reads negative going up
    // 16384 / 32768 = 0.5; dividing by 32767 would miss by more than this comparison allows.
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(0, 32787)), 0.5f);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    Frame();
    // 12 is the controller index of gp_face1, the button released above.
    EXPECT_TRUE(pad->ButtonReleased(12));

    SDL_JoystickDetachVirtual(index);
    attached.clear();
    Frame();
    EXPECT_EQ(Posted(), std::vector<std::string>{"75 gamepad lost 0"});
    // The record itself stays in its slot and the pointer remains usable; it is marked as
    // disconnected, with its description and values cleared.
    EXPECT_FALSE(pad->Connected());
    EXPECT_STREQ(pad->Description(), "");
    EXPECT_FLOAT_EQ(pad->ButtonValue(6), 0.0f);
}

TEST_F(GamepadTable, ControllersPresentAtStartAndAfterARestart) {
    attached.push_back(Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER));
    attached.push_back(Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER));
    Gamepad_Start(false);
    // Devices found while starting are announced by Gamepad_Start itself, with no Frame in
    // between.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"75 gamepad discovered 0", "75 gamepad discovered 1"}));
    // Announces the pads that are already connected once more, as a restarted program would
    // otherwise not hear of them.
    Gamepad_PostDiscovered();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"75 gamepad discovered 0", "75 gamepad discovered 1"}));
}

TEST_F(GamepadTable, OtherJoysticksTakePoolPadsFromSlotFour) {
    Gamepad_Start(false);
    const int index = Attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 20, 1);
    attached.push_back(index);
    // A device that SDL recognises as a game controller would take slot 0, and the rest of this
    // test would then check the wrong pad.
    ASSERT_FALSE(SDL_IsGameController(index));
    Frame();
    EXPECT_EQ(Posted(), std::vector<std::string>{"75 gamepad discovered 4"});
    Gamepad* pad = Gamepad_Get(4);
    EXPECT_STREQ(pad->Description(), SDL_JoystickNameForIndex(index));
    SDL_Joystick* joystick = Opened(index);
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_UP);
    SDL_JoystickSetVirtualButton(joystick, 3, 1);
    SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
    Frame();
    // A hat is stored as two axes after the ordinary ones, 32 for sideways and 33 for up and down,
    // with right and up positive.
    EXPECT_TRUE(pad->ButtonCheck(Gamepad_MapButton(4, 32781)));  // gp_padu: the hat's axis 33
    EXPECT_FALSE(pad->ButtonCheck(Gamepad_MapButton(4, 32784))); // gp_padr
    EXPECT_TRUE(pad->ButtonCheck(Gamepad_MapButton(4, 32772)));  // gp_face4: button 3
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(4, 32785)), -1.0f);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    Frame();
    // Turning the hat from up to right changes both axes in one poll, so one direction is pressed
    // and the other released in the same frame.
    EXPECT_TRUE(pad->ButtonPressed(Gamepad_MapButton(4, 32784)));
    EXPECT_TRUE(pad->ButtonReleased(Gamepad_MapButton(4, 32781)));

    SDL_JoystickDetachVirtual(index);
    attached.clear();
    Frame();
    EXPECT_EQ(Posted(), std::vector<std::string>{"75 gamepad lost 4"});
    // The pad goes back to the pool: the next joystick gets it again.
    attached.push_back(Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0));
    Frame();
    EXPECT_EQ(Posted(), std::vector<std::string>{"75 gamepad discovered 4"});
}

TEST_F(GamepadTable, WithoutJoysticksTheControllerSlotsStillWork) {
    // The table is given the address of this set and uses it until TearDown shuts the pads down,
    // after the test body has ended. It is static so that it still exists then.
    static const GamepadBackends failing = [] {
        GamepadBackends b = Gamepad_SdlBackends();
        // Starts from the SDL set and replaces one pair of functions. The stop function does
        // nothing, since the failed start leaves nothing to stop.
        b.startJoysticks = [] { return false; };
        b.stopJoysticks = [] {};
        return b;
    }();
    Gamepad_SetBackends(&failing);
    attached.push_back(Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER));
    Gamepad_Start(false);
    // When joysticks cannot be started there is no pool, and the four controller slots remain.
    EXPECT_EQ(Gamepad_Count(), 4);
    EXPECT_TRUE(Gamepad_Get(0)->Connected());
    EXPECT_EQ(Posted(), std::vector<std::string>{"75 gamepad discovered 0"});
}

TEST_F(GamepadTable, WithoutControllersTheFirstUseSaysSoOnce) {
    static const GamepadBackends failing = [] {
        GamepadBackends b = Gamepad_SdlBackends();
        b.startControllers = [] { return false; };
        b.stopControllers = [] {};
        return b;
    }();
    Gamepad_SetBackends(&failing);
    attached.push_back(Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER));
    Gamepad_Start(false);
    EXPECT_FALSE(Gamepad_IsSupported());
    // The slots are still laid out in full. The attached controller is not picked up, so slot 0
    // stays disconnected.
    EXPECT_EQ(Gamepad_Count(), 12);
    EXPECT_FALSE(Gamepad_Get(0)->Connected());
    Gamepad_WarnUnsupported();
    Gamepad_WarnUnsupported();
    const std::string line = "Gamepad support disabled";
    const size_t first = console.debug.text.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching from just past the first hit finds nothing, so the second call added no line.
    EXPECT_EQ(console.debug.text.find(line, first + 1), std::string::npos);
}

// ---- built-ins -----------------------------------------------------------------------------------------

class GamepadBuiltins : public GamepadTable {
protected:
    // Calls a built-in by name with real arguments, as a script would. The caller owns the result
    // and must pass it to RValue_Free.
    static RValue Call(const char* name, std::vector<double> numbers) {
        std::vector<RValue> args;
        for (double n : numbers) args.push_back(make_real(n));
        return CallFromList(Gamepad_Builtins(), name, std::move(args));
    }
    static double Number(const char* name, std::vector<double> numbers) {
        RValue result = Call(name, numbers);
        // A result that is not a real becomes -999, which none of the tests expect, so a wrong
        // kind shows up as a failed comparison.
        const double n = result.kind == VALUE_REAL ? result.real : -999;
        RValue_Free(result);
        return n;
    }
};

TEST_F(GamepadBuiltins, NamesInRegistrationOrder) {
    // clang-format off
    const char* const names[] = {
        "gamepad_is_supported", "gamepad_get_device_count", "gamepad_is_connected", "gamepad_get_description",
        "gamepad_get_button_threshold", "gamepad_set_button_threshold", "gamepad_get_axis_deadzone",
        "gamepad_set_axis_deadzone", "gamepad_button_count", "gamepad_button_check", "gamepad_button_check_pressed",
        "gamepad_button_check_released", "gamepad_button_value", "gamepad_axis_count", "gamepad_axis_value",
        "gamepad_set_vibration", "gamepad_set_color", "gamepad_set_colour"};
    // clang-format on
    const BuiltinImplList list = Gamepad_Builtins();
    // Checked with ASSERT, because the loop uses the list's count to index names and a longer list
    // would run past its end.
    ASSERT_EQ(list.count, std::size(names));
    for (size_t i = 0; i < list.count; ++i) EXPECT_STREQ(list.rows[i].name, names[i]);
}

TEST_F(GamepadBuiltins, SettingsRangesAndPadsOutOfRange) {
    // The error state is global; it is reset here and again at the end, so the headless flag does
    // not reach other tests.
    Error_ResetState();
    g_ErrorState.headless = true;
    Gamepad_Start(false);
    EXPECT_EQ(Number("gamepad_is_supported", {}), 1);
    EXPECT_EQ(Number("gamepad_get_device_count", {}), 12);
    EXPECT_DOUBLE_EQ(Number("gamepad_get_button_threshold", {2}), 0.5);
    Number("gamepad_set_button_threshold", {2, 0.25});
    EXPECT_DOUBLE_EQ(Number("gamepad_get_button_threshold", {2}), 0.25);
    // A threshold outside the range is refused with a message and the old 0.25 stays. The dead
    // zone below behaves the same way with -0.1.
    Number("gamepad_set_button_threshold", {2, 1.5});
    EXPECT_DOUBLE_EQ(Number("gamepad_get_button_threshold", {2}), 0.25);
    EXPECT_NE(console.error.text.find("Button threshold is outside the accepted range"), std::string::npos);
    Number("gamepad_set_axis_deadzone", {5, -0.1});
    EXPECT_NE(console.error.text.find("Axis dead zone is outside the accepted range"), std::string::npos);
    EXPECT_DOUBLE_EQ(Number("gamepad_get_axis_deadzone", {5}), 0.0);
    // One below the first pad, one past the last, and far outside. Queries on such pads answer 0
    // or an empty text.
    for (double pad : {-1.0, 12.0, 99.0}) {
        EXPECT_EQ(Number("gamepad_is_connected", {pad}), 0);
        EXPECT_EQ(Number("gamepad_get_button_threshold", {pad}), 0);
        EXPECT_EQ(Number("gamepad_button_check", {pad, 32769}), 0);
        EXPECT_EQ(Number("gamepad_axis_value", {pad, 32785}), 0);
        RValue text = Call("gamepad_get_description", {pad});
        EXPECT_STREQ(RValue_GetText(text), "");
        RValue_Free(text);
    }
    Number("gamepad_set_colour", {0, 0x112233});
    // The colour is printed with its outer bytes swapped, 0x112233 becoming 0x332211, and with a 1
    // set above the 24 colour bits.
    EXPECT_NE(console.debug.text.find("setting pad color to 0x1332211\n"), std::string::npos);
    Error_ResetState();
}

TEST_F(GamepadBuiltins, ReadAConnectedController) {
    const int index = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    attached.push_back(index);
    // The controller was attached before the start, so it is open when this returns and the inputs
    // can be set without a Frame first.
    Gamepad_Start(false);
    SDL_JoystickSetVirtualButton(Opened(index), SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(Opened(index), SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_EQ(Number("gamepad_is_connected", {0}), 1);
    EXPECT_EQ(Number("gamepad_button_count", {0}), 16);
    EXPECT_EQ(Number("gamepad_axis_count", {0}), 4);
    EXPECT_EQ(Number("gamepad_button_check_pressed", {0, 32778}), 1); // gp_start
    EXPECT_EQ(Number("gamepad_button_value", {0, 32778}), 1);
    // Full deflection is 32767 / 32768, about 0.99997, so it comes close to 1 without reaching it.
    EXPECT_NEAR(Number("gamepad_axis_value", {0, 32785}), 1.0, 1e-4);
    // The built-in goes through the same limiting as the record: 3 is stored as 1.
    Number("gamepad_set_vibration", {0, 0.5, 3});
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->VibrationLeft(), 0.5f);
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->VibrationRight(), 1.0f);
    Frame(); // the motors are set while polling; a virtual pad has none, which does no harm
    // Slot 1 has no controller, so its count is 0 where the connected slot reports 16.
    EXPECT_EQ(Number("gamepad_button_count", {1}), 0);
}

} // namespace
