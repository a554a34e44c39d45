// The main player's drawing in a running game, read from its draw_sprite_ext calls: a golden
// frame per shot type at full power and focused, the death flash, the seven focus stages, the
// lean and the orb frames by power.
#include "game/player/Player_Fixture.h"

#include <string>

namespace {

// Kept as text because it is pasted into expected calls that are compared as strings.
const std::string kWhite = "16777215";

// Builds the log line expected for one sprite. Coordinates, angle and alpha are passed as text so
// that a test can spell them as the log does, such as 0.15; the one scale serves both axes.
std::string Sprite(int sprite, int frame, const std::string& x, const std::string& y, const std::string& scale,
                   const std::string& angle, const std::string& alpha) {
    return "draw_sprite_ext(" + std::to_string(sprite) + ", " + std::to_string(frame) + ", " + x + ", " + y + ", " +
           scale + ", " + scale + ", " + angle + ", " + kWhite + ", " + alpha + ")";
}

class PlayerDraw : public PlayerFixture {
protected:
    // The player's sprite draws of the next frame.
    static std::vector<std::string> Frame() {
        Harness_CallLog().clear();
        Steps(1);
        return Player_Calls({"draw_sprite_ext("});
    }
};

TEST_F(PlayerDraw, GoldenFramesAtFullPowerFocused) {
    // Ten focused steps from creation: nheld 10 (idle frame 2), focus stage 7, image_angle 30,
    // the orbs at rest in the focused four-orb formation.
    struct Golden {
        int32_t object;
        std::vector<std::string> frame;
    };
    // The order matters, as whole frames are compared: body, the two rings turned opposite ways,
    // then the hitbox mark.
    const std::vector<std::string> indicator = {
        Sprite(kSprite_spr_velka_idle, 2, "320", "416", "1", "0", "1"),
        Sprite(kSprite_spr_velka_graze, 0, "320", "416", "1", "30", "0.15"),
        Sprite(kSprite_spr_velka_graze, 0, "320", "416", "1", "-30", "0.15"),
        Sprite(kSprite_spr_velka_hitbox, 0, "320", "416", "1", "0", "1"),
    };
    auto orbs = [](int frame, std::vector<std::pair<const char*, const char*>> at) {
        std::vector<std::string> lines;
        for (const auto& [x, y] : at) lines.push_back(Sprite(kSprite_spr_velka_orb, frame, x, y, "1", "30", "1"));
        return lines;
    };
    std::vector<Golden> goldens = {
        {kObject_obj_player_velkaA, orbs(2, {{"296", "416"}, {"344", "416"}, {"304", "440"}, {"336", "440"}})},
        {kObject_obj_player_velkaB, orbs(3, {{"296", "416"}, {"344", "416"}, {"320", "440"}, {"320", "392"}})},
        {kObject_obj_player_velkaC, orbs(0, {{"304", "392"}, {"336", "392"}, {"328", "384"}, {"312", "384"}})},
    };
    for (Golden& golden : goldens) {
        // Puts the shared calls ahead of the orbs, which are drawn last.
        golden.frame.insert(golden.frame.begin(), indicator.begin(), indicator.end());
        Spawn(golden.object, 320, 416, false);
        Hold({kShift});
        // Nine steps here and the one inside Frame make the ten that the expected values stand
        // for.
        Steps(9);
        EXPECT_EQ(Frame(), golden.frame) << "object " << golden.object;
    }
}

TEST_F(PlayerDraw, TheDeathFlashFadesOverTheCountdownUnderTheBody) {
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    Player_SetGlobal(kGlobal_pwr, 0);
    Player_SetGlobal(kGlobal_playerDead, 1);
    EXPECT_EQ(Frame().size(), 1u) << "count 1: the body alone";
    // The alpha at a given count is (14 - count) / 26, written with ten significant digits: 12 /
    // 26 = 0.4615384615 at count 2, down to 1 / 26 = 0.03846153846 at count 13.
    const char* alphas[] = {"0.4615384615", "0.4230769231", "0.3846153846",  "0.3461538462",
                            "0.3076923077", "0.2692307692", "0.2307692308",  "0.1923076923",
                            "0.1538461538", "0.1153846154", "0.07692307692", "0.03846153846"};
    for (int count = 2; count <= 13; ++count) {
        const std::vector<std::string> frame = Frame();
        ASSERT_EQ(frame.size(), 2u) << count;
        // The flash is the first of the two calls, which places it beneath the body.
        EXPECT_EQ(frame[0], Sprite(kSprite_spr_red_box, 0, "24", "12", "1", "0", alphas[count - 2])) << count;
    }
    EXPECT_EQ(Player_Number(player, kSelf_deathTimer), 13);
}

TEST_F(PlayerDraw, TheFocusIndicatorRampsThroughSevenStagesBothWays) {
    struct Stage {
        const char *ring, *scale, *alpha;
    };
    // The rings fade in over the first three stages and then stay at 0.15, while the hitbox mark
    // grows past its size to 1.5 at stage 5 and settles back to 1.
    const Stage stages[7] = {{"0.035", "0.5", "0.25"}, {"0.075", "0.75", "0.25"}, {"0.15", "1", "0.5"},
                             {"0.15", "1.25", "0.75"}, {"0.15", "1.5", "0.75"},   {"0.15", "1.25", "1"},
                             {"0.15", "1", "1"}};
    CInstance* player = Spawn(kObject_obj_player_velkaA);
    Player_SetGlobal(kGlobal_pwr, 0);
    EXPECT_EQ(Frame().size(), 1u) << "focusTime 0: no indicator";
    // Uses up one step per call. A failed ASSERT leaves only this lambda, so the loops below carry
    // on with the next stage.
    auto check = [&](int stage) {
        const std::vector<std::string> frame = Frame();
        ASSERT_EQ(frame.size(), 4u) << "stage " << stage;
        // Read after Frame has run its step, so it is the angle that step drew with; cast to int
        // so that the text has no decimals.
        const std::string angle = std::to_string(static_cast<int>(player->image_angle));
        const Stage& s = stages[stage - 1];
        EXPECT_EQ(frame[1], Sprite(kSprite_spr_velka_graze, 0, "320", "416", "1", angle, s.ring)) << stage;
        EXPECT_EQ(frame[2], Sprite(kSprite_spr_velka_graze, 0, "320", "416", "1", "-" + angle, s.ring)) << stage;
        EXPECT_EQ(frame[3], Sprite(kSprite_spr_velka_hitbox, 0, "320", "416", s.scale, "0", s.alpha)) << stage;
    };
    Hold({kShift});
    for (int stage = 1; stage <= 7; ++stage) check(stage);
    // Two further held steps show that the ramp stops at the seventh stage.
    check(7);
    check(7);
    Hold({});
    // The first step after the release still draws stage 7. The indicator then goes down one stage
    // a step and is gone after stage 1.
    for (int stage = 7; stage >= 1; --stage) check(stage);
    EXPECT_EQ(Frame().size(), 1u);

    Player_SetGlobal(kGlobal_hitboxShow, 0);
    Hold({kShift});
    // Eight steps are enough to pass all seven stages, so a missing indicator cannot be due to a
    // ramp still under way.
    Steps(8);
    EXPECT_EQ(Frame().size(), 1u) << "the hitbox option off";
}

TEST_F(PlayerDraw, TheLeanShowsTheStartThenTheLoopAndPauseShowsIdle) {
    Spawn(kObject_obj_player_velkaA);
    Player_SetGlobal(kGlobal_pwr, 0);
    // The body of the next frame as "sprite, frame".
    auto body = [] {
        const std::string call = Frame().at(0);
        const size_t open = call.find('(') + 1;
        return call.substr(open, call.find(',', call.find(',', open) + 1) - open);
    };
    auto as = [](int sprite, int frame) { return std::to_string(sprite) + ", " + std::to_string(frame); };
    Hold({kLeft});
    for (int held = 0; held <= 17; ++held) {
        // Counts 0 to 5 show the start sprite, 6 to 11 loop frame 1 and 12 to 17 loop frame 0.
        // Count 18, checked after the pause, is back at loop frame 1.
        const std::string expected = held < 6    ? as(kSprite_spr_velka_lstart, 0)
                                     : held < 12 ? as(kSprite_spr_velka_lloop, 1)
                                                 : as(kSprite_spr_velka_lloop, 0);
        EXPECT_EQ(body(), expected) << "held count " << held;
    }
    Player_SetGlobal(kGlobal_pause, 1);
    // nheld stands at 1 (the settling step): idle frame 0, whatever is held.
    EXPECT_EQ(body(), as(kSprite_spr_velka_idle, 0)) << "paused";
    Player_SetGlobal(kGlobal_pause, 0);
    Hold({kLeft, kRight});
    EXPECT_EQ(body(), as(kSprite_spr_velka_lloop, 1)) << "left wins (held count 18)";
    Hold({kRight});
    EXPECT_EQ(body(), as(kSprite_spr_velka_rstart, 0)) << "right held on, count 1";
    Hold({});
    for (int nheld = 2; nheld <= 21; ++nheld) {
        // Each idle frame lasts four steps in a cycle of 20: nheld 19 gives frame 4, and 20 and 21
        // give frame 0 again.
        EXPECT_EQ(body(), as(kSprite_spr_velka_idle, (nheld % 20) / 4)) << "nheld " << nheld;
    }
}

TEST_F(PlayerDraw, OrbsDrawnByPowerWithTheFramesOfEachShotType) {
    struct Case {
        int32_t object;
        double pwr;
        size_t orbs;
        int frame;
    };
    // One orb per full 32 of power, tested on both sides of a limit: 31.9 gives 0 and 32 gives 1,
    // 127.9 gives 3 and 128 gives 4. For the first shot type the frame also changes from 1 to 2 at
    // 128.
    const Case cases[] = {
        {kObject_obj_player_velkaA, 31.9, 0, 0},  {kObject_obj_player_velkaA, 32, 1, 1},
        {kObject_obj_player_velkaA, 96, 3, 1},    {kObject_obj_player_velkaA, 128, 4, 2},
        {kObject_obj_player_velkaB, 127.9, 3, 3}, {kObject_obj_player_velkaB, 128, 4, 3},
        {kObject_obj_player_velkaC, 32, 1, 0},    {kObject_obj_player_velkaC, 128, 4, 0},
    };
    // Ends with the separator so that a sprite whose number merely begins with the same digits
    // does not match.
    const std::string orb = "draw_sprite_ext(" + std::to_string(kSprite_spr_velka_orb) + ", ";
    for (const Case& c : cases) {
        Spawn(c.object);
        Player_SetGlobal(kGlobal_pwr, c.pwr);
        const std::vector<std::string> frame = Frame();
        size_t drawn = 0;
        for (const std::string& call : frame) {
            if (call.rfind(orb, 0) != 0) continue;
            ++drawn;
            // Compares two characters, the frame digit and the comma after it, which works because
            // the expected frames have one digit.
            EXPECT_EQ(call.substr(orb.size(), 2), std::to_string(c.frame) + ",") << c.object << " at " << c.pwr;
        }
        // Needed beside the check in the loop, which would pass unnoticed if no orb were drawn.
        EXPECT_EQ(drawn, c.orbs) << c.object << " at " << c.pwr;
    }
}

} // namespace
