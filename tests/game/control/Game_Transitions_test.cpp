// The way through the game's rooms: the intro's fade to the title, the wipe into the game room,
// and the game room's loading screen with its step table; the stage-to-stage transition.
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the harnessed game one step at a time and checks what each step left in the live instances,
// the globals, the current room and the recorded call log. The stand-alone tests build the game,
// attach the world doubles, start it and only then record sounds. The loading-screen tests share
// one game: the suite's set-up plays the whole screen once and stores a snapshot per step, which
// the tests then read. Since the log keeps growing, it is cleared before a step whose own calls
// are to be checked.
TEST(GameTransitions, TheIntroFadesToTheTitleAndTheWipeLeadsIntoTheGameRoom) {
    GameHarness game(GameRoom_Options());
    WorldDoubles_Attach(&game);
    ASSERT_TRUE(game.Start()) << game.Log();
    WorldDoubles_RecordSounds();
    ASSERT_EQ(game.Room(), kRoom_rm_intro);

    // One intro clock joins every step; the oldest one starts the fade at its 90th step.
    int step = 0;
    // The limit of 200 steps ends the loop when no fade ever appears, so a broken intro cannot
    // hang the test.
    while (game.Instances(kObject_obj_transition_menu).empty() && step < 200) {
        game.Run(1);
        ++step;
    }
    const std::vector<CInstance*> clocks = game.Instances(kObject_obj_intro);
    ASSERT_FALSE(clocks.empty());
    // The list starts with the oldest clock. The second clock joined one step later, so its timer
    // reads 89 when the first reaches 90.
    EXPECT_EQ(InstanceNumber(clocks.front(), kSelf_timer), 90);
    EXPECT_EQ(InstanceNumber(clocks[1], kSelf_timer), 89) << "each clock counts for itself";
    CInstance* fade = game.Instances(kObject_obj_transition_menu).front();
    EXPECT_EQ(fade->image_alpha, 0);
    EXPECT_EQ(InstanceNumber(fade, kSelf_pausable), 0);
    // A fade of 15 steps, then the title room at the fade's 16th step.
    for (int n = 1; n <= 15; ++n) {
        // The front fade is looked up again after each step because further fades keep joining the
        // list; the front one stays the oldest. Its alpha grows by 1/15 a step, so it is 0.2 after
        // step 3 and 1 after step 15.
        game.Run(1);
        ASSERT_EQ(game.Room(), kRoom_rm_intro) << n;
        EXPECT_FLOAT_EQ(game.Instances(kObject_obj_transition_menu).front()->image_alpha, n / 15.0f) << n;
    }
    // The first fade plus one from each of the 15 steps just run makes 16.
    EXPECT_EQ(game.Instances(kObject_obj_transition_menu).size(), 16u) << "one more fade each step";
    game.Run(1);
    EXPECT_EQ(game.Room(), kRoom_rm_menu) << "the title room 90 + 16 steps after the first clock";

    // The menus' new game: the loading picture wipes in, 24 x 16 pixels more each step.
    CInstance* wipe = game.Create(kObject_obj_transition_next, 0, 0);
    // The surface number is read while the wipe is alive; the room change further down takes the
    // instance away, and its surface_free call has to be matched by this number.
    const std::string surface = std::to_string(static_cast<int>(InstanceNumber(wipe, kSelf_surf)));
    Harness_CallLog().clear();
    game.Run(1);
    EXPECT_TRUE(Logged("draw_sprite_part(132, 0, 0, 0, 24, 16, 0, 0)"));
    Harness_CallLog().clear();
    // With the one step before, this makes 30 steps: 30 x 24 = 720 and 30 x 16 = 480. The height
    // fits the 480-pixel screen exactly, while the width runs past it.
    game.Run(29);
    EXPECT_TRUE(Logged("draw_sprite_part(132, 0, 0, 0, 720, 480, 0, 0)")) << "the whole screen at step 30";
    EXPECT_EQ(game.Room(), kRoom_rm_menu);
    Harness_CallLog().clear();
    game.Run(1);
    EXPECT_EQ(game.Room(), kRoom_rm_game) << "the game room at the wipe's 31st step";
    EXPECT_TRUE(Logged("surface_free(" + surface + ")")) << "the wipe's surface goes with its room";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

// The switch needs all four keys in the same step. Presses are scheduled ahead by step number, so
// the run of 12 steps passes the partial chord and the staggered keys (steps 5 to 8), and the run
// of 3 reaches the full chord at step 14.
TEST(GameTransitions, HoldingTheFourMusicKeysTogetherSwitchesTheBossMusic) {
    GameHarness game(GameRoom_Options());
    WorldDoubles_Attach(&game);
    ASSERT_TRUE(game.Start()) << game.Log();
    WorldDoubles_RecordSounds();
    // Three of the four together, then all four one after another: no switch.
    for (int key : {'M', 'U', 'S'}) game.Press(key, 2, 4);
    int step = 5;
    for (int key : {'M', 'U', 'S', 'I'}) {
        game.Press(key, step, step + 1);
        ++step;
    }
    game.Run(12);
    EXPECT_EQ(game.GlobalNumber(kGlobal_musicFlag), 0);
    // All four in one step.
    for (int key : {'M', 'U', 'S', 'I'}) game.Press(key, 14, 15);
    game.Run(3);
    EXPECT_EQ(game.GlobalNumber(kGlobal_musicFlag), 1);
    // The keys are up again during these steps, so the flag has to hold without them.
    game.Run(10);
    EXPECT_EQ(game.GlobalNumber(kGlobal_musicFlag), 1) << "for the rest of the run";
}

// The game room's loading screen, step by step, for a new game of the third player.
class GameLoadingScreen : public ::testing::Test {
protected:
    // Plays the loading screen once for the whole suite. The player choice and the stage are set
    // before the room is requested, because entering the room already creates the player from
    // them: choice 2 gives obj_player_velkaC.
    static void SetUpTestSuite() {
        Harness_CallLog().clear();
        game_ = new GameHarness(GameRoom_Options());
        WorldDoubles_Attach(game_);
        ASSERT_TRUE(game_->Start()) << game_->Log();
        WorldDoubles_RecordSounds();
        Variable_Global_Set(kGlobal_playerChoice, make_real(2));
        Variable_Global_Set(kGlobal_stage, make_real(0));
        game_->RequestRoom(kRoom_rm_game);
        game_->Run(1);
        // The step that enters the room is kept apart from the numbered steps, as the loop below
        // clears the log. The audio_stop_all call is looked for here.
        createLog_ = Harness_CallLog();
        CInstance* loading = game_->Instances(kObject_obj_transition).front();
        // Steps counted by the loading screen's own timer: what each step and its frame did.
        while (!game_->Instances(kObject_obj_transition).empty() && steps_.size() < 200) {
            Harness_CallLog().clear();
            game_->Run(1);
            Step step;
            step.calls = Harness_CallLog();
            // Whether the screen is still alive is settled first, since the loading pointer may be
            // read only while its instance exists. In the step in which it vanishes, timer and
            // logoPos become -1 instead.
            step.alive = !game_->Instances(kObject_obj_transition).empty();
            step.timer = step.alive ? InstanceNumber(loading, kSelf_timer) : -1;
            step.logoPos = step.alive ? InstanceNumber(loading, kSelf_logoPos) : -1;
            step.background = game_->Instances(kObject_obj_stage0_background).size();
            step.control = game_->Instances(kObject_obj_stage0_control).size();
            steps_.push_back(step);
        }
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }

    // A snapshot taken after one step: the calls logged in it and how many stage objects existed
    // at its end. A logoPos of -1 means something only together with alive being false.
    struct Step {
        std::vector<std::string> calls;
        bool alive = false;
        double timer = 0;
        double logoPos = 0;
        size_t background = 0;
        size_t control = 0;
    };
    // The step whose Step event left the timer at n (1-based).
    static const Step& At(int n) { return steps_.at(n - 1); }
    // Compares the whole call text, arguments included, so a call with one different number does
    // not count.
    static bool Has(const Step& step, const std::string& call) {
        return std::find(step.calls.begin(), step.calls.end(), call) != step.calls.end();
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite. The tests see this game as it
    // stands after the loading screen has gone, so they must not run it further or change it.
    static GameHarness* game_;
    static std::vector<std::string> createLog_;
    static std::vector<Step> steps_;
};
GameHarness* GameLoadingScreen::game_ = nullptr;
std::vector<std::string> GameLoadingScreen::createLog_;
std::vector<GameLoadingScreen::Step> GameLoadingScreen::steps_;

TEST_F(GameLoadingScreen, ThePlayerComesWithTheRoomAndTheStageAtItsSteps) {
    const std::vector<CInstance*> players = game_->Instances(kObject_player_parent);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->object_index, kObject_obj_player_velkaC);
    EXPECT_EQ(players[0]->x, 320);
    EXPECT_EQ(players[0]->y, 416);
    EXPECT_NE(std::find(createLog_.begin(), createLog_.end(), "audio_stop_all()"), createLog_.end());
    ASSERT_EQ(steps_.size(), 150u) << "the loading screen lives 150 steps";
    EXPECT_EQ(At(93).background, 0u);
    EXPECT_EQ(At(94).background, 1u);
    EXPECT_EQ(At(149).control, 0u);
    EXPECT_EQ(At(150).control, 1u) << "in the step in which the loading screen vanishes";
    EXPECT_FALSE(At(150).alive);
    for (int n = 1; n <= 150; ++n) {
        for (const std::string& call : At(n).calls) {
            // Fails for a load of any audio group other than group 1, which is let through.
            EXPECT_EQ(call.rfind("audio_group_load(", 0) == 0 && call != "audio_group_load(1)", false)
                << "stage 0 loads no audio group: " << call;
        }
    }
    // Step 34 is also the second frame of the "Loading Textures..." text.
    EXPECT_TRUE(Has(At(34), "draw_texture_flush()"));
    EXPECT_FALSE(Has(At(33), "draw_texture_flush()"));
    EXPECT_TRUE(game_->Errors().empty()) << game_->Log();
}

TEST_F(GameLoadingScreen, TheLogoSlidesInHoldsAndSlidesOut) {
    struct Case {
        int step;
        double logoPos;
    };
    // The logo moves 25 pixels a step: from -155 at step 1, 19 steps bring it to 320 at step 20.
    // It rests until step 99, moves on to 345 at step 100 and reaches 820 at step 119, where it
    // stays.
    for (const Case& c :
         {Case{1, -155}, Case{20, 320}, Case{21, 320}, Case{99, 320}, Case{100, 345}, Case{119, 820}, Case{149, 820}}) {
        EXPECT_EQ(At(c.step).logoPos, c.logoPos) << "step " << c.step;
    }
    EXPECT_TRUE(Has(At(20), "draw_sprite(133, 0, 320, 240)"));
}

TEST_F(GameLoadingScreen, EachLoadIsAnnouncedOnTheFrameBeforeAndTheFrameOfItsStep) {
    struct Case {
        const char* text;
        int first;
    };
    for (const Case& c :
         {Case{"Loading Music...", 23}, Case{"Loading Textures...", 33}, Case{"Loading Backgrounds...", 93}}) {
        const std::string call = std::string("draw_text(320, 350, \"") + c.text + "\")";
        // Checks two steps before the first showing and one after the last, so a text that comes
        // early or lingers fails. For the music the text shows at steps 23 and 24, and the load
        // itself runs at step 24.
        for (int n = c.first - 2; n <= c.first + 2; ++n) {
            const bool shown = n == c.first || n == c.first + 1;
            EXPECT_EQ(Has(At(n), call), shown) << c.text << " at step " << n;
        }
    }
}

TEST_F(GameLoadingScreen, ThePictureIsErasedByARectangleGrowingFromTheCorner) {
    // Before step 120 the picture is drawn whole.
    EXPECT_TRUE(Has(At(119), "draw_sprite(132, 0, 0, 0)"));
    for (const std::string& call : At(119).calls) EXPECT_EQ(call.rfind("draw_rectangle(", 0), std::string::npos);
    struct Case {
        int step;
        const char* rectangle;
    };
    // The rectangle at step n measures (n - 120) x 24 by (n - 120) x 16. Step 120 therefore gives
    // an empty one, and step 149 gives 29 x 24 = 696 by 29 x 16 = 464.
    for (const Case& c :
         {Case{120, "draw_rectangle(0, 0, 0, 0, 0)"}, Case{121, "draw_rectangle(0, 0, 24, 16, 0)"},
          Case{149, "draw_rectangle(0, 0, 696, 464, 0)"}, Case{150, "draw_rectangle(0, 0, 720, 480, 0)"}}) {
        const std::vector<std::string>& calls = At(c.step).calls;
        auto erase = std::find(calls.begin(), calls.end(), std::string(c.rectangle));
        ASSERT_NE(erase, calls.end()) << c.step;
        // Into the surface: the picture, then white subtracted over the rectangle.
        const std::vector<std::string> expected = {"surface_set_target(1)",     "draw_set_blend_mode(0)",
                                                   "draw_sprite(132, 0, 0, 0)", "draw_set_blend_mode(3)",
                                                   "draw_set_colour(16777215)", c.rectangle,
                                                   "draw_set_blend_mode(0)",    "surface_reset_target()"};
        // Five calls must precede the rectangle, or the slice below would begin before the start
        // of the list. The slice covers those five, the rectangle and the two calls after it.
        ASSERT_GE(erase - calls.begin(), 5) << c.step;
        EXPECT_EQ(std::vector<std::string>(erase - 5, std::min(calls.end(), erase + 3)), expected) << c.step;
    }
    EXPECT_TRUE(Has(At(150), "surface_free(1)")) << "the surface goes with the loading screen";
    EXPECT_FALSE(Has(At(150), "draw_surface(1, 0, 0)")) << "nothing drawn in its last frame";
    EXPECT_TRUE(Has(At(149), "draw_surface(1, 0, 0)"));
}

TEST(GameTransitionsStages, TransitionsDrawOnlyInViewZero) {
    GameHarness game(GameRoom_Options());
    WorldDoubles_Attach(&game);
    ASSERT_TRUE(game.Start()) << game.Log();
    WorldDoubles_RecordSounds();
    game.RequestRoom(kRoom_rm_menu);
    game.Run(1);
    WorldDoubles_InstallViews();
    CInstance* wipe = game.Create(kObject_obj_transition_next, 0, 0);
    const std::string draw =
        "draw_surface(" + std::to_string(static_cast<int>(InstanceNumber(wipe, kSelf_surf))) + ", 0, 0)";
    // View 1 must draw nothing and view 0 must draw the surface. Two steps are far fewer than the
    // wipe's 31, so it is still alive for both.
    for (double view : {1.0, 0.0}) {
        WorldDoubles_View().current = view;
        Harness_CallLog().clear();
        game.Run(1);
        EXPECT_EQ(Logged(draw), view == 0) << "view " << view;
    }
    // Undoes WorldDoubles_InstallViews. The checks between the two are EXPECTs, which do not leave
    // the test early, so this line is reached even when one fails.
    WorldDoubles_UninstallViews();
}

TEST(GameTransitionsStages, LaterStagesLoadTheirAudioGroupAndCreateNoStageObjects) {
    GameHarness game(GameRoom_Options());
    WorldDoubles_Attach(&game);
    ASSERT_TRUE(game.Start()) << game.Log();
    WorldDoubles_RecordSounds();
    game.RequestRoom(kRoom_rm_game);
    // One step enters the room and 150 play its loading screen for stage 0, so none is left when
    // the cases below create their own.
    game.Run(151);
    ASSERT_TRUE(game.Instances(kObject_obj_transition).empty());
    // Stage 0 has already made its control object, so the later stages are checked against this
    // count and not against zero.
    const size_t controls = game.Instances(kObject_obj_stage0_control).size();
    struct Case {
        double stage;
        const char* load; // nullptr: none
    };
    for (const Case& c : {Case{1, "audio_group_load(2)"}, Case{2, "audio_group_load(3)"},
                          Case{3, "audio_group_load(4)"}, Case{7, nullptr}}) {
        Variable_Global_Set(kGlobal_stage, make_real(c.stage));
        game.Create(kObject_obj_transition, 5, 7);
        std::vector<std::string> loads;
        for (int n = 0; n < 150; ++n) {
            Harness_CallLog().clear();
            game.Run(1);
            for (const std::string& call : Harness_CallLog()) {
                if (call.rfind("audio_group_load(", 0) == 0 && call != "audio_group_load(1)") {
                    // The step number is stored with the call, so one comparison checks the group,
                    // the step and that there was a single load. Stage 1 gives
                    // "24:audio_group_load(2)", and stage 7 leaves the list empty.
                    loads.push_back(std::to_string(n + 1) + ":" + call);
                }
            }
        }
        EXPECT_EQ(loads, c.load != nullptr ? std::vector<std::string>{std::string("24:") + c.load}
                                           : std::vector<std::string>{})
            << "stage " << c.stage;
        EXPECT_TRUE(game.Instances(kObject_obj_transition).empty());
    }
    EXPECT_EQ(game.Instances(kObject_obj_stage0_control).size(), controls) << "only stage 0 has a control object";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

TEST(GameTransitionsStages, TheNextStageTransitionClearsTheStageAndStartsALoadingScreen) {
    GameHarness game(GameRoom_Options());
    WorldDoubles_Attach(&game);
    ASSERT_TRUE(game.Start()) << game.Log();
    WorldDoubles_RecordSounds();
    game.RequestRoom(kRoom_rm_game);
    game.Run(151);
    ASSERT_EQ(game.Instances(kObject_stage_parent).size(), 2u) << "background and control";
    game.Create(kObject_obj_transition_nextStage, 0, 0);
    // Nothing may happen for 30 steps; the 31st clears the stage objects and creates the loading
    // screen together.
    game.Run(30);
    EXPECT_EQ(game.Instances(kObject_stage_parent).size(), 2u);
    EXPECT_TRUE(game.Instances(kObject_obj_transition).empty());
    game.Run(1);
    EXPECT_TRUE(game.Instances(kObject_stage_parent).empty());
    ASSERT_EQ(game.Instances(kObject_obj_transition).size(), 1u);
    EXPECT_EQ(game.Instances(kObject_obj_transition_nextStage).size(), 1u) << "it stays";
    EXPECT_EQ(game.GlobalNumber(kGlobal_stage), 0) << "the stage is not changed";
    // The new loading screen takes its full 150 steps. The stage global is still 0, so it makes
    // the background and the control object again.
    game.Run(150);
    EXPECT_EQ(game.Instances(kObject_stage_parent).size(), 2u) << "the new loading screen made stage 0 again";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

} // namespace
