// The options menu and its sub-menus in the title room: every option changed through the
// menus with keys and "Exit" writes the settings file (golden) and restarts the game, which
// reads the values back; the choice menus, the volume menu and the key capture popup by their
// tables; and a key rebound through the popup moves the player in the game room.
#include "game/menus/Menu_TestSupport.h"
#include "game/menus/Popup_TestSupport.h"

#include "Game_Code.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "game/Game_Keys.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file that lacks most keys and holds two the options never write.
const char kOldConfig[] =
    "[highscore]\r\nvalue=\"123\"\r\n[debug]\r\ndebug=\"0\"\r\n[reso]\r\nheight=\"480.000000\"\r\n";

// The seeded file lets the Exit test show a merge: its debug and highscore values must survive,
// while the reso height of 480 is replaced.
HarnessOptions OptionsHarness() {
    HarnessOptions options = MenuHarnessOptions();
    options.saveFiles = {{"config.ini", kOldConfig}};
    return options;
}

// The tests share one game, so globals such as volumes and key bindings carry over from test to
// test. SetUp and TearDown reset the room and the menus but not those values; a test that depends
// on one has to set it itself.
class OptionsMenu : public testing::Test {
protected:
    // release() hands the game over to the static pointer, so TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { game = StartInRoom(kRoom_rm_menu, OptionsHarness()).release(); }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(game, nullptr);
        // A test may end in another room, as the one that plays in the game room does. The request
        // takes effect when a step is run.
        if (game->Room() != kRoom_rm_menu) {
            game->RequestRoom(kRoom_rm_menu);
            game->Run(1);
        }
        ASSERT_EQ(game->Room(), kRoom_rm_menu) << game->Log();
        // The title menu gives way to an options menu at the place where the title itself would
        // open it.
        for (CInstance* menu : game->Instances(kObject_obj_menu_beta)) Command_InstanceDestroy(menu);
        game->Create(kObject_obj_menu_options, 240, 288);
        game->Run(1);
    }
    void TearDown() override {
        // The loop relies on the object numbers of the menus lying between obj_menu_lang and
        // obj_menu_options. A menu numbered outside that range would live on into the next test;
        // the popup is therefore removed separately.
        for (int32_t object = kObject_obj_menu_lang; object <= kObject_obj_menu_options; ++object) {
            for (CInstance* instance : game->Instances(object)) Command_InstanceDestroy(instance);
        }
        for (CInstance* popup : game->Instances(kObject_obj_popup_keyConfig)) Command_InstanceDestroy(popup);
        game->Run(1);
        EXPECT_TRUE(game->Errors().empty()) << game->Log();
    }
    // Look the menu up again after a sub-menu: opening one destroys the options menu and going
    // back creates another, so an older pointer is stale.
    CInstance* Options() { return Only(*game, kObject_obj_menu_options); }
    // From the options menu's first entry: down `entry` times and Z; the sub-menu opened.
    CInstance* OpenEntry(int entry, int32_t object) {
        // The count is right only if the cursor stands on entry 0, which holds for a new options
        // menu and after a sub-menu hands back.
        for (int i = 0; i < entry; ++i) ReleaseKeys(*game, {kDown});
        ReleaseKeys(*game, {kZ});
        return Only(*game, object);
    }
    void Release(std::initializer_list<int> keys) { ReleaseKeys(*game, keys); }
    // The key capture popup for the key configuration entry `control`, open.
    CInstance* OpenCapture(int control) {
        // Entry 6 is Key Config, and its row number is also the index into the control array. The
        // popup ignores keys while it grows, so it is returned only once open; a null result means
        // that one of the stages failed.
        CInstance* keys = OpenEntry(6, kObject_obj_menu_keyConfig);
        if (keys == nullptr) return nullptr;
        for (int i = 0; i < control; ++i) Release({kDown});
        Release({kZ});
        CInstance* popup = Only(*game, kObject_obj_popup_keyConfig);
        if (popup == nullptr || !RunUntilOpen(*game, popup)) return nullptr;
        return popup;
    }

    static GameHarness* game;
};
GameHarness* OptionsMenu::game = nullptr;

TEST_F(OptionsMenu, EveryOptionAndExitWriteTheSettingsFileAndTheRestartReadsItBack) {
    ASSERT_NE(OpenEntry(0, kObject_obj_menu_resol), nullptr);
    // Two steps down pass 640x480 and 800x600.
    Release({kDown});
    Release({kDown});
    Release({kZ}); // 960x720
    ASSERT_NE(OpenEntry(1, kObject_obj_menu_fs), nullptr);
    Release({kZ}); // Fullscreen On
    ASSERT_NE(OpenEntry(2, kObject_obj_menu_volume), nullptr);
    // Each held step takes off a hundredth: ten steps bring the sound effects from 0.8 to 0.70 and
    // five bring the music from 1 to 0.95, the values expected in the file.
    game->Press(kLeft, game->StepCount(), game->StepCount() + 10);
    game->Run(10);
    Release({kDown});
    game->Press(kLeft, game->StepCount(), game->StepCount() + 5);
    game->Run(5);
    Release({kDown});
    Release({kZ}); // Back
    ASSERT_NE(OpenEntry(3, kObject_obj_menu_lang), nullptr);
    // Up from the first language wraps to the last. The value stored for it is 8, not its place in
    // the list.
    Release({kUp});
    Release({kZ}); // Português Brasileiro
    ASSERT_NE(OpenEntry(4, kObject_obj_menu_hitbox), nullptr);
    Release({kDown});
    Release({kZ}); // Don't Show Hitbox
    ASSERT_NE(OpenEntry(5, kObject_obj_menu_vsync), nullptr);
    Release({kZ}); // Vsync On
    CInstance* capture = OpenCapture(0);
    ASSERT_NE(capture, nullptr);
    Release({kJ});
    Release({kZ}); // yes
    // The popup needs some steps to close before the key configuration menu takes keys again.
    game->Run(10);
    CInstance* keys = Only(*game, kObject_obj_menu_keyConfig);
    ASSERT_NE(keys, nullptr);
    // The cursor is still on Left, entry 0, so one Up wraps to Exit.
    Release({kUp});
    Release({kZ}); // Exit
    CInstance* options = Options();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->y, 288) << "back in its place after the key configuration";
    // From entry 0 the first Up wraps to Exit at 8 and the second reaches Replay Name at 7.
    Release({kUp});
    Release({kUp});
    Release({kZ}); // Replay Name
    CInstance* name = Only(*game, kObject_obj_popup_replayName);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(RunUntilOpen(*game, name));
    TypeKeys(*game, {kA, kB, kEnter});
    game->Run(10);
    // This popup leaves the options menu and its cursor in place, so a single Down leads to Exit.
    // The two letters typed are stored as "ab " with a trailing space.
    EXPECT_EQ(Number(options, kSelf_menuPos), 7);
    Release({kDown});
    game->Press(kZ, game->StepCount(), game->StepCount() + 1);
    game->Run(2); // Exit: the file is written and the game restarts at the end of the step

    // The ini service writes the sections and their keys newest first; the order carries no meaning.
    EXPECT_EQ(game->ReadSaveFile("config.ini"),
              "[replay]\r\nname=\"ab \"\r\n"
              "[vsync]\r\nvsync=\"1.000000\"\r\n"
              "[control]\r\nkeyOrGamepad=\"0.000000\"\r\npause=\"27.000000\"\r\nskip=\"17.000000\"\r\n"
              "focus=\"16.000000\"\r\nbomb=\"88.000000\"\r\nshot=\"90.000000\"\r\ndown=\"40.000000\"\r\n"
              "up=\"38.000000\"\r\nright=\"39.000000\"\r\nleft=\"74.000000\"\r\n"
              "[hitbox]\r\nvis=\"0.000000\"\r\n"
              "[lang]\r\nlang=\"8.000000\"\r\n"
              "[volume]\r\nmus=\"0.950000\"\r\nsfx=\"0.700000\"\r\n"
              "[fs]\r\nvalue=\"1.000000\"\r\n"
              "[reso]\r\nwidth=\"960.000000\"\r\nheight=\"720.000000\"\r\n"
              "[debug]\r\ndebug=\"0\"\r\n"
              "[highscore]\r\nvalue=\"123\"\r\n");
    // The restarted game read the file.
    EXPECT_NE(game->Room(), kRoom_rm_menu);
    ::game::SetGlobal(kGlobal_resoH, 0);
    ::game::SetGlobal(kGlobal_repName, "");
    // resoH and repName were overwritten just above, so the right values can come back only by
    // reading the file.
    game->RequestRestart();
    game->Run(2);
    EXPECT_EQ(game->GlobalNumber(kGlobal_resoH), 720);
    EXPECT_EQ(game->GlobalNumber(kGlobal_resoW), 960);
    EXPECT_EQ(game->GlobalNumber(kGlobal_fs), 1);
    EXPECT_NEAR(game->GlobalNumber(kGlobal_vol_sfx), 0.7, 1e-9);
    EXPECT_NEAR(game->GlobalNumber(kGlobal_vol_mus), 0.95, 1e-9);
    EXPECT_EQ(game->GlobalNumber(kGlobal_lang), 8);
    EXPECT_EQ(game->GlobalNumber(kGlobal_hitboxShow), 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_vsync), 1);
    EXPECT_EQ(game->GlobalElement(kGlobal_control, 0), kJ);
    EXPECT_EQ(game->GlobalText(kGlobal_repName), "ab ");
}

TEST_F(OptionsMenu, CursorWrapsAndSubMenusHandBackOnTheFirstEntry) {
    CInstance* options = Options();
    // Nine entries, 0 to 8.
    Release({kUp});
    EXPECT_EQ(Number(options, kSelf_menuPos), 8);
    Release({kDown});
    EXPECT_EQ(Number(options, kSelf_menuPos), 0);
    Release({kX});
    EXPECT_TRUE(Alive(*game, options)) << "X does nothing";
    CInstance* keys = OpenEntry(6, kObject_obj_menu_keyConfig);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->y, 268) << "20 pixels higher";
    EXPECT_FALSE(Alive(*game, options));
}

TEST_F(OptionsMenu, ChoiceMenusTable) {
    struct Case {
        int entry;
        int32_t object;
        std::initializer_list<int> keys; // before the confirm
        GlobalSlot global;
        double value;
    };
    // The rows with Up, and the one with two Downs, also test wrapping: Up from 640x480 gives
    // 1280x960, and two Downs in the two-entry fullscreen menu come back to On.
    const Case cases[] = {
        {0, kObject_obj_menu_resol, {}, kGlobal_resoW, 640},
        {0, kObject_obj_menu_resol, {kUp}, kGlobal_resoH, 960},
        {0, kObject_obj_menu_resol, {kDown}, kGlobal_resoW, 800},
        {1, kObject_obj_menu_fs, {kDown}, kGlobal_fs, 0},
        {1, kObject_obj_menu_fs, {kDown, kDown}, kGlobal_fs, 1},
        {3, kObject_obj_menu_lang, {kDown}, kGlobal_lang, 1},
        {3, kObject_obj_menu_lang, {kUp}, kGlobal_lang, 8},
        {4, kObject_obj_menu_hitbox, {}, kGlobal_hitboxShow, 1},
        {4, kObject_obj_menu_hitbox, {kUp}, kGlobal_hitboxShow, 0},
        {5, kObject_obj_menu_vsync, {kUp}, kGlobal_vsync, 0},
        {5, kObject_obj_menu_vsync, {}, kGlobal_vsync, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.object) + " " + std::to_string(c.value));
        ::game::SetGlobal(c.global, -5);
        // The global was set to -5, which no entry stores, so an untouched value is told from a
        // chosen one. Each row opens its menu three times: for Z, for Z with X, and for X alone.
        CInstance* menu = OpenEntry(c.entry, c.object);
        ASSERT_NE(menu, nullptr);
        for (int key : c.keys) Release({key});
        Release({kZ});
        EXPECT_EQ(game->GlobalNumber(c.global), c.value);
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 1);
        EXPECT_FALSE(Alive(*game, menu));
        CInstance* options = Options();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(Number(options, kSelf_menuPos), 0);
        EXPECT_EQ(options->x, 240);
        // X hands back without a change or a sound.
        ::game::SetGlobal(c.global, -5);
        ASSERT_NE(OpenEntry(c.entry, c.object), nullptr);
        // Both keys hand back, so releasing them in one go could create two options menus. The
        // value is not checked here, as Z may have stored one; it is set to -5 again before X is
        // tried alone.
        Release({kZ, kX});
        EXPECT_EQ(game->Instances(kObject_obj_menu_options).size(), 1u) << "Z and X together hand back once";
        ASSERT_NE(OpenEntry(c.entry, c.object), nullptr);
        ::game::SetGlobal(c.global, -5);
        Release({kX});
        EXPECT_EQ(game->GlobalNumber(c.global), -5);
        EXPECT_EQ(SoundStarts(kSound_sfx_select), 0);
        ASSERT_NE(Options(), nullptr);
    }
}

TEST_F(OptionsMenu, VolumeMovesByAHundredthPerHeldStepWithinZeroAndOne) {
    struct Case {
        const char* name;
        int entry;
        GlobalSlot volume;
        double from;
        int key;
        int steps;
        double to;
        const char* shown; // the percentage drawn after
    };
    // Ninety steps down from 0.8 would end at -0.1 and must stop at 0. From 0.995 one step would
    // give 1.005 and is held at 1; from 0.005 it would give -0.005 and is held at 0.
    const Case cases[] = {
        {"sfx down to 0 and no further", 0, kGlobal_vol_sfx, 0.8, kLeft, 90, 0, "  0"},
        {"sfx up by ten", 0, kGlobal_vol_sfx, 0.05, kRight, 10, 0.15, " 15"},
        {"music at 1 stays", 1, kGlobal_vol_mus, 1, kRight, 5, 1, "100"},
        {"music down by three", 1, kGlobal_vol_mus, 1, kLeft, 3, 0.97, " 97"},
        {"off the grid stops at 1", 1, kGlobal_vol_mus, 0.995, kRight, 3, 1, "100"},
        {"off the grid stops at 0", 0, kGlobal_vol_sfx, 0.005, kLeft, 3, 0, "  0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::game::SetGlobal(c.volume, c.from);
        CInstance* menu = OpenEntry(2, kObject_obj_menu_volume);
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < c.entry; ++i) Release({kDown});
        game->Press(c.key, game->StepCount(), game->StepCount() + c.steps);
        game->Run(c.steps);
        EXPECT_NEAR(game->GlobalNumber(c.volume), c.to, 1e-9);
        // The tolerance above would let a value slightly outside the range pass, so the limits are
        // checked exactly.
        EXPECT_GE(game->GlobalNumber(c.volume), 0);
        EXPECT_LE(game->GlobalNumber(c.volume), 1);
        Harness_CallLog().clear();
        game->Run(1);
        EXPECT_EQ(CallsStartingWith("draw_text(").size(), 5u);
        bool shown = false;
        for (const std::string& call : CallsStartingWith("draw_text(")) {
            // The search includes both quotes, so "  0" cannot match the end of another number
            // such as "100". The padding to three characters is part of the match.
            shown = shown || call.find("\"" + std::string(c.shown) + "\")") != std::string::npos;
        }
        EXPECT_TRUE(shown) << c.shown;
        Release({kZ});
        EXPECT_TRUE(Alive(*game, menu)) << "Z on a volume does nothing";
        Release({kX});
        EXPECT_TRUE(Alive(*game, menu)) << "X does nothing";
        // Neither key closes this menu from a volume entry, so it is replaced by hand; the next
        // row then starts from a new options menu with its cursor on 0.
        Command_InstanceDestroy(menu);
        game->Create(kObject_obj_menu_options, 240, 288);
        game->Run(1);
    }
}

TEST_F(OptionsMenu, TestSoundEveryHundredTwentyStepsOnSoundEffectOnly) {
    CInstance* menu = OpenEntry(2, kObject_obj_menu_volume);
    ASSERT_NE(menu, nullptr);
    // Runs until the menu's own timer reaches the given value and counts the sounds started on the
    // way. The log is cleared first, so each call covers just its own stretch.
    auto pichunsUntil = [&](double timer) {
        Harness_CallLog().clear();
        while (Number(menu, kSelf_timer) < timer) game->Run(1);
        return SoundStarts(kSound_sfx_pichun);
    };
    // Nothing up to 119, one sound on 120, then nothing up to 239. The wait to 370 passes 360,
    // another multiple of 120, where a sound would show if Music had one.
    EXPECT_EQ(pichunsUntil(119), 0);
    EXPECT_EQ(pichunsUntil(120), 1);
    EXPECT_EQ(pichunsUntil(239), 0);
    Release({kDown});
    EXPECT_EQ(pichunsUntil(370), 0) << "not on Music";
    Release({kDown});
    Release({kZ});
    EXPECT_FALSE(Alive(*game, menu)) << "Back";
    EXPECT_EQ(Only(*game, kObject_obj_menu_options)->x, 240);
}

TEST_F(OptionsMenu, KeyCaptureTable) {
    struct Case {
        const char* name;
        int control;
        std::initializer_list<int> keys; // released one after another
        const char* shown;               // `key` after the first
        double stored;                   // control element afterwards
        bool closed;
    };
    // The control numbers follow the menu's rows: 0 to 3 are the directions, 4 shot, 5 bomb, 6
    // focus, 7 skip, 8 pause. Where a row expects no change, `stored` is the default of that
    // control, such as 40 for Down after the bomb key declines.
    const Case cases[] = {
        {"A is refused, I accepted, shot confirms", 2, {kA, 73, kZ}, "", 73, true},
        {"an arrow by its name, bomb declines", 3, {kLeft, kX}, "Left Arrow", 40, true},
        {"Escape by its name", 8, {27, kZ}, "Escape", 27, true},
        {"number pad 1 shows A", 1, {97, kZ}, "A", 97, true},
        {"the shot key itself is stored at once", 7, {kZ}, "Z", 90, true},
        {"the bomb key closes without a change", 6, {kX}, "X", 16, true},
        {"space is refused", 0, {32}, "", 37, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double defaults[] = {37, 39, 38, 40, 90, 88, 16, 17, 27};
        // Earlier rows and tests leave their bindings in the shared game. The rows also count on Z
        // being shot (element 4) and X being bomb (element 5).
        for (int k = 0; k < 9; ++k) ::game::SetGlobalAt(kGlobal_control, k, defaults[k]);
        CInstance* popup = OpenCapture(c.control);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Number(popup, kSelf_input), c.control);
        CInstance* keys = Only(*game, kObject_obj_menu_keyConfig);
        ASSERT_NE(keys, nullptr);
        // The menu is switched off while the popup is open, so that it does not act on the same
        // keys.
        EXPECT_TRUE(keys->deactivated);
        bool first = true;
        for (int key : c.keys) {
            Release({key});
            // Just the first key is compared with `shown`, since later ones may be answers to the
            // question. An empty `shown` stands for a refused key and expects the error flag.
            if (first) {
                const RValue& shown = GameHarness::Variable(popup, kSelf_key);
                EXPECT_EQ(std::string(is_string(shown) ? RValue_GetText(shown) : "?"), c.shown);
                EXPECT_EQ(Number(popup, kSelf_errorFlag), std::string(c.shown).empty() ? 1 : 0);
            }
            first = false;
        }
        EXPECT_EQ(game->GlobalElement(kGlobal_control, c.control), c.stored);
        EXPECT_EQ(Number(popup, kSelf_closeFlag), c.closed ? 1 : 0);
        // The menu is active again as soon as the popup starts to close, before the popup is gone.
        EXPECT_EQ(keys->deactivated, !c.closed);
        if (c.closed) {
            ::game::SetGlobal(kGlobal_mode, "read");
            // The popup is gone after nine more steps. The mode was set to "read" beforehand, so
            // finding "write" shows that closing sets it.
            game->Run(9);
            EXPECT_FALSE(Alive(*game, popup));
            EXPECT_EQ(game->GlobalText(kGlobal_mode), "write");
            EXPECT_EQ(Number(keys, kSelf_menuPos), c.control) << "the menu kept its entry";
        } else {
            // A popup that stays open has not reactivated its menu, so the test does that itself.
            Command_InstanceDestroy(popup);
            keys->SetDeactivated(false);
        }
        Command_InstanceDestroy(keys);
        game->Create(kObject_obj_menu_options, 240, 288);
        game->Run(1);
    }
}

TEST_F(OptionsMenu, CaptureIgnoresKeysWhileGrowingAndDrawsItsQuestion) {
    CInstance* keys = OpenEntry(6, kObject_obj_menu_keyConfig);
    ASSERT_NE(keys, nullptr);
    // The popup is opened without OpenCapture, which would wait until it is fully grown.
    Release({kZ});
    CInstance* popup = Only(*game, kObject_obj_popup_keyConfig);
    ASSERT_NE(popup, nullptr);
    Release({kJ});
    // The timer confirms that J was released during the growth; past that, the check on
    // confirmFlag would mean something else.
    EXPECT_LT(Number(popup, kSelf_timer), 10);
    ASSERT_TRUE(RunUntilOpen(*game, popup));
    EXPECT_EQ(Number(popup, kSelf_confirmFlag), 0) << "the J released while growing was not captured";
    Harness_CallLog().clear();
    game->Run(1);
    // The whole list is compared, so an error line or a leftover from another state would fail the
    // test.
    EXPECT_EQ(CallsStartingWith("draw_text("),
              (std::vector<std::string>{"draw_text(200, 120, \"Key Config Entry\")",
                                        "draw_text(200, 140, \"Please enter the key that#you would like to use#for "
                                        "the button selected.\")"}));
    Release({kA});
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(CountCalls("draw_text(200, 280, \"Error: Invalid key\")"), 1);
    // An accepted key after a refused one replaces both the prompt and the error with the key's
    // name and the yes or no question.
    Release({kJ});
    Harness_CallLog().clear();
    game->Run(1);
    EXPECT_EQ(CallsStartingWith("draw_text("),
              (std::vector<std::string>{"draw_text(200, 120, \"Key Config Entry\")", "draw_text(320, 140, \"J\")",
                                        "draw_text(200, 160, \"Is this OK?##Press SHOT for Yes#Press BOMB for No\")"}));
    // The question is left unanswered, so the popup is removed and the menu reactivated by hand.
    Command_InstanceDestroy(popup);
    keys->SetDeactivated(false);
}

TEST_F(OptionsMenu, ListsAreDrawnTwentyPixelsApart) {
    struct Case {
        int entry; // of the options menu; -1: the options menu itself
        int32_t object;
        double y;
        std::vector<std::string> texts;
    };
    // The -1 row uses the options menu that SetUp has already created.
    const Case cases[] = {
        {-1,
         kObject_obj_menu_options,
         288,
         {"Resolution", "Fullscreen", "Volume", "Language", "Hitbox Visible", "Vsync", "Key Config", "Replay Name",
          "Exit"}},
        {6,
         kObject_obj_menu_keyConfig,
         268,
         {"Left", "Right", "Up", "Down", "Shot", "Bomb", "Focus", "Skip Dialogue", "Pause", "Exit"}},
        {3, kObject_obj_menu_lang, 288, {"English", "\u65e5\u672c\u8a9e", "Portugu\u00eas Brasileiro"}},
        {0, kObject_obj_menu_resol, 288, {"640x480", "800x600", "960x720", "1280x960"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        if (c.entry >= 0) {
            ASSERT_NE(OpenEntry(c.entry, c.object), nullptr);
        }
        Harness_CallLog().clear();
        game->Run(1);
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // Texts start 8 pixels right of the menu's x of 240. Rows add 20 each: Exit, the tenth
            // row of the key configuration at 268, is expected at 268 + 180 = 448.
            expected.push_back("draw_text(248, " + std::to_string(static_cast<int>(c.y) + 20 * static_cast<int>(i)) +
                               ", \"" + c.texts[i] + "\")");
        }
        EXPECT_EQ(CallsStartingWith("draw_text("), expected);
        if (c.entry >= 0) {
            CInstance* menu = Only(*game, c.object);
            ASSERT_NE(menu, nullptr);
            Command_InstanceDestroy(menu);
            game->Create(kObject_obj_menu_options, 240, 288);
            game->Run(1);
        }
    }
}

TEST_F(OptionsMenu, AReboundKeyMovesThePlayer) {
    CInstance* popup = OpenCapture(0);
    ASSERT_NE(popup, nullptr);
    Release({kJ});
    Release({kZ});
    // Checked before leaving the room, so that a failed capture is not mistaken for a fault in the
    // player's movement.
    ASSERT_EQ(game->GlobalElement(kGlobal_control, 0), kJ);
    game->RequestRoom(kRoom_rm_game);
    game->Run(151);
    ASSERT_EQ(game->Room(), kRoom_rm_game);
    std::vector<CInstance*> players = game->Instances(kObject_player_parent);
    ASSERT_EQ(players.size(), 1u);
    // The position is kept for both checks: the arrow key must leave it exactly as it was, and J
    // must then make it smaller.
    const float x = players[0]->x;
    game->Press(kLeft, game->StepCount(), game->StepCount() + 10);
    game->Run(10);
    EXPECT_EQ(players[0]->x, x) << "the old key no longer moves";
    game->Press(kJ, game->StepCount(), game->StepCount() + 10);
    game->Run(10);
    EXPECT_LT(players[0]->x, x);
}

} // namespace
