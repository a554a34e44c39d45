// Spell cards 1 to 5: each card's schedule, the bullets it fires and its edge cases.
#include "game/boss/Boss_World.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs five spell card bosses one step at a time and compares the bullets, familiars, sounds and
// boss variables left behind with each card's schedule. A test starts an attack at a chosen timer,
// runs a step and then looks at the field. The step raises the timer before the schedule is read,
// so a test that wants step N sets N - 1. Bullets and the call log pile up across steps, so they
// are cleared just before a step whose output is to be counted alone. The player stands at (320,
// 400), which makes the expected aim angles fixed numbers.
class BossSpellCard : public BossSuite {
protected:
    void SetUp() override {
        BossSuite::SetUp();
        PlacePlayer(320, 400);
    }
    static size_t WithSprite(const std::vector<CInstance*>& bullets, int32_t sprite) {
        // The count from the algorithm is signed; the cast lets it be compared with unsigned
        // literals such as 10u.
        return static_cast<size_t>(
            std::count_if(bullets.begin(), bullets.end(), [&](CInstance* b) { return b->sprite_index == sprite; }));
    }
};

TEST_F(BossSpellCard, CardOneSpraysFiveRandomBulletsEveryStepFromItsFirst) {
    StartAttackAt(kObject_obj_test_sorro2, 0);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        // Without clearing both the field and the log, step 2 would find ten bullets and two
        // sounds instead of five and one.
        ClearFieldOf({kObject_bullet_parent});
        Harness_CallLog().clear();
        Game().Run(1);
        const std::vector<CInstance*> bullets = Basic();
        ASSERT_EQ(bullets.size(), 5u);
        for (CInstance* bullet : bullets) {
            EXPECT_EQ(bullet->sprite_index, kSprite_spr_bullet_sorro);
            EXPECT_EQ(bullet->depth, -6) << "layer 5";
            // The frame is random, so the test pins its range, 0 to 8, and that it is a whole
            // number.
            EXPECT_EQ(bullet->image_index, std::floor(bullet->image_index));
            EXPECT_GE(bullet->image_index, 0);
            EXPECT_LE(bullet->image_index, 8);
            EXPECT_GE(Var(bullet, kSelf_Speed), 2);
            EXPECT_LE(Var(bullet, kSelf_Speed), 4);
        }
        EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 1u);
    }
}

TEST_F(BossSpellCard, CardOneAtTheBulletCapStillSoundsAndDrawsItsNumbers) {
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro2, 0);
    // The counter is set by hand, so the cap is reached with an empty field, and a bullet found
    // afterwards could come only from the card.
    SetGlobalNumber(kGlobal_instcount, 3000);
    const uint64_t before = Game().WorldHash();
    // The step handler is called directly instead of through Run, so no other part of a game step
    // can change the hash or make a sound between the two readings.
    vtl_Object_obj_test_sorro2_Step_0(boss, boss);
    EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty());
    EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 1u);
    EXPECT_NE(Game().WorldHash(), before) << "the random generator moved on";
}

TEST_F(BossSpellCard, CardTwoCallsFamiliarsWhileAtMostFiveExist) {
    struct Case {
        int existing;
        double timer;
        size_t made;
    };
    // The limit is inclusive: with five familiars a sixth is made, with six none is. Timers 46, 47
    // and 94 show a call on 47 and on its double, but not one step early.
    const Case cases[] = {{0, 47, 1}, {5, 47, 1}, {6, 47, 0}, {0, 46, 0}, {0, 94, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.existing) + " at " + std::to_string(c.timer));
        // Familiars left from the case before would count toward the limit and spoil the expected
        // total, so the field is emptied before the next attack starts.
        ClearFieldOf({kObject_familiar_parent, kObject_enemy_parent});
        for (int i = 0; i < c.existing; ++i) Game().Create(kObject_obj_fam_sorro_sp2, 10, 10);
        StartAttackAt(kObject_obj_test_sorro_sp3, c.timer - 1);
        Game().Run(1);
        const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_sp2);
        ASSERT_EQ(familiars.size(), c.existing + c.made);
        if (c.made == 0) continue;
        // The list is read as oldest first, so the new familiar is at the back. The ones placed by
        // the loop began at (10, 10), outside the range checked below.
        const CInstance* made = familiars.back();
        EXPECT_GE(made->x, 96);
        EXPECT_LE(made->x, 544);
        EXPECT_GE(made->y, 96);
        EXPECT_LE(made->y, 150);
    }
}

TEST_F(BossSpellCard, CardTwoBelowSeventyFiveClearsTheFieldAndFiresAtOnceWithTimerZero) {
    // Timer 10 keeps both steps, 11 and 12, clear of the familiar call at 47, so the one familiar
    // on the field is the one placed here.
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro_sp3, 10);
    Game().Create(kObject_obj_bullet_basic, 100, 100);
    Game().Create(kObject_obj_fam_sorro_sp2, 200, 100);
    SetGlobalNumber(kGlobal_bossHealth, 75);
    Game().Run(1);
    EXPECT_EQ(Var(boss, kSelf_phase), 0) << "75 keeps the first phase";
    // The change needs health strictly below 75. In that same step the old bullet becomes a cancel
    // item, the familiar goes, the timer returns to 0 and the second phase fires, so the eleven
    // bullets below are all new.
    SetGlobalNumber(kGlobal_bossHealth, 74.9);
    Game().Run(1);
    EXPECT_EQ(Var(boss, kSelf_phase), 1);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
    EXPECT_TRUE(Exactly(kObject_obj_fam_sorro_sp2).empty());
    EXPECT_EQ(Exactly(kObject_obj_item_cancel).size(), 1u) << "the first phase's bullet";
    // The volley at timer 0, toward the angle left from Create (0).
    const std::vector<CInstance*> bullets = Basic();
    ASSERT_EQ(bullets.size(), 11u);
    EXPECT_EQ(bullets[0]->sprite_index, kSprite_spr_bullet_bubble);
    EXPECT_NEAR(bullets[0]->direction, 0, 1e-4);
    EXPECT_EQ(WithSprite(bullets, kSprite_spr_bullet_ringball), 10u);
    for (size_t k = 1; k < bullets.size(); ++k) {
        // Directions lie on a 0 to 360 circle, so a bullet slightly clockwise of 0 reads as, say,
        // 357. Folding it to -3 lets one distance check cover both sides of the aim.
        const double d = bullets[k]->direction > 180 ? bullets[k]->direction - 360 : bullets[k]->direction;
        EXPECT_LE(std::fabs(d), 5 + 1e-4);
        EXPECT_GE(Var(bullets[k], kSelf_Speed), 1.5);
        EXPECT_LE(Var(bullets[k], kSelf_Speed), 3);
    }
}

TEST_F(BossSpellCard, CardTwoSecondPhaseAimsTurnsFifteenDegreesAVolleyAfterEighteenMovesAndCycles) {
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro_sp3, 0, 200, 96);
    // Setting the phase by hand, with health already under 75, skips the change of phase and its
    // volley at timer 0, so the count of volleys starts at step 3.
    SetVar(boss, kSelf_phase, 1);
    SetGlobalNumber(kGlobal_bossHealth, 60);
    const double aim = Towards(200, 96, 320, 400);
    std::vector<double> bubbleDirections;
    for (int step = 1; step <= 27; ++step) {
        ClearFieldOf({kObject_bullet_parent});
        Game().Run(1);
        const std::vector<CInstance*> bullets = Basic();
        // Volleys fall on multiples of 3, which gives nine in 27 steps. Volley v belongs to step 3
        // * (v + 1), so index 6 is step 21 and index 7 is step 24.
        if (step % 3 != 0) {
            EXPECT_TRUE(bullets.empty()) << step;
            continue;
        }
        ASSERT_EQ(bullets.size(), 11u) << step;
        bubbleDirections.push_back(bullets[0]->direction);
    }
    // Volleys at 3 to 21 share the aim; 24 and 27 turn 15 degrees each.
    for (size_t v = 0; v < 7; ++v) EXPECT_NEAR(bubbleDirections[v], aim, 1e-3) << v;
    EXPECT_NEAR(bubbleDirections[7], Wrapped(aim + 15), 1e-3);
    EXPECT_NEAR(bubbleDirections[8], Wrapped(aim + 30), 1e-3);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_pello);
    // The timer is moved to just before step 90, where the boss starts to move at 3. Friction of
    // 0.1 may already have acted once by the time the speed is read, hence the lower bound of 2.9.
    SetVar(boss, kSelf_timer, 89);
    Game().Run(1);
    EXPECT_GE(boss->speed, 3 - 0.1 - 1e-4) << "moving, slowed by its friction";
    EXPECT_FLOAT_EQ(boss->friction, 0.1f);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_sorro_move);
    // Step 180 ends the cycle: the timer reads 0 after that step, not 180.
    SetVar(boss, kSelf_timer, 179);
    Game().Run(1);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
}

TEST_F(BossSpellCard, CardThreeFiresTwoLaserTriadsOnEitherSideOfThePlayer) {
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro_sp1, 0, 320, 96);
    Game().Run(1);
    const std::vector<CInstance*> first = Exactly(kObject_obj_bullet_sorro_sp3_laser);
    const std::vector<CInstance*> second = Exactly(kObject_obj_bullet_sorro_sp3_laser_p);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_laser), 1u);
    const double aim = 270; // the player is straight below
    // The offset is random between 5 and 30 degrees. With 20, the first triad points at 290, 50
    // and 170, and the mirrored one at 250, 10 and 130.
    const double offset = Wrapped(first[0]->direction - aim);
    EXPECT_GE(offset, 5 - 1e-3);
    EXPECT_LE(offset, 30 + 1e-3);
    EXPECT_NEAR(Wrapped(aim - second[0]->direction), offset, 1e-3) << "mirrored about the player";
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(first[i]->direction, Wrapped(first[0]->direction + 120 * i), 1e-3);
        EXPECT_NEAR(second[i]->direction, Wrapped(second[0]->direction + 120 * i), 1e-3);
        EXPECT_EQ(first[i]->image_index, 7);
        EXPECT_EQ(second[i]->image_index, 8);
        EXPECT_EQ(Var(first[i], kSelf_length), 1000);
        EXPECT_EQ(Var(first[i], kSelf_deleteTime), -480);
    }
    // The boss's angle ends on the second triad's first direction, not on the aim at the player.
    EXPECT_NEAR(Var(boss, kSelf_angle), second[0]->direction, 1e-3);
}

TEST_F(BossSpellCard, CardThreeStreamsBubblesChargesAtHalfSpeedAndBurstsEveryBubbleIntoSeventeen) {
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro_sp1, 14);
    Game().Run(1);
    const std::vector<CInstance*> stream = Exactly(kObject_obj_bullet_sorro_sp3);
    ASSERT_EQ(stream.size(), 2u);
    // At step 15 the stream has swung 90 * sin(18 degrees), about 27.8, away from straight down,
    // so the first bubble heads for about 297.8.
    EXPECT_NEAR(stream[0]->direction, 270 + 90 * std::sin(18 * M_PI / 180), 1e-3);
    EXPECT_EQ(Var(stream[0], kSelf_Speed), 1.4);
    EXPECT_EQ(Var(stream[1], kSelf_Speed), 1);
    EXPECT_FLOAT_EQ(stream[0]->x, 320);
    EXPECT_FLOAT_EQ(stream[0]->y, 16);
    // The charge: half speed from 201 to 259 with the sound every step, the standing sprite kept.
    SetVar(boss, kSelf_timer, 199);
    // Step 200 is the last one at normal speed. The log is cleared after it, so the two sounds
    // counted below belong to steps 201 and 202.
    Game().Run(1);
    EXPECT_EQ(RoomSpeed(), 60);
    Harness_CallLog().clear();
    Game().Run(2);
    EXPECT_EQ(RoomSpeed(), 30);
    EXPECT_EQ(SoundsPlayed(kSound_sfx_weird), 2u);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_pello);
    SetVar(boss, kSelf_timer, 258);
    Game().Run(1);
    EXPECT_EQ(RoomSpeed(), 30);
    // Moving the timer forward skips the stream's other steps, so only the two bubbles from step
    // 15 are left to burst.
    const size_t bubbles = Exactly(kObject_obj_bullet_sorro_sp3).size();
    ASSERT_EQ(bubbles, 2u);
    ClearFieldOf({kObject_obj_bullet_basic});
    Harness_CallLog().clear();
    // Step 260 ends the slow charge. Each bubble gives 5 dots, 5 balls and 7 big balls, so two
    // bubbles give 10, 10 and 14, which makes 34.
    Game().Run(1);
    EXPECT_EQ(RoomSpeed(), 60);
    EXPECT_EQ(SoundsPlayed(kSound_sfx_halvi_slash), 1u);
    EXPECT_TRUE(Exactly(kObject_obj_bullet_sorro_sp3).empty()) << "the bubbles are gone after the loop";
    const std::vector<CInstance*> burst = Basic();
    EXPECT_EQ(burst.size(), 17 * bubbles);
    EXPECT_EQ(WithSprite(burst, kSprite_spr_bullet_dot), 5 * bubbles);
    EXPECT_EQ(WithSprite(burst, kSprite_spr_bullet_ball), 5 * bubbles);
    EXPECT_EQ(WithSprite(burst, kSprite_spr_bullet_bigball), 7 * bubbles);
    for (CInstance* bullet : burst) EXPECT_EQ(bullet->depth, -31);
    EXPECT_GT(boss->speed, 2.8) << "the boss glides off";
    EXPECT_EQ(Var(boss, kSelf_i), -1);
    EXPECT_EQ(Var(boss, kSelf_j), 7);
    // The second burst with no bubble left: no bullets, the sound, normal speed, a move.
    SetVar(boss, kSelf_timer, 559);
    ClearFieldOf({kObject_bullet_parent});
    // The speed is zeroed and the room speed set to 30 by hand, so that the checks after step 560
    // prove this step starts a move and restores 60, instead of reading values left by the first
    // burst.
    boss->SetSpeed(0);
    SetBuiltinGlobal("room_speed", 30);
    Harness_CallLog().clear();
    Game().Run(1);
    EXPECT_TRUE(Basic().empty());
    EXPECT_EQ(SoundsPlayed(kSound_sfx_halvi_slash), 1u);
    EXPECT_EQ(RoomSpeed(), 60);
    EXPECT_GT(boss->speed, 2.8);
    // At 600 the stream fires, then the cycle starts again.
    SetVar(boss, kSelf_timer, 599);
    ClearFieldOf({kObject_bullet_parent});
    Game().Run(1);
    EXPECT_EQ(Exactly(kObject_obj_bullet_sorro_sp3).size(), 2u);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
}

TEST_F(BossSpellCard, CardFourFiresCounterTurningPelletRingsAndAmuletRings) {
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro_sp2, 0);
    // The first step only takes the aim: both ring angles start at 270, since the player is
    // straight below the boss.
    Game().Run(1);
    const double aim = Var(boss, kSelf_angle);
    EXPECT_NEAR(aim, 270, 1e-3);
    EXPECT_NEAR(Var(boss, kSelf_angle2), 270, 1e-3);
    SetVar(boss, kSelf_timer, 12);
    Game().Run(1);
    const std::vector<CInstance*> pellets = Basic();
    ASSERT_EQ(pellets.size(), 16u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(pellets[i]->direction, Wrapped(aim + 45 * i), 1e-3);
        EXPECT_EQ(Var(pellets[i], kSelf_accelAng), 0.5);
        // The turning limit is kept as a plain sum and can pass 360. For the last pellet it is 270
        // + 315 + 60 = 645, while its direction is wrapped to 225. A wrapped limit would fail
        // here.
        EXPECT_NEAR(Var(pellets[i], kSelf_maxAngle), aim + 45 * i + 60, 1e-9) << "unwrapped";
        EXPECT_EQ(pellets[i]->image_index, 7);
        EXPECT_EQ(Var(pellets[8 + i], kSelf_accelAng), -0.5);
        EXPECT_NEAR(Var(pellets[8 + i], kSelf_maxAngle), aim + 45 * i - 60, 1e-9);
        EXPECT_EQ(pellets[8 + i]->image_index, 1);
    }
    // Eight steps of 45 add a full 360 to each angle. The first then falls back 7 and the second
    // gains 7, so the next rings drift apart: 270 becomes 623 and 637, which are 263 and 277 on
    // the circle.
    EXPECT_NEAR(Var(boss, kSelf_angle), aim + 353, 1e-9);
    EXPECT_NEAR(Var(boss, kSelf_angle2), aim + 367, 1e-9);
    ClearFieldOf({kObject_bullet_parent});
    SetVar(boss, kSelf_timer, 26);
    Harness_CallLog().clear();
    Game().Run(1);
    const std::vector<CInstance*> amulets = Basic();
    ASSERT_EQ(amulets.size(), 36u);
    EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_big), 1u);
    const double start = amulets[0]->direction;
    EXPECT_GE(start, 0);
    EXPECT_LE(start, 10);
    // One random offset of at most 32 is added to both x and y, so the whole ring starts from a
    // single point on a diagonal through the boss at (320, 96).
    const double d = amulets[0]->x - 320;
    EXPECT_LE(std::fabs(d), 32);
    for (int i = 0; i < 36; ++i) {
        EXPECT_NEAR(amulets[i]->direction, Wrapped(start + 10 * i), 1e-3);
        EXPECT_NEAR(amulets[i]->y - 96, d, 1e-3) << "on the diagonal";
        EXPECT_EQ(Var(amulets[i], kSelf_accel), 0.1);
        EXPECT_EQ(Var(amulets[i], kSelf_maxSpeed), 4);
    }
    // The start angle has gone through 36 steps of 10 and is stored without wrapping, so it ends
    // 360 above the first amulet's direction.
    EXPECT_NEAR(Var(boss, kSelf_angle3), start + 360, 1e-3);
}

TEST_F(BossSpellCard, CardFiveCallsItsFamiliarOnceAndFiresOffsetAndSideRings) {
    CInstance* boss = StartAttackAt(kObject_obj_test_sorro_sp4, 0, 300, 100);
    Game().Run(1);
    const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_8);
    ASSERT_EQ(familiars.size(), 1u);
    EXPECT_FLOAT_EQ(familiars[0]->x, 300);
    EXPECT_EQ(SoundsPlayed(kSound_sfx_weird), 1u);
    struct Case {
        double timer;
        size_t twelve, eight, side;
    };
    // The ring of twelve falls on 20, 60 and 220 and the ring of eight on 11 and 220, so 220, a
    // multiple of both 20 and 11, shows the two together. At 60 the side rings join in, and at 2
    // nothing fires.
    const Case cases[] = {{11, 0, 8, 0}, {20, 12, 0, 0}, {60, 12, 0, 40}, {220, 12, 8, 0}, {2, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        ClearFieldOf({kObject_bullet_parent});
        SetVar(boss, kSelf_timer, c.timer - 1);
        Game().Run(1);
        const std::vector<CInstance*> bullets = Basic();
        ASSERT_EQ(bullets.size(), c.twelve + c.eight + c.side);
        size_t colour1 = 0, colour8 = 0, left = 0, right = 0;
        for (CInstance* bullet : bullets) {
            // The side bullets carry neither colour 1 nor colour 8, so at timer 60 the colour
            // counts still give just the rings of twelve and eight.
            colour1 += bullet->image_index == 1;
            colour8 += bullet->image_index == 8;
            left += bullet->x == 48;
            right += bullet->x == 592;
        }
        EXPECT_EQ(colour1, c.twelve);
        EXPECT_EQ(colour8, c.eight);
        EXPECT_EQ(left, c.side / 2);
        EXPECT_EQ(right, c.side / 2);
        if (c.side > 0) {
            // The side rings are made last, so they are the final 40 entries: 20 from x 48, then
            // 20 from x 592. Twenty bullets 18 degrees apart close a full circle, with the first
            // one on the player.
            const std::vector<CInstance*> sides(bullets.end() - 40, bullets.end());
            EXPECT_NEAR(sides[0]->direction, Towards(48, 100, 320, 400), 1e-3) << "aimed at the player";
            EXPECT_NEAR(sides[20]->direction, Towards(592, 100, 320, 400), 1e-3);
            EXPECT_NEAR(sides[1]->direction, Wrapped(sides[0]->direction + 18), 1e-3);
        }
    }
    // The loop clears bullets but not familiars, so the one called at step 1 is still there, and a
    // second call at a later timer would show as two.
    EXPECT_EQ(Exactly(kObject_obj_fam_sorro_8).size(), 1u) << "called only at timer 1";
}

} // namespace
