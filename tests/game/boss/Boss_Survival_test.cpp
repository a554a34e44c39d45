// The survival card's three phases, its knife bursts, its familiar streams and its drawing, and
// the last spell's two familiars and drawing.
#include "game/boss/Boss_World.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Steps the survival boss through its phases and the last spell's boss through its opening,
// checking where bullets and familiars appear, how they are aimed and what is drawn. Ready puts a
// boss in a given phase at a given timer, so a test can reach a late step without playing the ones
// before. A step raises the timer before acting on it, so tests pass one less than the step they
// want. Drawing tests call the draw handler directly, which leaves the timer as set. The player
// stays at (320, 400), below the boss.
class BossSurvival : public BossSuite {
protected:
    void SetUp() override {
        BossSuite::SetUp();
        PlacePlayer(320, 400);
    }
    // The phase is written after the attack has been started and before a step is run, so the
    // first step already acts in the requested phase.
    static CInstance* Ready(double phase, double timer, float x = 320, float y = 96) {
        CInstance* boss = StartAttackAt(kObject_obj_test_sorro_survival, timer, x, y);
        SetVar(boss, kSelf_phase, phase);
        return boss;
    }
};

double LengthX(double length, double direction) {
    return length * std::cos(direction * M_PI / 180);
}
// Screen y grows downward while angles turn counterclockwise, hence the minus: length 80 at
// direction 90 gives -80, a point above the start.
double LengthY(double length, double direction) {
    return -length * std::sin(direction * M_PI / 180);
}

TEST_F(BossSurvival, PhaseZeroFiresOneButterflyRingAtEachOfItsFirstFiveSteps) {
    struct Case {
        double timer;
        double colour; // -1: none
    };
    // Rings fall on steps 5 to 25, five apart, with colours 1 and 8 taking turns. Step 30 shows
    // that there is no sixth ring, and step 7 that nothing fires between two of them.
    const Case cases[] = {{5, 1}, {10, 8}, {15, 1}, {20, 8}, {25, 1}, {30, -1}, {7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        ClearFieldOf({kObject_bullet_parent, kObject_enemy_parent});
        CInstance* boss = Ready(0, c.timer - 1);
        // A starting angle other than 0 shows that the ring is laid out from the boss's angle; 36
        // bullets 10 degrees apart then close the circle.
        SetVar(boss, kSelf_angle, 30);
        Game().Run(1);
        const std::vector<CInstance*> bullets = Basic();
        if (c.colour < 0) {
            EXPECT_TRUE(bullets.empty());
            continue;
        }
        ASSERT_EQ(bullets.size(), 36u);
        for (int i = 0; i < 36; ++i) {
            EXPECT_NEAR(bullets[i]->direction, Wrapped(30 + 10 * i), 1e-3);
            EXPECT_EQ(bullets[i]->image_index, c.colour);
            EXPECT_EQ(bullets[i]->sprite_index, kSprite_spr_bullet_bfly);
        }
    }
}

TEST_F(BossSurvival, PhaseZeroVolleysComeFromOneRandomPointAndArrowheadsTurnBothWays) {
    CInstance* boss = Ready(0, 89);
    Game().Run(1);
    // Step 90 draws one random start angle of up to 24 degrees, the gap between two arrowheads,
    // and gives it to both ring angles.
    const double start = Var(boss, kSelf_angle);
    EXPECT_GE(start, 0);
    EXPECT_LE(start, 24);
    EXPECT_EQ(Var(boss, kSelf_angle2), start);
    EXPECT_TRUE(Basic().empty()) << "90 itself fires no volley";
    SetVar(boss, kSelf_timer, 92);
    Game().Run(1);
    const std::vector<CInstance*> volley = Basic();
    ASSERT_EQ(volley.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(volley[i]->x, volley[0]->x);
        EXPECT_FLOAT_EQ(volley[i]->y, volley[0]->y);
        // The five bullets share a point but not a speed: 4.3, 4.0, 3.7, 3.4 and 3.1, so the
        // volley stretches into a line as it flies.
        EXPECT_NEAR(Var(volley[i], kSelf_Speed), 4.3 - 0.3 * i, 1e-9);
        EXPECT_EQ(volley[i]->depth, -61);
    }
    EXPECT_GE(volley[0]->x, 96);
    EXPECT_LE(volley[0]->x, 592);
    EXPECT_GE(volley[0]->y, 32);
    EXPECT_LE(volley[0]->y, 96);
    ClearFieldOf({kObject_bullet_parent});
    // The colour is read before step 156 runs, because the arrowheads are compared with the value
    // the boss held when that step began.
    const double colour = Var(boss, kSelf_color);
    SetVar(boss, kSelf_timer, 155); // 156: a volley and the arrowheads
    Game().Run(1);
    std::vector<CInstance*> arrowheads;
    for (CInstance* bullet : Basic()) {
        if (bullet->sprite_index == kSprite_spr_bullet_arrowhead) arrowheads.push_back(bullet);
    }
    ASSERT_EQ(arrowheads.size(), 30u);
    for (int i = 0; i < 15; ++i) {
        // Both rings of fifteen leave in the same directions the first time. Only afterwards does
        // one angle gain 10 and the other lose 10, so they part from the next pair on.
        EXPECT_NEAR(arrowheads[i]->direction, Wrapped(start + 24 * i), 1e-3);
        EXPECT_NEAR(arrowheads[15 + i]->direction, Wrapped(start + 24 * i), 1e-3);
        EXPECT_EQ(arrowheads[i]->image_index, colour);
    }
    EXPECT_NEAR(Var(boss, kSelf_angle), start + 10, 1e-9);
    EXPECT_NEAR(Var(boss, kSelf_angle2), start - 10, 1e-9);
}

TEST_F(BossSurvival, PhasesAdvanceAtFourHundredTwentyTwiceThenNineHundredSixty) {
    // Phase 0 and its second pass last 420 steps each: the first burst falls on step 841 of the
    // attack, and phase 2 aims at step 841 + 960 = 1801.
    CInstance* boss = Ready(0, 419);
    Game().Run(1);
    // The half value marks the second pass of the opening phase; it takes another 420 steps to
    // reach phase 1.
    EXPECT_EQ(Var(boss, kSelf_phase), 0.5);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
    SetVar(boss, kSelf_timer, 419);
    ClearFieldOf({kObject_bullet_parent});
    Game().Run(1);
    EXPECT_EQ(Var(boss, kSelf_phase), 1);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
    EXPECT_TRUE(Basic().empty()) << "phase 1 runs at once with timer 0 and fires nothing";
    // This bullet stands in for one left over from phase 0. Step 1 must turn it into a cancel item
    // before the burst, or the field would hold 181 bullets, or the new knives would be cancelled
    // as well.
    Game().Create(kObject_obj_bullet_basic, 100, 300);
    Harness_CallLog().clear();
    Game().Run(1);
    EXPECT_EQ(Exactly(kObject_obj_item_cancel).size(), 1u) << "phase 0's bullets are cancelled first";
    EXPECT_EQ(Basic().size(), 180u) << "the first burst";
    EXPECT_EQ(SoundsPlayed(kSound_sfx_tovel), 1u);
    // Step 960 is a multiple of 60 and so a burst step too, but the change to phase 2 clears the
    // field afterwards. The empty list below depends on that order.
    SetVar(boss, kSelf_timer, 959);
    Game().Run(1);
    EXPECT_EQ(Var(boss, kSelf_phase), 2);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
    EXPECT_TRUE(Basic().empty()) << "the last burst is cancelled in its own step";
    EXPECT_FLOAT_EQ(boss->speed, 4);
    EXPECT_NEAR(boss->direction, 270, 1e-3) << "toward (320, 240)";
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_sorro_move);
}

TEST_F(BossSurvival, ABurstLaysOneHundredAndEightyKnivesAlongTwoTrianglesTurningBySeven) {
    CInstance* boss = Ready(1, 0, 320, 200);
    Game().Run(1);
    const std::vector<CInstance*> knives = Basic();
    ASSERT_EQ(knives.size(), 180u);
    const double first = knives[0]->direction;
    struct Line {
        double distance, heading, along;
        int count;
    };
    // The first burst's direction is 90; the inner triangle uses 270.
    const Line lines[] = {{80, 90, 240, 40}, {80, 90, 300, 40},  {80, 210, 0, 40},
                          {40, 270, 60, 20}, {40, 270, 120, 20}, {40, 30, 180, 20}};
    size_t k = 0;
    for (const Line& line : lines) {
        const double ax = 320 + LengthX(line.distance, line.heading);
        const double ay = 200 + LengthY(line.distance, line.heading);
        // The index k runs on across the lines, because the 7 degree turn does not restart at a
        // new one. The inner triangle begins at knife 120, and knife 179 has turned 1253 degrees,
        // which is 173 on the circle.
        for (int i = 0; i < line.count; ++i, ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(knives[k]->x, ax + LengthX(4 * i, line.along), 1e-3);
            EXPECT_NEAR(knives[k]->y, ay + LengthY(4 * i, line.along), 1e-3);
            EXPECT_NEAR(knives[k]->direction, Wrapped(first + 7.0 * static_cast<double>(k)), 1e-2);
            EXPECT_EQ(knives[k]->sprite_index, kSprite_spr_bullet_knife);
            EXPECT_EQ(knives[k]->image_index, 3);
        }
    }
    EXPECT_NEAR(boss->direction, 270, 1e-3);
    // Later bursts: every 60 steps from 180, in a random direction with another sound.
    struct Case {
        double timer;
        bool burst;
    };
    // Steps 180 and 240 burst; 179 and 210 check the step just before and the middle of the gap.
    for (const Case& c : {Case{179, false}, Case{180, true}, Case{210, false}, Case{240, true}}) {
        SCOPED_TRACE(c.timer);
        ClearFieldOf({kObject_bullet_parent});
        SetVar(boss, kSelf_timer, c.timer - 1);
        Harness_CallLog().clear();
        Game().Run(1);
        EXPECT_EQ(Basic().size(), c.burst ? 180u : 0u);
        EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_special), c.burst ? 1u : 0u);
    }
}

TEST_F(BossSurvival, PhaseTwoAimsThenStreamsFiveFamiliarsAStepInAFanThatTurns) {
    // The boss starts one pixel off on both axes. Aiming from (321, 241) would give about 269.6,
    // so the 270 below proves it was moved onto the point before the aim was taken.
    CInstance* boss = Ready(2, 0, 321, 241);
    Game().Run(1);
    EXPECT_FLOAT_EQ(boss->x, 320) << "stopped on the point";
    EXPECT_FLOAT_EQ(boss->y, 240);
    EXPECT_NEAR(Var(boss, kSelf_angle), 270, 1e-3) << "aimed from the point it stopped on";
    EXPECT_EQ(SoundsPlayed(kSound_sfx_charge), 1u);
    struct Case {
        double timer;
        size_t familiars;
    };
    for (const Case& c : {Case{180, 0}, Case{181, 5}, Case{399, 5}, Case{400, 0}}) {
        SCOPED_TRACE(c.timer);
        ClearFieldOf({kObject_familiar_parent});
        SetVar(boss, kSelf_timer, c.timer - 1);
        // The aim is read before the step because a streaming step turns it by 1 once the fan is
        // out; the familiars are measured against the old value.
        const double aim = Var(boss, kSelf_angle);
        Game().Run(1);
        const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_survival);
        ASSERT_EQ(familiars.size(), c.familiars);
        for (CInstance* familiar : familiars) {
            EXPECT_FLOAT_EQ(familiar->speed, 4);
            double off = Wrapped(familiar->direction - aim);
            // A familiar just clockwise of the aim gives a difference such as 350, which is folded
            // to -10 so that the 15 degree limit works on both sides.
            if (off > 180) off -= 360;
            EXPECT_LE(std::fabs(off), 15 + 1e-3);
        }
        EXPECT_NEAR(Var(boss, kSelf_angle), aim + (c.familiars > 0 ? 1 : 0), 1e-9);
    }
    // Step 520 closes the familiar cycle and the timer starts again from 0.
    SetVar(boss, kSelf_timer, 519);
    Game().Run(1);
    EXPECT_EQ(Var(boss, kSelf_timer), 0);
}

TEST_F(BossSurvival, DrawsHalfTransparentWithTheAimLineOnlyEarlyInAFamiliarCycle) {
    // Recording has to be switched on before the handler runs, or the log would hold no draw_line
    // call to compare.
    WorldDoubles_Record({"draw_line"});
    CInstance* boss = Ready(2, 0);
    SetVar(boss, kSelf_angle, 0);
    struct Case {
        double phase, timer;
        bool line;
    };
    for (const Case& c : {Case{2, 0, true}, Case{2, 119, true}, Case{2, 120, false}, Case{1, 10, false}}) {
        SCOPED_TRACE(std::to_string(c.phase) + " at " + std::to_string(c.timer));
        SetVar(boss, kSelf_phase, c.phase);
        SetVar(boss, kSelf_timer, c.timer);
        // The alpha is put back to 1 for each case; otherwise the 0.5 left by the case before
        // would satisfy the check by itself.
        boss->image_alpha = 1;
        Harness_CallLog().clear();
        vtl_Object_obj_test_sorro_survival_Draw_0(boss, boss);
        EXPECT_FLOAT_EQ(boss->image_alpha, 0.5f);
        const std::vector<std::string> lines = CallsStarting("draw_line(");
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        // The line runs 1000 pixels from the boss along its angle. At angle 0 that goes from (320,
        // 96) to (1320, 96).
        EXPECT_EQ(lines[0], "draw_line(320, 96, 1320, 96)");
    }
}

TEST_F(BossSurvival, TheLastSpellPlacesItsTwoFamiliarsOnceAndDrawsHalfTransparent) {
    CInstance* boss = StartAttack(kObject_obj_test_sorro_last, 300, 120);
    Game().Run(1);
    std::vector<int32_t> order;
    for (CInstance* familiar : Game().Instances(kObject_familiar_parent)) {
        order.push_back(familiar->object_index);
        EXPECT_FLOAT_EQ(familiar->x, 300);
        EXPECT_FLOAT_EQ(familiar->y, 120);
    }
    // The order matters as well as the pair: the first familiar must be listed before the second.
    EXPECT_EQ(order, (std::vector<int32_t>{kObject_obj_fam_sorro_last1, kObject_obj_fam_sorro_last2}));
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_pello);
    // With a speed set, the sprite must change from standing to moving. The same five steps also
    // show that no further familiars are placed after the first step.
    boss->SetSpeed(1);
    Game().Run(5);
    EXPECT_EQ(Game().Instances(kObject_familiar_parent).size(), 2u);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_sorro_move);
    boss->image_alpha = 1;
    vtl_Object_obj_test_sorro_last_Draw_0(boss, boss);
    EXPECT_FLOAT_EQ(boss->image_alpha, 0.5f);
}

} // namespace
