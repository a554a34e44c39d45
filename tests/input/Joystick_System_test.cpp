// The system joysticks: the joystick_* built-ins and the joystick stage of the step, with SDL
// virtual joysticks in place of real ones.
#include "Input_TestGame.h"

#include "core/Value_RValue.h"
#include "input/Joystick_System.h"
#include "support/Builtin_ListCaller.h"

#include <vector>

namespace {

using namespace input_test;

// Exercises the joystick built-ins by name and the step's joystick stage through the events it
// raises, both against SDL virtual joysticks. JoystickDevices owns the SDL side: it starts the
// subsystem, attaches devices and hands out handles on which a test sets axes, buttons and hats.
// Those values take effect at the next SDL_JoystickUpdate, so the tests call it between setting
// and reading. At the end the fixtures close the test's handles before the base TearDown, and the
// devices member, destroyed later, detaches the joysticks.
RValue CallJoystick(const char* name, std::vector<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(make_real(n));
    return CallFromList(Joystick_Builtins(), name, std::move(args));
}

// A result that is not a real number becomes -999, which no test expects, so a wrong type fails
// the comparison. The number is copied out before the value is freed.
double JoystickNumber(const char* name, std::vector<double> numbers) {
    RValue result = CallJoystick(name, numbers);
    const double n = result.kind == VALUE_REAL ? result.real : -999;
    RValue_Free(result);
    return n;
}

// SDL's joystick subsystem with virtual joysticks attached by the test.
class JoystickDevices {
public:
    // The outcome is kept because SDL counts subsystem starts: the destructor may undo only a
    // start that succeeded.
    JoystickDevices() { started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0; }
    // The program's own joysticks are closed first, then the devices are detached, and the
    // subsystem they depend on goes last.
    ~JoystickDevices() {
        Joystick_CloseAll();
        // Detaching a device renumbers those after it. With two attached, removing index 0 turns
        // index 1 into 0 and an upward loop would miss it, so the loop runs downward.
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) SDL_JoystickDetachVirtual(index);
        if (started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // A joystick with 6 axes, 12 buttons and a hat; its handle for setting values.
    SDL_Joystick* Attach() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 6, 12, 1);
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        opened.push_back(joystick);
        return joystick;
    }
    // SDL counts opens of a joystick, so this gives up the test's own opens and not those of the
    // input code. Clearing the list keeps a second call from closing a handle twice.
    void CloseHandles() {
        for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
        opened.clear();
    }
    bool started = false;
    std::vector<SDL_Joystick*> opened;
};

class SystemJoystick : public InputTest {
protected:
    void TearDown() override {
        devices.CloseHandles();
        InputTest::TearDown();
    }
    JoystickDevices devices;
};

TEST_F(SystemJoystick, WithoutAJoystickEveryBuiltinGivesItsFailureValue) {
    ASSERT_TRUE(devices.started);
    EXPECT_EQ(JoystickNumber("joystick_exists", {1}), 0);
    // A centred stick gives 101 too, so the direction alone does not tell a missing joystick from
    // an idle one.
    EXPECT_EQ(JoystickNumber("joystick_direction", {1}), 101);
    EXPECT_EQ(JoystickNumber("joystick_pov", {1}), -1);
    EXPECT_EQ(JoystickNumber("joystick_xpos", {2}), 0);
    EXPECT_EQ(JoystickNumber("joystick_axes", {1}), 0);
    EXPECT_EQ(JoystickNumber("joystick_check_button", {1, 1}), 0);
    // The name is a string, so the value is kept whole instead of going through JoystickNumber,
    // and is freed only after its text has been compared.
    RValue name = CallJoystick("joystick_name", {1});
    EXPECT_STREQ(RValue_GetText(name), "");
    RValue_Free(name);
}

TEST_F(SystemJoystick, PositionsButtonsHatAndDirection) {
    SDL_Joystick* j = devices.Attach();
    ASSERT_NE(j, nullptr) << SDL_GetError();
    SDL_JoystickUpdate();
    // Joystick numbers other than 2 name the first joystick.
    for (double id : {0.0, 1.0, 3.0, 5.0}) EXPECT_EQ(JoystickNumber("joystick_exists", {id}), 1) << id;
    // Number 2 asks for a second joystick, and only one is attached.
    EXPECT_EQ(JoystickNumber("joystick_exists", {2}), 0);
    EXPECT_EQ(JoystickNumber("joystick_axes", {1}), 6);
    EXPECT_EQ(JoystickNumber("joystick_buttons", {1}), 12);
    EXPECT_EQ(JoystickNumber("joystick_has_pov", {1}), 1);
    // The tolerance is needed because the centre is not exactly 0. The results fit (raw + 32768) /
    // 32767 - 1, which gives about 0.00003 for a raw 0.
    EXPECT_NEAR(JoystickNumber("joystick_xpos", {1}), 0.0, 1e-4); // centred
    EXPECT_EQ(JoystickNumber("joystick_pov", {1}), -1);
    EXPECT_EQ(JoystickNumber("joystick_direction", {1}), 101);

    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, -32768);
    SDL_JoystickSetVirtualAxis(j, 2, 32767);
    // SDL counts buttons from 0 and the built-ins from 1, so this is button 2 below, and button 1
    // stays up.
    SDL_JoystickSetVirtualButton(j, 1, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHT);
    SDL_JoystickUpdate();
    EXPECT_FLOAT_EQ(JoystickNumber("joystick_xpos", {1}), -1.0f);
    // The top end goes slightly past 1: 65535 / 32767 - 1 is about 1.00003.
    EXPECT_NEAR(JoystickNumber("joystick_zpos", {1}), 1.00003, 1e-5);
    EXPECT_EQ(JoystickNumber("joystick_check_button", {1, 2}), 1);
    EXPECT_EQ(JoystickNumber("joystick_check_button", {1, 1}), 0);
    // A button number beyond the 12 the joystick has reads as not pressed.
    EXPECT_EQ(JoystickNumber("joystick_check_button", {1, 33}), 0);
    EXPECT_EQ(JoystickNumber("joystick_pov", {1}), 90);
    EXPECT_EQ(JoystickNumber("joystick_direction", {1}), 103); // up-left
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 1, 32767);
    SDL_JoystickUpdate();
    EXPECT_EQ(JoystickNumber("joystick_direction", {1}), 99); // down-right
}

class JoystickStage : public InputGame {
protected:
    // Passing true is what sets this fixture apart from JoystickStageWithoutListeners, where the
    // stage does not poll at all.
    JoystickStage() : InputGame(true) {}
    void TearDown() override {
        devices.CloseHandles();
        InputGame::TearDown();
    }
    // Each call runs one game step and keeps the lines that start with "joy", in the order they
    // were raised. Calling it twice therefore advances the game twice.
    std::vector<std::string> JoystickEvents() {
        std::vector<std::string> lines;
        for (const std::string& line : Step())
            if (line.rfind("joy", 0) == 0) lines.push_back(line);
        return lines;
    }
    JoystickDevices devices;
};

TEST_F(JoystickStage, HeldButtonsAndTheStickRaiseTheirSubEvents) {
    SDL_Joystick* j = devices.Attach();
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualButton(j, 1, 1); // button 2
    SDL_JoystickSetVirtualButton(j, 4, 1); // button 5
    SDL_JoystickUpdate();
    EXPECT_EQ(JoystickEvents(), (std::vector<std::string>{"joy button2 100004", "joy button5 100004"}));
    SDL_JoystickSetVirtualButton(j, 1, 0);
    SDL_JoystickSetVirtualAxis(j, 0, -30000);
    SDL_JoystickUpdate();
    // Button 5 was not touched again, yet it is raised again: a held button raises its event in
    // both steps. The stick's event comes ahead of the buttons.
    EXPECT_EQ(JoystickEvents(), (std::vector<std::string>{"joy left 100004", "joy button5 100004"}));
}

TEST_F(JoystickStage, NoDirectInputSilencesTheStage) {
    SDL_Joystick* j = devices.Attach();
    SDL_JoystickSetVirtualButton(j, 1, 1);
    SDL_JoystickUpdate();
    // The button is already held when the stage is switched off, so the empty list is due to the
    // switch and not to an idle joystick.
    IO_SetJoystickStageEnabled(false);
    EXPECT_EQ(JoystickEvents(), std::vector<std::string>{});
}

TEST_F(JoystickStage, AJoystickFoundLaterWaitsForADeviceNotice) {
    // This step has to run before the joystick is attached; otherwise the first poll would find it
    // and the device notice would go untested.
    EXPECT_EQ(JoystickEvents(), std::vector<std::string>{}); // the first stage polls: none present
    SDL_Joystick* j = devices.Attach();
    SDL_JoystickSetVirtualButton(j, 1, 1);
    SDL_JoystickUpdate();
    // The device notice was queued when the joystick arrived; the window procedure rescans.
    EXPECT_EQ(JoystickEvents(), std::vector<std::string>{"joy button2 100004"});
}

class JoystickStageWithoutListeners : public InputGame {
protected:
    JoystickDevices devices;
    void TearDown() override {
        devices.CloseHandles();
        InputGame::TearDown();
    }
};

TEST_F(JoystickStageWithoutListeners, NothingIsPolledForTheWholeRun) {
    SDL_Joystick* j = devices.Attach();
    SDL_JoystickSetVirtualButton(j, 1, 1);
    SDL_JoystickUpdate();
    Step();
    EXPECT_FALSE(Joystick_Listening());
    // Only the repoll bit is set: the first poll is still pending after a full step and no
    // joystick is marked present, although one is attached.
    EXPECT_EQ(Joystick_PresenceBits(), JOYSTICK_REPOLL_BIT);
}

} // namespace
