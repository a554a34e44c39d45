// options.ini beside the game file, read while the game file is found and loaded.
#include "app/Main_CommandLine.h"
#include "core/Support_Timer.h"
#include "load/Game_Load.h"
#include "platform/Game_OptionsIni.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using gamefile::Writer;

OrientationOptions g_seen_orientations;
int g_orientation_calls = 0;

// The count tells a hook that was not called from one that was called with default values; the
// copy keeps the latest values for the checks.
void RecordOrientations(const OrientationOptions& orientations) {
    g_seen_orientations = orientations;
    ++g_orientation_calls;
}

// A game file (and, when `ini` is given, an options.ini) in a folder of its own; the
// process-wide settings, options, timer margin and hook are restored afterwards.
class OptionsIniLoad : public testing::Test {
protected:
    // The old values are saved before anything is reset, since these settings belong to the whole
    // process and other tests share them. The sleep margin is held by the timer as well as in the
    // settings, so both places are saved and reset.
    void SetUp() override {
        saved_settings_ = Main_Settings();
        saved_windows_ = Options_Windows();
        saved_margin_ = Timing_GetSleepMargin();
        saved_hook_ = Options_SetOrientationHook(RecordOrientations);
        g_orientation_calls = 0;
        Main_Settings() = MainSettings();
        Options_Windows() = WindowsOptions();
        Timing_SetSleepMargin(MAIN_DEFAULT_SLEEP_MARGIN);
        // The test name keeps the folders of different tests apart. For a parameterized test it
        // contains a slash, as in "CommandLineAndFileCombine/DebugOnly", which is why the folder
        // is made with create_directories.
        folder_ = testing::TempDir() + "options_ini_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an interrupted run may have left; an old options.ini would otherwise change
        // the result of a test that expects none.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        game_ = folder_ + "/game.win";
        Writer writer;
        writer.Header({.room_order = {0}});
        Put(game_, writer.Build());
    }
    void TearDown() override {
        GameData_Free(data_);
        Main_Settings() = saved_settings_;
        Options_Windows() = saved_windows_;
        Timing_SetSleepMargin(saved_margin_);
        Options_SetOrientationHook(saved_hook_);
        // The parsed file stays in memory after loading, so it is emptied here to keep its keys
        // out of the next test.
        Options_IniFile().Clear();
        std::filesystem::remove_all(folder_);
    }
    static void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        // A fatal assertion returns from this helper alone; the calling test goes on and fails
        // later at the load.
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // Has to be called before Load, because the file is looked for during loading. Binary writing
    // keeps the line ends exactly as the test gives them.
    void PutIni(const std::string& text) {
        Put(folder_ + "/options.ini", std::vector<uint8_t>(text.begin(), text.end()));
    }
    bool Load() { return RunnerLoadGame(data_, {.game_file_name = game_}); }

    std::string folder_, game_;
    GameData data_;
    MainSettings saved_settings_;
    WindowsOptions saved_windows_;
    int saved_margin_ = 0;
    void (*saved_hook_)(const OrientationOptions&) = nullptr;
};

TEST_F(OptionsIniLoad, LogsAndAppliesTheFileAfterNamingTheGame) {
    PutIni("[Windows]\r\nCreateTexturesOnDemand=1\r\nVertexBufferMethod=2\r\nAlternateSyncMethod=1\r\n"
           "SleepMargin=3\r\n[DEFAULT]\r\nOrientLandscape=True\r\nOrientPortrait=False\r\n"
           "OrientPortraitFlipped=5\r\nDebug=1\r\nTrace=1\r\n");
    ConsoleCapture console;
    ASSERT_TRUE(Load());
    // The three lines are searched for as one text, so they must follow one another directly: the
    // game is named, then the ini file is found, then the game file is read. Other log text may
    // stand before and after.
    const std::string expected_log = "RunnerLoadGame() - " + game_ + "\nINIFile " + folder_ +
                                     "/options.ini Exists, loading....\nReading File " + game_ + "\n";
    EXPECT_NE(console.startup.text.find(expected_log), std::string::npos) << console.startup.text;
    EXPECT_TRUE(Options_Windows().create_textures_on_demand);
    EXPECT_EQ(Options_Windows().vertex_buffer_method, VertexBufferMethod::NoBuffers);
    EXPECT_TRUE(Options_Windows().alternate_sync);
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
    // The margin from the file has to reach both the timer and the settings, or the two would
    // disagree.
    EXPECT_EQ(Main_Settings().sleepMargin, 3);
    // Debug is a switch and not a level: 1 gives display value 2, as does the 7 in the DebugOnly
    // case below. It also turns on the physics failure hook.
    EXPECT_EQ(Main_Settings().debugDisplay, 2);
    EXPECT_TRUE(Main_Settings().physicsFailureHook);
    EXPECT_TRUE(Main_Settings().trace);
    ASSERT_EQ(g_orientation_calls, 1);
    // True becomes 1 and False becomes 0, while a number is passed on unchanged, as the 5 shows.
    // OrientLandscapeFlipped is not in the file, and a missing key is reported as -1, so the hook
    // can tell it from False.
    EXPECT_EQ(g_seen_orientations.landscape, 1);
    EXPECT_EQ(g_seen_orientations.landscape_flipped, -1);
    EXPECT_EQ(g_seen_orientations.portrait, 0);
    EXPECT_EQ(g_seen_orientations.portrait_flipped, 5);
    EXPECT_STREQ(Options_IniFile().ReadString("DEFAULT", "Trace", ""), "1");
}

TEST_F(OptionsIniLoad, NoFileNoLogAndNothingChanges) {
    ConsoleCapture console;
    ASSERT_TRUE(Load());
    EXPECT_EQ(console.startup.text.find("INIFile"), std::string::npos);
    EXPECT_EQ(Timing_GetSleepMargin(), MAIN_DEFAULT_SLEEP_MARGIN);
    // Without a file the hook is not called at all, rather than called with -1 in its fields.
    EXPECT_EQ(g_orientation_calls, 0);
    EXPECT_FALSE(Main_Settings().trace);
}

// The label, the ini text and the three flags are the input of a case; the fields from margin on
// are the values expected after loading.
struct SettingsCase {
    const char* label;
    std::string ini;
    bool margin_on_command_line;
    bool method_on_command_line;
    bool manual_vsync;
    int margin;
    VertexBufferMethod method;
    bool alternate_sync;
    int debug_display;
    bool trace;
};

class OptionsIniSettings : public OptionsIniLoad, public testing::WithParamInterface<SettingsCase> {};

TEST_P(OptionsIniSettings, CommandLineAndFileCombine) {
    const SettingsCase& c = GetParam();
    Main_Settings().sleepMarginFromCommandLine = c.margin_on_command_line;
    // The value 20 differs from the file's 4 and from the reset state, and it is put in both
    // places that hold the margin, as if the command line had been handled already.
    if (c.margin_on_command_line) {
        Main_Settings().sleepMargin = 20;
        Timing_SetSleepMargin(20);
    }
    // Just the flag is set here, and the method keeps its reset value. Finding that value after
    // the load shows that the file's entry was passed over.
    Main_Settings().vertexBufferMethodFromCommandLine = c.method_on_command_line;
    Main_Settings().manualVsync = c.manual_vsync;
    PutIni(c.ini);
    ConsoleCapture console;
    ASSERT_TRUE(Load());
    EXPECT_EQ(Timing_GetSleepMargin(), c.margin);
    EXPECT_EQ(Options_Windows().vertex_buffer_method, c.method);
    // Either source can switch this on: the key in the file or manual vsync. A 0 in the file
    // therefore leaves it on when manual vsync was asked for.
    EXPECT_EQ(Options_Windows().alternate_sync, c.alternate_sync);
    EXPECT_EQ(Main_Settings().debugDisplay, c.debug_display);
    EXPECT_EQ(Main_Settings().trace, c.trace);
}

// A margin of -8 is raised to 0, and method 3 is out of range, so the default stays. Keys count in
// their own section alone. In the malformed case the section header lacks its closing bracket, so
// the margin below it does not take effect and loading still succeeds. The lambda at the end uses
// the labels as test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsIniSettings,
    testing::Values(SettingsCase{"MarginFromFile", "[Windows]\nSleepMargin=4\n", false, false, false, 4,
                                 VertexBufferMethod::SharedBuffer, false, 0, false},
                    SettingsCase{"MarginOnCommandLineWins", "[Windows]\nSleepMargin=4\n", true, false, false, 20,
                                 VertexBufferMethod::SharedBuffer, false, 0, false},
                    SettingsCase{"NegativeMarginIsZero", "[Windows]\nSleepMargin=-8\n", false, false, false, 0,
                                 VertexBufferMethod::SharedBuffer, false, 0, false},
                    SettingsCase{"MethodOnCommandLineWins", "[Windows]\nVertexBufferMethod=1\n", false, true, false,
                                 MAIN_DEFAULT_SLEEP_MARGIN, VertexBufferMethod::SharedBuffer, false, 0, false},
                    SettingsCase{"MethodOutOfRangeIgnored", "[Windows]\nVertexBufferMethod=3\n", false, false, false,
                                 MAIN_DEFAULT_SLEEP_MARGIN, VertexBufferMethod::SharedBuffer, false, 0, false},
                    SettingsCase{"FileCannotSwitchManualVsyncOff", "[Windows]\nAlternateSyncMethod=0\n", false, false,
                                 true, MAIN_DEFAULT_SLEEP_MARGIN, VertexBufferMethod::SharedBuffer, true, 0, false},
                    SettingsCase{"ZeroDebugAndTraceLeaveFlags", "[DEFAULT]\nDebug=0\nTrace=0\n", false, false, false,
                                 MAIN_DEFAULT_SLEEP_MARGIN, VertexBufferMethod::SharedBuffer, false, 0, false},
                    SettingsCase{"KeysInAnotherSectionIgnored", "[Other]\nDebug=1\nTrace=1\nSleepMargin=2\n", false,
                                 false, false, MAIN_DEFAULT_SLEEP_MARGIN, VertexBufferMethod::SharedBuffer, false, 0,
                                 false},
                    SettingsCase{"DebugOnly", "[DEFAULT]\nDebug=7\n", false, false, false, MAIN_DEFAULT_SLEEP_MARGIN,
                                 VertexBufferMethod::SharedBuffer, false, 2, false},
                    SettingsCase{"MalformedFileReadsWhatSurvives", "[Windows\nSleepMargin=4\n", false, false, false,
                                 MAIN_DEFAULT_SLEEP_MARGIN, VertexBufferMethod::SharedBuffer, false, 0, false}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.label); });

} // namespace
