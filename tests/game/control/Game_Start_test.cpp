// Game Start of obj_globalize on the real game: the globals, the settings file, the window and
// display set-up, the sound group request; and the run reset of the game room.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Function_Table.h"
#include "core/Value_TextToNumber.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The file a first run writes, line by line.
const char kNewConfig[] =
    "[replay]\r\nbyte=\"7.000000\"\r\nspeedfps=\"240.000000\"\r\nname=\"No Name\"\r\n"
    "[music]\r\nmusic=\"0.000000\"\r\n"
    "[vsync]\r\nvsync=\"0.000000\"\r\n"
    "[highscore]\r\nvalue=\"0.000000\"\r\n"
    "[control]\r\nkeyOrGamepad=\"0.000000\"\r\npause=\"27.000000\"\r\nskip=\"17.000000\"\r\nfocus=\"16.000000\"\r\n"
    "bomb=\"88.000000\"\r\nshot=\"90.000000\"\r\ndown=\"40.000000\"\r\nup=\"38.000000\"\r\nright=\"39.000000\"\r\n"
    "left=\"37.000000\"\r\n"
    "[fs]\r\nvalue=\"0.000000\"\r\n"
    "[hitbox]\r\nvis=\"1.000000\"\r\n"
    "[lang]\r\nlang=\"0.000000\"\r\n"
    "[volume]\r\nmus=\"1.000000\"\r\nsfx=\"0.800000\"\r\n"
    "[reso]\r\nwidth=\"640.000000\"\r\nheight=\"480.000000\"\r\n";

// display_get_width and display_get_height of a 1920 x 1080 display.
BUILTIN_ROUTINE(DisplayWidth) {
    result = make_real(1920);
}
BUILTIN_ROUTINE(DisplayHeight) {
    result = make_real(1080);
}
HarnessOptions OnAFullHdDisplay(std::vector<std::pair<std::string, std::string>> files = {}) {
    HarnessOptions options;
    options.builtins = {{"display_get_width", DisplayWidth}, {"display_get_height", DisplayHeight}};
    // The window, display, room, instance and audio-group calls the tests watch are recorded, not
    // made.
    for (const char* name : {"window_set_size", "window_set_fullscreen", "window_set_position", "display_reset",
                             "room_restart", "instance_create", "audio_group_load"})
        options.builtins.push_back({name, Harness_RecordCall});
    options.saveFiles = std::move(files);
    return options;
}

std::vector<std::string> CallsNamed(const std::vector<std::string>& names) {
    std::vector<std::string> calls;
    for (const std::string& call : Harness_CallLog()) {
        for (const std::string& name : names) {
            if (call.rfind(name + "(", 0) == 0) calls.push_back(call);
        }
    }
    return calls;
}

TEST(GameStart, WithoutASettingsFileEveryGlobalTakesItsStartValue) {
    GameHarness game(OnAFullHdDisplay());
    ASSERT_TRUE(game.Start()) << game.Log();
    EXPECT_TRUE(game.Errors().empty()) << game.Log();

    const struct {
        GlobalSlot slot;
        double value;
    } numbers[] = {
        {kGlobal_pwr, 128},        {kGlobal_graze, 0},        {kGlobal_multTimer, 0},   {kGlobal_value, 10000},
        {kGlobal_vol_sfx, 0.8},    {kGlobal_gameMode, 0},     {kGlobal_stage, 0},       {kGlobal_instcount, 0},
        {kGlobal_pause, 0},        {kGlobal_multiplier, 1},   {kGlobal_controller, 0},  {kGlobal_replayTimer, 0},
        {kGlobal_highScore, 0},    {kGlobal_bombs, 3},        {kGlobal_difficulty, 1},  {kGlobal_playerChoice, 0},
        {kGlobal_bossHealth, 100}, {kGlobal_bossLifeType, 0}, {kGlobal_bossLives, 1},   {kGlobal_lifePiece, 0},
        {kGlobal_bombPiece, 0},    {kGlobal_bonus, 0},        {kGlobal_bonusPt, 0},     {kGlobal_bonusPw, 0},
        {kGlobal_bonusPiece, 0},   {kGlobal_bonusNext, 0},    {kGlobal_replayEnd, 0},   {kGlobal_vol_mus, 1},
        {kGlobal_screenShake, 0},  {kGlobal_resoH, 480},      {kGlobal_resoW, 640},     {kGlobal_fs, 0},
        {kGlobal_bonusTimer, 0},   {kGlobal_comboNo, 0},      {kGlobal_playerDead, 0},  {kGlobal_debugM, 0},
        {kGlobal_lifePieceNum, 3}, {kGlobal_bombPieceNum, 3}, {kGlobal_scriptEnd, 0},   {kGlobal_vsync, 0},
        {kGlobal_musicOption, 0},  {kGlobal_repSpeedUp, 240}, {kGlobal_repNameByte, 7}, {kGlobal_lang, 0},
        {kGlobal_counter, 0},      {kGlobal_musicFlag, 0},    {kGlobal_hitboxShow, 1},
    };
    for (const auto& n : numbers) EXPECT_EQ(game.GlobalNumber(n.slot), n.value) << "global " << n.slot;

    EXPECT_EQ(game.GlobalText(kGlobal_mode), "write");
    EXPECT_EQ(game.GlobalText(kGlobal_replayCurrent), "test.rpy");
    EXPECT_EQ(game.GlobalText(kGlobal_version), "0.3a");
    EXPECT_EQ(game.GlobalText(kGlobal_repName), "No Name");
    // The seed in force before randomize: the program's generator starts with seed 0 (the
    // start-up's seed 2101988 goes to the run-time library's generator).
    EXPECT_EQ(game.GlobalNumber(kGlobal_seed), 0);
    EXPECT_EQ(game.BuiltinGlobal("lives"), 4);

    const double keys[9] = {37, 39, 38, 40, 90, 88, 16, 17, 27};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(game.GlobalElement(kGlobal_control, k), keys[k]) << "control " << k;
    const double extend[7] = {10000000, 20000000, 30000000, 40000000, 50000000, 69000000, 0};
    for (int e = 0; e < 7; ++e) EXPECT_EQ(game.GlobalElement(kGlobal_extend, e), extend[e]) << "extend " << e;
    EXPECT_TRUE(std::isnan(game.GlobalElement(kGlobal_extend, 7))) << "seven thresholds";
    const struct {
        GlobalSlot slot;
        int32_t length;
    } zeros[] = {{kGlobal_extendFlag, 6}, {kGlobal_readCurrent, 8}, {kGlobal_header, 61}, {kGlobal_repSave, 1}};
    for (const auto& z : zeros) {
        for (int32_t i = 0; i < z.length; ++i) EXPECT_EQ(game.GlobalElement(z.slot, i), 0) << z.slot << "[" << i << "]";
        EXPECT_TRUE(std::isnan(game.GlobalElement(z.slot, z.length))) << "global " << z.slot << " is longer";
    }
    EXPECT_EQ(game.GlobalElement(kGlobal_replay, ArrayIndex(0, 0)), 0);

    // Never set by Game Start.
    for (GlobalSlot unset : {kGlobal_partEnemyTick, kGlobal_repCurrent, kGlobal_pauseMenu, kGlobal_menuPause}) {
        EXPECT_TRUE(is_undefined(game.Global(unset)) || RValue_Kind(game.Global(unset)) == VALUE_UNSET)
            << "global " << unset;
    }
    // The particle globals hold the set-up's indices: two systems, 27 types, the emitter.
    EXPECT_EQ(game.GlobalNumber(kGlobal_p_system), 0);
    EXPECT_EQ(game.GlobalNumber(kGlobal_p_bullet), 1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_partRainEmit), 0);
}

TEST(GameStart, AFirstRunWritesTheSettingsFileByteForByte) {
    GameHarness game(OnAFullHdDisplay());
    ASSERT_TRUE(game.Start()) << game.Log();
    EXPECT_EQ(game.ReadSaveFile("config.ini"), kNewConfig) << game.Log();
}

// The numbers of the file are "%f" texts; given to a built-in that wants a number, such a text
// goes through the runtime's numeric grammar, which reads each as the number written.
TEST(GameStart, TheFilesNumberTextsReadBackThroughTheNumericGrammar) {
    const struct {
        const char* text;
        double number;
    } cases[] = {{"480.000000", 480},   {"0.800000", 0.8}, {"27.000000", 27},
                 {" 240.000000 ", 240}, {"-1.000000", -1}, {"7", 7}};
    for (const auto& c : cases) EXPECT_EQ(JS_TextToNumber(c.text), c.number) << c.text;
    EXPECT_TRUE(std::isnan(JS_TextToNumber("No Name")));
}

TEST(GameStart, AnExistingSettingsFileIsReadAndLeftAsItIs) {
    // Quoted and bare values, a value with trailing text (its leading number counts), one that
    // is no number (0), a debug key that no writer writes, and a name with a UTF-8 letter.
    const std::string config = "[reso]\r\nheight=\"720.000000\"\r\nwidth=1280 ; wide\r\n"
                               "[volume]\r\nsfx=\"0.25\"\r\nmus='0.5'\r\n"
                               "[control]\r\nleft=\"65.000000\"\r\nshot=\"75px\"\r\n"
                               "[debug]\r\ndebug=\"1.000000\"\r\n"
                               "[vsync]\r\nvsync=\"2.000000\"\r\n"
                               "[replay]\r\nname=\"J\xC3\xBCrgen\"\r\nspeedfps=\"120\"\r\n";
    GameHarness game(OnAFullHdDisplay({{"config.ini", config}}));
    ASSERT_TRUE(game.Start()) << game.Log();
    EXPECT_EQ(game.GlobalNumber(kGlobal_resoH), 720);
    EXPECT_EQ(game.GlobalNumber(kGlobal_resoW), 1280);
    EXPECT_EQ(game.GlobalNumber(kGlobal_vol_sfx), 0.25);
    EXPECT_EQ(game.GlobalNumber(kGlobal_vol_mus), 0.5);
    EXPECT_EQ(game.GlobalElement(kGlobal_control, 0), 65);
    EXPECT_EQ(game.GlobalElement(kGlobal_control, 1), 39) << "a missing key keeps its default";
    EXPECT_EQ(game.GlobalElement(kGlobal_control, 4), 75);
    EXPECT_EQ(game.GlobalElement(kGlobal_control, 8), 27) << "a missing key keeps its default";
    EXPECT_EQ(game.GlobalNumber(kGlobal_debugM), 1);
    EXPECT_EQ(game.GlobalNumber(kGlobal_vsync), 2);
    EXPECT_EQ(game.GlobalNumber(kGlobal_repSpeedUp), 120);
    EXPECT_EQ(game.GlobalText(kGlobal_repName), "J\xC3\xBCrgen");
    EXPECT_EQ(game.GlobalNumber(kGlobal_repNameByte), 7) << "bytes, not letters";
    EXPECT_EQ(game.ReadSaveFile("config.ini"), config) << "an existing file is not written";
}

// A hand-edited file may hold what the game cannot use: a control key that is no keyboard key (a
// pause key of 0 would pause the game again on every step without a key press) or a window size
// that is no size. Each falls back to its default, which is written back into the file.
TEST(GameStart, UnusableKeysAndWindowSizesFallBackToTheirDefaultsAndAreWrittenBack) {
    struct Case {
        const char* what;
        std::string config;
        int control; // -1: none
        double key;
        double width, height;
    };
    const Case cases[] = {
        {"pause key 0", "[control]\r\npause=\"0.000000\"\r\n", 8, 27, 640, 480},
        {"a text for a key", "[control]\r\nshot=\"nope\"\r\n", 4, 90, 640, 480},
        {"a mouse button for a key", "[control]\r\nleft=\"1.000000\"\r\n", 0, 37, 640, 480},
        {"a key code past the keyboard", "[control]\r\nbomb=\"300\"\r\n", 5, 88, 640, 480},
        {"half a key code", "[control]\r\nfocus=\"16.5\"\r\n", 6, 16, 640, 480},
        {"a width of 0", "[reso]\r\nwidth=\"0.000000\"\r\nheight=\"720.000000\"\r\n", -1, 0, 640, 480},
        {"a height past the largest window", "[reso]\r\nwidth=\"1280\"\r\nheight=\"100000\"\r\n", -1, 0, 640, 480},
        {"a usable size stays", "[reso]\r\nwidth=\"1024\"\r\nheight=\"768\"\r\n", -1, 0, 1024, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness game(OnAFullHdDisplay({{"config.ini", c.config}}));
        ASSERT_TRUE(game.Start()) << game.Log();
        if (c.control >= 0) {
            EXPECT_EQ(game.GlobalElement(kGlobal_control, c.control), c.key);
        }
        EXPECT_EQ(game.GlobalNumber(kGlobal_resoW), c.width);
        EXPECT_EQ(game.GlobalNumber(kGlobal_resoH), c.height);
        const std::string written = game.ReadSaveFile("config.ini");
        if (c.control >= 0) {
            const char* names[] = {"left", "right", "up", "down", "shot", "bomb", "focus", "skip", "pause"};
            char line[64];
            std::snprintf(line, sizeof line, "%s=\"%f\"", names[c.control], c.key);
            EXPECT_NE(written.find(line), std::string::npos) << written;
        } else if (c.width == 640) {
            EXPECT_NE(written.find("width=\"640.000000\""), std::string::npos) << written;
            EXPECT_NE(written.find("height=\"480.000000\""), std::string::npos) << written;
        } else {
            EXPECT_EQ(written, c.config) << "a file holding only usable values is not written";
        }
    }
}

TEST(GameStart, TheWindowIsSizedCentredAndTheDisplayResetInOrder) {
    GameHarness game(OnAFullHdDisplay());
    ASSERT_TRUE(game.Start()) << game.Log();
    const std::string surface = Harness_ValueText(make_real(game.BuiltinGlobal("application_surface")));
    // draw_texture_flush, called last, is the runner's own and so is not in the call log.
    const std::vector<std::string> expected = {
        "surface_resize(" + surface + ", 640, 480)",
        "window_set_size(640, 480)",
        "window_set_fullscreen(0)",
        "room_restart()",
        "window_set_position(640, 300)",
        "display_reset(0, 0)",
        "audio_group_load(1)",
    };
    EXPECT_EQ(CallsNamed({"surface_resize", "window_set_size", "window_set_fullscreen", "room_restart",
                          "window_set_position", "display_reset", "audio_group_load"}),
              expected);
}

TEST(GameStart, OnlyAVsyncOfOneTurnsItOnAndAWindowLargerThanTheDisplayStaysOnIt) {
    const struct {
        const char* vsync;
        const char* reset;
    } cases[] = {{"1", "display_reset(0, 1)"}, {"1.00000000001", "display_reset(0, 1)"}, {"2", "display_reset(0, 0)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vsync);
        const std::string config =
            std::string("[vsync]\r\nvsync=\"") + c.vsync + "\"\r\n[reso]\r\nwidth=\"2560\"\r\nheight=\"720\"\r\n";
        GameHarness game(OnAFullHdDisplay({{"config.ini", config}}));
        ASSERT_TRUE(game.Start()) << game.Log();
        // (1920 - 2560) / 2 would be -320: the window keeps its left edge on the display.
        EXPECT_EQ(CallsNamed({"window_set_position", "display_reset"}),
                  (std::vector<std::string>{"window_set_position(0, 180)", c.reset}));
    }
}

TEST(GameStart, TheEndStepCreatesAnIntroControllerOnEveryStep) {
    GameHarness game(OnAFullHdDisplay());
    ASSERT_TRUE(game.Start()) << game.Log();
    Harness_CallLog().clear();
    game.Run(3);
    EXPECT_EQ(CallsNamed({"instance_create"}),
              (std::vector<std::string>(3, "instance_create(0, 0, " + std::to_string(kObject_obj_intro) + ")")));
}

} // namespace
