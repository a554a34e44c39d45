// The keyboard, mouse and io built-ins of the Interaction family.
#include "Input_TestGame.h"

#include "core/Value_RValue.h"
#include "input/Input_Builtins.h"
#include "support/Builtin_ListCaller.h"
#include "support/Test_Clock.h"

#include <vector>

namespace {

using namespace input_test;

class InputBuiltins : public InputTest {
protected:
    void TearDown() override {
        // The wait test turns the running flag on, and it must not stay on for the next test.
        Run_SetRunning(0);
        InputTest::TearDown();
    }
    // The result starts as -5, so a returned -5 means the built-in wrote nothing, and -999 means
    // the result is not a real. The number is copied out before RValue_Free releases the result.
    static double Call(const char* name, std::vector<double> numbers = {}) {
        std::vector<RValue> args;
        for (double n : numbers) args.push_back(make_real(n));
        RValue result = CallFromList(Input_Builtins(), name, std::move(args), {.start = make_real(-5)});
        const double n = result.kind == VALUE_REAL ? result.real : -999;
        RValue_Free(result);
        return n;
    }
};

TEST_F(InputBuiltins, TheKeyRuleOnEveryTable) {
    // Key 0 asks for no key and 1 for any key, so their answers swap once Z goes down. X stays up
    // throughout, and -5, 300 and 255 answer 0 in both states.
    struct Case {
        int32_t key;
        double idle, held;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {'Z', 0, 1}, {'X', 0, 0}, {-5, 0, 0}, {300, 0, 0}, {255, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call("keyboard_check", {double(c.key)}), c.idle) << c.key;
        EXPECT_EQ(Call("keyboard_check_pressed", {double(c.key)}), c.idle) << c.key;
        EXPECT_EQ(Call("keyboard_check_released", {double(c.key)}), c.idle) << c.key;
    }
    PushKey(true, SDL_SCANCODE_Z);
    Frame();
    for (const Case& c : cases) {
        EXPECT_EQ(Call("keyboard_check", {double(c.key)}), c.held) << c.key;
        EXPECT_EQ(Direct_keyboard_check(c.key), c.held) << c.key;
        EXPECT_EQ(Call("keyboard_check_pressed", {double(c.key)}), c.held) << c.key;
        // Nothing has been released yet, so this table still answers as when idle while the other
        // two have changed.
        EXPECT_EQ(Call("keyboard_check_released", {double(c.key)}), c.idle) << c.key;
    }
    PushKey(false, SDL_SCANCODE_Z);
    Frame();
    for (const Case& c : cases) EXPECT_EQ(Call("keyboard_check_released", {double(c.key)}), c.held) << c.key;
}

TEST_F(InputBuiltins, KeyMapBuiltins) {
    EXPECT_EQ(Call("keyboard_get_map", {65}), 65);
    Call("keyboard_set_map", {65, 66});
    EXPECT_EQ(Call("keyboard_get_map", {65}), 66);
    EXPECT_EQ(Call("keyboard_get_map", {300}), 300);
    // The map is applied as the key arrives, so A goes down as 66.
    PushKey(true, SDL_SCANCODE_A);
    Frame();
    EXPECT_EQ(Call("keyboard_check", {66}), 1);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {65}), 65);
}

TEST_F(InputBuiltins, MouseButtonsAndWheelOfDeviceZero) {
    // SDL numbers the right button 3 and the middle one 2; the built-ins have them the other way
    // round, so right is asked for as 2. As with keys, 0 stands for none, while "any" is -1 here.
    PushButton(true, SDL_BUTTON_RIGHT, 3, 3);
    PushWheel(-1);
    Frame();
    EXPECT_EQ(Call("mouse_check_button", {2}), 1);
    EXPECT_EQ(Call("mouse_check_button", {-1}), 1);
    EXPECT_EQ(Call("mouse_check_button", {0}), 0);
    EXPECT_EQ(Call("mouse_check_button_pressed", {2}), 1);
    EXPECT_EQ(Call("mouse_check_button_released", {0}), 1);
    EXPECT_EQ(Call("mouse_wheel_down"), 1);
    EXPECT_EQ(Call("mouse_wheel_up"), 0);
}

TEST_F(InputBuiltins, ClearsPumpTheWindowFirst) {
    PushButton(true, SDL_BUTTON_LEFT, 1, 1);
    PushButton(true, SDL_BUTTON_MIDDLE, 1, 1);
    PushKey(true, SDL_SCANCODE_Q);
    Frame();
    PushKey(true, SDL_SCANCODE_W); // still queued when the built-in runs
    Call("keyboard_clear", {'W'});
    Call("keyboard_clear", {'Q'});
    // Had the clear not taken W from the window's queue first, this update would deliver it and W
    // would be down.
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('W'));
    EXPECT_FALSE(IO_KeyDown('Q'));
    // 7 names no button, so the left one stays down; -1 clears left and middle together.
    Call("mouse_clear", {7});
    EXPECT_TRUE(IO_MouseDown(1, 0));
    Call("mouse_clear", {-1});
    EXPECT_FALSE(IO_MouseDown(1, 0));
    EXPECT_FALSE(IO_MouseDown(3, 0));
    PushText("abc");
    // io_handle pumps the window's queue, but the text becomes current with the IO_Update after
    // it; io_clear takes effect without one.
    EXPECT_EQ(Call("io_handle"), 0);
    IO_Update();
    EXPECT_EQ(Text(), "abc");
    Call("io_clear");
    EXPECT_EQ(Text(), "");
}

TEST_F(InputBuiltins, SynthesisedKeysArriveLikeRealOnes) {
    Call("keyboard_key_press", {16});
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed(16));
    EXPECT_TRUE(IO_KeyPressed(160));
    Call("keyboard_key_release", {16});
    IO_Update();
    EXPECT_TRUE(IO_KeyReleased(16));
    EXPECT_TRUE(IO_KeyReleased(160));
    // The lock may start in either state, so the test flips it and then restores it. The getter
    // changes at once, while the press and release of key 144 both arrive with the next update.
    const double numLock = Call("keyboard_get_numlock");
    Call("keyboard_set_numlock", {numLock == 1 ? 0.0 : 1.0});
    EXPECT_NE(Call("keyboard_get_numlock"), numLock);
    IO_Update();
    EXPECT_TRUE(IO_KeyPressed(144));
    EXPECT_TRUE(IO_KeyReleased(144));
    Call("keyboard_set_numlock", {numLock});
    EXPECT_EQ(Call("keyboard_get_numlock"), numLock);
}

TEST_F(InputBuiltins, WaitsEndWithTheInputTheyWaitFor) {
    TestClock clock(1000000);
    Run_SetRunning(1);
    // The key is queued before the wait, as nothing later in the test could end it. The wait
    // leaves it in the pending state, which is why IO_Pending is read and not the current tables.
    PushKey(true, SDL_SCANCODE_C);
    Call("keyboard_wait");
    EXPECT_EQ(IO_Pending().lastKey, 'C');
    PushButton(true, SDL_BUTTON_LEFT, 1, 1);
    Call("mouse_wait");
    EXPECT_EQ(IO_Pending().mouseButton, 1);
    // Without a running game nothing can arrive: the waits return at once.
    Run_SetRunning(0);
    const int64_t before = clock.now;
    Call("keyboard_wait");
    Call("mouse_wait");
    EXPECT_EQ(clock.now, before);
}

TEST_F(InputBuiltins, FeaturesThisPlatformLacksGiveZero) {
    // An answer of 0 and not the -5 that Call starts with shows that these write a result.
    for (const char* name :
         {"gpio_set", "gpio_clear", "gpio_get", "gpio_set_mode", "F_GPIO_Set_Function", "browser_input_capture"})
        EXPECT_EQ(Call(name, {3, 1}), 0) << name;
    EXPECT_TRUE(Input_DoubleClickEnabled());
    Call("device_mouse_dbclick_enable", {0});
    EXPECT_FALSE(Input_DoubleClickEnabled());
    Call("device_mouse_dbclick_enable"); // registered without an argument: nothing stored
    EXPECT_FALSE(Input_DoubleClickEnabled());
    Call("device_mouse_dbclick_enable", {1});
    EXPECT_EQ(Input_Builtins().count, 29u);
}

} // namespace
