// The game's helper scripts called directly inside a running game: number formatting, outlined
// text (its draw calls), bullet colours, extends, the small helpers, boss movement and the
// one-off particle effects.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Compiled_Code.h"
#include "core/Function_Table.h"
#include "core/Support_Random.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// draw_get_colour answers red; audio_is_playing "playing"; audio_play_sound voice 7.
BUILTIN_ROUTINE(Red) {
    // Logged like the other calls, so that a test can see the colour being read before it is
    // changed. 255 is then the colour a script has to set back.
    Harness_CallLog().push_back("draw_get_colour()");
    result = make_real(255);
}
BUILTIN_ROUTINE(Playing) {
    // Logs the first argument, or undefined when there is none, so a call without arguments does
    // not read past the list.
    Harness_CallLog().push_back("audio_is_playing(" + Harness_ValueText(argc > 0 ? args[0] : make_undefined()) + ")");
    result = make_real(1);
}
BUILTIN_ROUTINE(Voice) {
    // The recording is handed the result as well, so the voice number is set after it and is what
    // the script gets.
    Harness_RecordCall(result, self, other, argc, args);
    result = make_real(7);
}

// One game serves the whole suite. What a test changes in it, such as variables and the position
// of self_ or the generator's seed, is still there for the next one, so tests destroy the
// instances they create and set up the values they depend on.
class GameScripts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        HarnessOptions options;
        options.builtins = Harness_InstanceDoubles();
        options.builtins.push_back({"draw_get_colour", Red});
        options.builtins.push_back({"draw_set_colour", Harness_RecordCall});
        options.builtins.push_back({"audio_is_playing", Playing});
        options.builtins.push_back({"audio_play_sound", Voice});
        options.builtins.push_back({"audio_stop_sound", Harness_RecordCall});
        options.builtins.push_back({"audio_sound_gain", Harness_RecordCall});
        game_ = new GameHarness(options);
        // The outcome is kept so that SetUp can stop each test with the game's log when the start
        // failed, before it reaches for an instance.
        started_ = game_->Start();
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started_) << game_->Log();
        Harness_CallLog().clear();
        self_ = game_->AllInstances().front();
    }
    void TearDown() override { EXPECT_TRUE(game_->Errors().empty()) << game_->Log(); }

    // Calls a script with self the start-up controller.
    template <typename... Args>
    Local Run(CompiledScript script, const Args&... args) {
        // Owns the arguments for the length of the call; the pointers below lead into this vector,
        // so it must not grow once they are taken. A plain 0 passed to Run arrives here as an int
        // variable, not a literal, and so picks the number overload of Value, not the text one.
        std::vector<Local> values{Value(args)...};
        std::vector<RValue*> pointers;
        for (Local& value : values) pointers.push_back(&value.rv());
        Local result(0.0);
        script(self_, self_, result.rv(), static_cast<int>(pointers.size()), pointers.data());
        return result;
    }
    static Local Value(double number) { return Local(number); }
    static Local Value(const char* text) { return Local(text); }
    static Local Value(const Local& value) { return value; }

    static GameHarness* game_;
    static bool started_;
    CInstance* self_ = nullptr;
};
GameHarness* GameScripts::game_ = nullptr;
bool GameScripts::started_ = false;

// A result that is no text gives a marker, since a std::string must not be built from a null
// pointer; the comparison then fails and shows the marker.
std::string Text(const Local& value) {
    return value.text() != nullptr ? value.text() : "(not a text)";
}

TEST_F(GameScripts, StringThousandsPutsACommaBeforeEveryThirdDigit) {
    const struct {
        double n;
        const char* text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {100000, "100,000"}, {1234567, "1,234,567"}, {10000000, "10,000,000"}};
    for (const auto& c : cases) EXPECT_EQ(Text(Run(vtl_Script_string_thousands, c.n)), c.text) << c.n;
    // Its walk runs over the caller's `i`: 7 digits start at 5 and stop at -1.
    Run(vtl_Script_string_thousands, 1234567);
    // The commas of 1,234,567 go in before digits 5 and 2, counted from 1, and the next stop is
    // -1. The counter is a variable of the calling instance, so a caller that uses `i` itself
    // finds it changed.
    EXPECT_EQ(as_real(GameHarness::Variable(self_, kSelf_i)), -1);
}

TEST_F(GameScripts, OutlinedTextDrawsEightNeighboursThenTheTextInTheSavedColour) {
    Run(vtl_Script_draw_text_outline, 100, 50, "Hi");
    // The copies go row by row from the top left and leave out the middle. The colour is read
    // before black is set and put back before the text, so the text lies on top in the caller's
    // colour. Comparing the whole log also rules out extra calls.
    const std::vector<std::string> black = {
        "draw_get_colour()",          "draw_set_colour(0)",         "draw_text(99, 49, \"Hi\")",
        "draw_text(100, 49, \"Hi\")", "draw_text(101, 49, \"Hi\")", "draw_text(99, 50, \"Hi\")",
        "draw_text(101, 50, \"Hi\")", "draw_text(99, 51, \"Hi\")",  "draw_text(100, 51, \"Hi\")",
        "draw_text(101, 51, \"Hi\")", "draw_set_colour(255)",       "draw_text(100, 50, \"Hi\")",
    };
    EXPECT_EQ(Harness_CallLog(), black);
    // Without a fourth argument the outline is black, and the script leaves its colour in the
    // caller's `c1`.
    EXPECT_EQ(as_real(GameHarness::Variable(self_, kSelf_c1)), 0);

    Harness_CallLog().clear();
    Run(vtl_Script_draw_text_outline, 10, 20, 5, 65280.7);
    // Twelve calls: the colour read, the outline colour set, eight copies, the colour set back and
    // the text.
    ASSERT_EQ(Harness_CallLog().size(), 12u);
    EXPECT_EQ(Harness_CallLog()[1], "draw_set_colour(65280)") << "the colour truncated";
    EXPECT_EQ(Harness_CallLog()[2], "draw_text(9, 19, 5)") << "a number stays a number";
    EXPECT_EQ(as_real(GameHarness::Variable(self_, kSelf_c1)), 65280.7) << "c1 keeps the outline colour";
}

TEST_F(GameScripts, OutlinedColourTextUsesTheOutlineColourForTheCopiesAndTheCornersLast) {
    // After the text come the outline colour, the four corner colours and the alpha. The outline
    // colour fills all four corners of a copy, and the alpha holds for copies and text alike.
    Run(vtl_Script_draw_text_outline_color, 0, 0, "Go", 16776960, 1, 2, 3, 4, 0.5);
    const std::vector<std::string>& log = Harness_CallLog();
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[1], "draw_set_colour(16776960)");
    EXPECT_EQ(log[2], "draw_text_colour(-1, -1, \"Go\", 16776960, 16776960, 16776960, 16776960, 0.5)");
    EXPECT_EQ(log[9], "draw_text_colour(1, 1, \"Go\", 16776960, 16776960, 16776960, 16776960, 0.5)");
    EXPECT_EQ(log[10], "draw_set_colour(255)");
    EXPECT_EQ(log[11], "draw_text_colour(0, 0, \"Go\", 1, 2, 3, 4, 0.5)");
}

TEST_F(GameScripts, BulletColoursByIndexWithinTheEpsilon) {
    const struct {
        double index;
        double colour;
    } cases[] = {{0, 16777215}, {1, 255},       {1.00000000001, 255}, {2, 1602815},   {3, 65535},
                 {4, 1965853},  {5, 32768},     {6, 16776960},        {7, 16711680},  {8, 8388736},
                 {9, 0},        {10, 16777215}, {-1, 16777215},       {2.5, 16777215}};
    for (const auto& c : cases) EXPECT_EQ(Run(vtl_Script_bc_transform, c.index).real(), c.colour) << c.index;
    EXPECT_EQ(Run(vtl_Script_bc_transform, "1").real(), 16777215) << "a text is no index";
}

TEST_F(GameScripts, CheckExtendsFindsTheFirstExtendNotGranted) {
    const struct {
        double flags[6];
        double next;
    } cases[] = {{{1, 1, 0, 0, 0, 0}, 2}, {{1, 1, 1, 1, 1, 1}, 6}, {{0, 0, 0, 0, 0, 0}, 0}, {{1, 1, 1, 1, 1, 0}, 5}};
    for (const auto& c : cases) {
        for (int32_t i = 0; i < 6; ++i) {
            RValue flag = make_real(c.flags[i]);
            // Written straight into the game's own global array, which keeps these flags after the
            // test.
            RValue_ArraySet(Variable_Global_Ref(kGlobal_extendFlag), flag, i);
        }
        EXPECT_EQ(Run(vtl_Script_checkExtends).real(), c.next);
    }
    // The last case left 1, 1, 1, 1, 1, 0, whose answer is 5. Turning the first flag into a text
    // moves the answer to 0, which shows that \"1\" is not read as the number.
    RValue text = make_string("1");
    RValue_ArraySet(Variable_Global_Ref(kGlobal_extendFlag), text, 0);
    RValue_Free(text);
    EXPECT_EQ(Run(vtl_Script_checkExtends).real(), 0) << "a value that is not a number is not 1";
}

TEST_F(GameScripts, StopAtNumberStepsWithoutPassingTheTarget) {
    const struct {
        double value, target, step, result;
    } cases[] = {{0, 10, 3, 3}, {9, 10, 3, 10}, {10, 10, 3, 10},        {10, 0, -3, 7},
                 {1, 0, -3, 0}, {10, 0, 3, 13}, {10 + 1e-11, 10, 3, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run(vtl_Script_stop_at_number, c.value, c.target, c.step).real(), c.result)
            << c.value << " to " << c.target << " by " << c.step;
    }
}

TEST_F(GameScripts, TurnSmoothAndHypotenuse) {
    const struct {
        double current, target, step, result;
    } turns[] = {{350, 10, 5, 355}, {10, 350, 5, 5}, {0, 90, 100, 90}, {0, 180, 200, -180}, {0, 90, -5, 5}};
    for (const auto& t : turns) EXPECT_EQ(Run(vtl_Script_turn_smooth, t.current, t.target, t.step).real(), t.result);
    EXPECT_EQ(Run(vtl_Script_hypotenuse, 3, 4).real(), 5);
    EXPECT_EQ(Run(vtl_Script_hypotenuse, -3, -4).real(), 5);
}

TEST_F(GameScripts, TheAngleToAMissingPlayerIsTheAngleToTheOrigin) {
    // With no player the script aims at (0, 0), up and to the left of (100, 100). This needs a
    // room without one, so it comes before the player is created.
    EXPECT_FLOAT_EQ(static_cast<float>(Run(vtl_Script_getAngleToPlayer, 100, 100).real()), 135);
    CInstance* player = game_->Create(kObject_obj_death_control, 200, 100);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Run(vtl_Script_getAngleToPlayer, 100, 100).real(), 0);
    // y grows downward while angles run counterclockwise, so a player at a smaller y is at 90 and
    // one at a larger y at 270.
    player->SetPosition(100, 50);
    EXPECT_EQ(Run(vtl_Script_getAngleToPlayer, 100, 100).real(), 90);
    player->SetPosition(100, 150);
    EXPECT_EQ(Run(vtl_Script_getAngleToPlayer, 100, 100).real(), 270);
    // Taken out again, with a step run after it, because later tests in this shared game begin
    // with no player.
    Command_InstanceDestroy(player);
    game_->Run(1);
}

// Each glide: friction 0.1, a speed from 3 to 4 drawn first, then a direction from its range.
TEST_F(GameScripts, BossGlidesDrawTwoNumbersAndKeepToTheirRange) {
    const struct {
        float x, y;
        double low, high;
    } cases[] = {{320, 110, 0, 360}, {100, 50, 270, 360}, {320, 130, 0, 180}, {400, 50, 180, 270},
                 {100, 150, 0, 90},  {400, 150, 90, 180}, {300, 99, 180, 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        for (uint32_t seed : {1u, 77u, 123456u}) {
            self_->SetPosition(c.x, c.y);
            // The script runs from a known seed, then the same seed is set again and the expected
            // numbers are drawn by hand. Equal generator states afterwards mean the script drew as
            // many numbers as the test did; one more or one fewer would put every later random
            // number of a replay out of step.
            Random_SetSeed(seed);
            Run(vtl_Script_boss_move_random);
            const RandomStateView after = Random_GetState();
            Random_SetSeed(seed);
            const double speed = 3 + Random_Real(1.0);
            // Must stay after the speed: the two draws come from one sequence, and swapping them
            // would give both values from the wrong number.
            const double direction = c.low + Random_Real(1.0) * (c.high - c.low);
            const RandomStateView expected = Random_GetState();
            EXPECT_EQ(std::memcmp(after.words, expected.words, sizeof after.words), 0) << "exactly two draws";
            EXPECT_EQ(after.index, expected.index);
            EXPECT_FLOAT_EQ(self_->speed, static_cast<float>(speed));
            EXPECT_FLOAT_EQ(self_->friction, 0.1f);
            EXPECT_NEAR(self_->direction, direction, 1e-3);
            EXPECT_GE(self_->direction, c.low);
            EXPECT_LE(self_->direction, c.high);
        }
    }
}

TEST_F(GameScripts, TheBossGlidesTowardThePlayersSide) {
    self_->SetPosition(200, 50);
    Run(vtl_Script_boss_move_player);
    EXPECT_GE(self_->direction, 0) << "no player: any direction";
    // Right of the boss at x 200, which is itself high up at y 50, so the two together leave the
    // quarter from 270 to 360.
    CInstance* player = game_->Create(kObject_obj_death_control, 300, 400);
    ASSERT_NE(player, nullptr);
    for (uint32_t seed : {3u, 4u, 5u}) {
        Random_SetSeed(seed);
        Run(vtl_Script_boss_move_player);
        EXPECT_GE(self_->direction, 270);
        EXPECT_LE(self_->direction, 360);
    }
    // The same x as the player, so neither side is preferred, and low enough at y 130 that the
    // glide must go up.
    self_->SetPosition(300, 130);
    Run(vtl_Script_boss_move_player);
    EXPECT_LE(self_->direction, 180) << "level with the player: up, either side";
    Command_InstanceDestroy(player);
    game_->Run(1);
}

TEST_F(GameScripts, SfxPlayCutsAPlayingCopyOutsideTransitionsAndPlaysAtTheEffectVolume) {
    // The script hands back the voice that audio_play_sound gave, not the sound.
    const Local voice = Run(vtl_Script_sfx_play, kSound_sfx_graze);
    EXPECT_EQ(voice.real(), 7);
    const std::string sound = std::to_string(kSound_sfx_graze);
    // The playing copy is stopped before the new one starts, as a stop by sound afterwards would
    // end the new one too. The gain is set on voice 7, so it touches this one playing and not the
    // sound in general.
    EXPECT_EQ(Harness_CallLog(),
              (std::vector<std::string>{"audio_is_playing(" + sound + ")", "audio_stop_sound(" + sound + ")",
                                        "audio_play_sound(" + sound + ", 10, 0)", "audio_sound_gain(7, 0.64, 0)"}));
    Harness_CallLog().clear();
    // The mere presence of this object is what the script goes by; the stop drops out and three of
    // the four calls remain.
    CInstance* fade = game_->Create(kObject_obj_transition_menu, 0, 0);
    ASSERT_NE(fade, nullptr);
    Run(vtl_Script_sfx_play, kSound_sfx_graze);
    EXPECT_EQ(Harness_CallLog().size(), 3u) << "during a transition the playing copy goes on";
    Command_InstanceDestroy(fade);
    game_->Run(1);
}

TEST_F(GameScripts, OneOffSparksShareATypePerScriptColourAndLife) {
    const int32_t bulletSystem = static_cast<int32_t>(game_->GlobalNumber(kGlobal_p_bullet));
    const int32_t mainSystem = static_cast<int32_t>(game_->GlobalNumber(kGlobal_p_system));
    // New types are added at the end of the table, so its length now is the index the next type
    // will get.
    const int32_t before = ParticleType_TableLength();
    const int32_t bulletsBefore = ParticleSystem_Count(bulletSystem);
    Run(vtl_Script_effect_delaycloud, 10, 10, 255, 3);
    // Another place but the same colour and life, so the type of the first call serves again. Each
    // call adds four particles, eight for the two; no game step runs in this test, so none of them
    // age or die between the counts.
    Run(vtl_Script_effect_delaycloud, 40, 10, 255, 3);
    ASSERT_EQ(ParticleType_TableLength(), before + 1) << "one type for both clouds";
    EXPECT_EQ(ParticleSystem_Count(bulletSystem), bulletsBefore + 8);
    const ParticleType* cloud = ParticleType_Get(before);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->shape, PT_SHAPE_SPARK);
    // A life of 3 shrinks by 1/6 a step, the same as a life of 6 below, and not by 1/3.
    EXPECT_FLOAT_EQ(cloud->sizeIncrease, -0.166666666666667f);
    EXPECT_EQ(cloud->lifeMin, 3);
    EXPECT_EQ(cloud->lifeMax, 3);
    EXPECT_FLOAT_EQ(cloud->alpha[0], 0.7f);
    EXPECT_EQ(cloud->colour[0], 255);
    EXPECT_TRUE(cloud->additive);
    EXPECT_EQ(cloud->orientationMax, 360);
    EXPECT_FLOAT_EQ(cloud->orientationWiggle, 0.5f);

    const struct {
        CompiledScript script;
        double life;
        float increase;
        int32_t system;
    } cases[] = {{vtl_Script_effect_delaycloud, 6, -1.0f / 6, bulletSystem},
                 {vtl_Script_effect_delaycloud, 12, -1.0f / 12, bulletSystem},
                 {vtl_Script_effect_delete, 6, -1.0f / 6, bulletSystem},
                 {vtl_Script_effect_laser, 4, -0.25f, bulletSystem},
                 {vtl_Script_effect_player, 12, -0.166666666666667f, mainSystem}};
    for (const auto& c : cases) {
        // Both counts are taken anew for each case, since the particles and types of the earlier
        // ones are still there.
        const int32_t count = ParticleSystem_Count(c.system);
        const int32_t type = ParticleType_TableLength();
        Run(c.script, 5, 5, 65535, c.life);
        ASSERT_EQ(ParticleType_TableLength(), type + 1);
        EXPECT_FLOAT_EQ(ParticleType_Get(type)->sizeIncrease, c.increase) << c.life;
        EXPECT_EQ(ParticleSystem_Count(c.system), count + 4);
    }
    // The laser is the last case but one and each case added one type, so it is found two from the
    // end; a case added after it would move it.
    const ParticleType* laser = ParticleType_Get(ParticleType_TableLength() - 2);
    EXPECT_EQ(laser->colourMode, PARTICLE_COLOUR_TWO);
    // The second colour is white whatever colour the call gave, here 65535.
    EXPECT_EQ(laser->colour[1], 16777215) << "the laser's sparks end white";
    EXPECT_EQ(laser->alpha[0], 1) << "and keep the alpha of a new type";
}

} // namespace
