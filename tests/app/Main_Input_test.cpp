// The program's input wiring: options.ini's virtual buttons read with the game, IO_Init with the
// pads, the step's input stages and the frame's input services, and the input shut down when the
// run finishes.
#include "app/Main_CommandLine.h"
#include "app/Main_Input.h"
#include "app/Main_Services.h"
#include "input/Gamepad_Main.h"
#include "input/Input_Events.h"
#include "input/Input_Main.h"
#include "input/Input_State.h"
#include "input/VirtualButton_Table.h"
#include "platform/Game_OptionsIni.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <gtest/gtest.h>

namespace {

class MainInput : public ::testing::Test {
protected:
    void SetUp() override {
        services = Main_StandInServices();
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        VirtualButton_FreeTable();
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::globals, {});
        Options_IniFile().Clear();
        VirtualButton_FreeTable();
        Main_Settings() = MainSettings{};
    }
    ConsoleCapture console;
    RunnerServices services;
};

TEST_F(MainInput, TheStepAndTheFrameReachTheInput) {
    Main_InstallInputHooks();
    EXPECT_EQ(World_Hooks().step.input, &IO_Update);
    EXPECT_EQ(World_Hooks().step.keyboard, &IO_PerformKeyboardEvents);
    EXPECT_EQ(World_Hooks().step.joystick, &IO_PerformJoystickEvents);
    EXPECT_EQ(World_Hooks().step.mouse, &IO_PerformMouseEvents);
    EXPECT_EQ(World_Hooks().run.inputClear, &IO_Clear);
    EXPECT_EQ(World_Hooks().run.virtualButtonsDraw, &VirtualButton_Draw);
    EXPECT_EQ(World_Hooks().run.virtualButtonsClearAll, &VirtualButton_ClearAll);
    EXPECT_EQ(World_Hooks().run.gamepadPostDiscovered, &Gamepad_PostDiscovered);
    // The keyboard variables read the input tables.
    IO_ResetState();
    IO_SetKeyboardString("typed");
    ASSERT_NE(World_Hooks().globals.keyboardString, nullptr);
    EXPECT_STREQ(World_Hooks().globals.keyboardString(), "typed");
    World_Hooks().globals.setMouseButton(3);
    EXPECT_EQ(IO_GetMouseButton(0), 3);
}

TEST_F(MainInput, OptionsButtonsAreReadWithTheGameAndNotKeptFromAnEarlierOne) {
    // What loading a game does around reading it: options.ini cleared, then its buttons read.
    Main_ClearOptionsIni();
    Options_IniFile().OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nW=9\nKEY=VK_LEFT\n");
    Main_ReadVirtualButtons();
    ASSERT_NE(VirtualButton_Get(0), nullptr);
    EXPECT_EQ(VirtualButton_Get(0)->flags, VIRTUAL_BUTTON_IN_USE);
    EXPECT_EQ(VirtualButton_Get(0)->right, 9);
    // The next game of the restart loop has no options.ini.
    VirtualButton_FreeTable();
    Main_ClearOptionsIni();
    Main_ReadVirtualButtons();
    EXPECT_EQ(VirtualButton_Get(0)->flags, 0);
}

TEST_F(MainInput, InitMakesThePadsAndFinishingTheRunShutsTheInputDown) {
    services = Main_RunnerServices();
    EXPECT_EQ(services.IO_Init, &Main_InputInit);
    ASSERT_NE(services.Run_Finish, nullptr); // the input's end joins the sound back end's
    Main_Settings().noDirectInput = true;
    services.IO_Init();
    EXPECT_EQ(Gamepad_Count(), 4);
    EXPECT_TRUE(VirtualButton_TableExists());
    EXPECT_EQ(IO_GetKeyMap(65), 65);
    services.Run_Finish();
    EXPECT_EQ(Gamepad_Count(), 0);
    EXPECT_FALSE(VirtualButton_TableExists());
}

} // namespace
