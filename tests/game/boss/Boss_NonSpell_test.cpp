// The four non-spells: their volley schedules, the rings and fans they fire, the links between
// each familiar and its bullets, and the stop at the firing position.
#include "game/boss/Boss_World.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Sets up a boss with a chosen timer, so that a test can reach a late volley in one step.
class BossNonSpell : public BossSuite {
protected:
    // The boss as `attack` at (300, 90), away from the firing position.
    static CInstance* Ready(int32_t attack, double timer) { return StartAttackAt(attack, timer, 300, 90); }
    // Sorted, so that the comparison does not depend on the order in which the bullets were made.
    static std::vector<double> Directions(int32_t object) {
        std::vector<double> directions;
        for (CInstance* bullet : Exactly(object)) directions.push_back(bullet->direction);
        std::sort(directions.begin(), directions.end());
        return directions;
    }
};

TEST_F(BossNonSpell, FirstNonSpellFiresItsVolleysOnItsScheduleInAlternatingColours) {
    struct Case {
        double timer;  // the step's timer
        double colour; // -1: no volley
    };
    // Volleys come every 60 steps up to 540 and every 30 from 600, so 615 is silent and 630 fires.
    // Colours alternate from 7: 540 is the ninth volley and has 7, 600 is the tenth and has 8.
    const Case cases[] = {{1, -1}, {59, -1}, {60, 7}, {120, 8}, {540, 7}, {599, -1}, {600, 8}, {615, -1}, {630, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        ClearField();
        // The step raises the timer before it looks at the schedule, so the boss starts one below
        // the value under test.
        CInstance* boss = Ready(kObject_obj_test_sorro, c.timer - 1);
        Game().Run(1);
        const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_non);
        if (c.colour < 0) {
            EXPECT_TRUE(familiars.empty());
            EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty());
            EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 0u);
            continue;
        }
        EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 1u);
        ASSERT_EQ(familiars.size(), 30u);
        const InstanceSlot rings[] = {kSelf_angle, kSelf_angle2, kSelf_angle3};
        const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
        for (int ring = 0; ring < 3; ++ring) {
            // The ring's offset is drawn at random, so it is read back from the boss and only its
            // range is fixed.
            const double a = Var(boss, rings[ring]);
            EXPECT_GE(a, -32);
            EXPECT_LE(a, 32);
            const std::vector<CInstance*> bullets = Exactly(objects[ring]);
            ASSERT_EQ(bullets.size(), 30u);
            for (size_t k = 0; k < bullets.size(); ++k) {
                // Thirty bullets 12 degrees apart close the circle. The same offset moves the
                // spawn point: with a = 10 the ring starts at (310, 100) and its third bullet
                // flies at 34 degrees.
                EXPECT_NEAR(bullets[k]->direction, Wrapped(a + 12.0 * static_cast<double>(k)), 1e-3);
                EXPECT_NEAR(bullets[k]->x, 300 + a, 1e-3) << "spawned on the diagonal";
                EXPECT_NEAR(bullets[k]->y, 90 + a, 1e-3);
                EXPECT_EQ(bullets[k]->image_index, c.colour);
                EXPECT_EQ(bullets[k]->sprite_index, kSprite_spr_bullet_ball);
                // Alarm 0 holds the partner's instance id here, not a countdown.
                const CInstance* familiar = CInstance::Find(bullets[k]->GetAlarm(0));
                ASSERT_NE(familiar, nullptr);
                EXPECT_EQ(familiar->object_index, kObject_obj_fam_sorro_non);
                if (ring == 0) {
                    EXPECT_EQ(familiar->GetAlarm(0), bullets[k]->id) << "the familiar rides ring 1";
                }
            }
        }
        EXPECT_EQ(Var(boss, kSelf_i), 30);
    }
}

// The first step draws the starting angle, and later steps only turn it, so the test follows the
// sum alongside the boss and checks each step's three bullets against it.
TEST_F(BossNonSpell, SecondNonSpellStreamsThreeBulletsAHundredAndTwentyDegreesApartFromTheMovingBoss) {
    CInstance* boss = Ready(kObject_obj_test_sorro3, 0);
    boss->SetSpeed(2);
    boss->SetDirection(0);
    Game().Run(1);
    const double first = Var(boss, kSelf_angle);
    double angle = first;
    for (int step = 2; step <= 4; ++step) {
        SCOPED_TRACE(step);
        // Removing the last step's shots leaves only the new ones for the exact counts below.
        ClearFieldOf({kObject_bullet_parent, kObject_familiar_parent});
        Harness_CallLog().clear();
        // Taken before the frame, because the boss fires first and moves afterwards.
        const float x = boss->x;
        Game().Run(1);
        // The turn is 6 times the sine of half the timer in degrees: at step 2 that is 6 x
        // sin(1°), about 0.105 degrees.
        angle += 6 * std::sin(step / 2.0 * M_PI / 180);
        EXPECT_NEAR(Var(boss, kSelf_angle), angle, 1e-6) << "drawn once, then only turned";
        const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_non);
        ASSERT_EQ(familiars.size(), 1u);
        const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
        for (int k = 0; k < 3; ++k) {
            const std::vector<CInstance*> bullets = Exactly(objects[k]);
            ASSERT_EQ(bullets.size(), 1u);
            EXPECT_NEAR(bullets[0]->direction, Wrapped(angle + 120 * k), 1e-3);
            EXPECT_FLOAT_EQ(bullets[0]->x, x) << "from where the boss stands this step";
            EXPECT_EQ(bullets[0]->GetAlarm(0), familiars[0]->id);
            EXPECT_EQ(bullets[0]->image_index, 8);
        }
        EXPECT_EQ(familiars[0]->GetAlarm(0), Exactly(kObject_obj_bullet_sorro_1)[0]->id);
        EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 1u);
    }
    SetGlobalNumber(kGlobal_pause, 1);
    ClearFieldOf({kObject_bullet_parent, kObject_familiar_parent});
    Game().Run(1);
    EXPECT_NEAR(Var(boss, kSelf_angle), angle, 1e-6) << "a paused step leaves the angle";
    EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty());
}

TEST_F(BossNonSpell, ThirdNonSpellPlacesTwoLaserFamiliarsThenFiresItsFixedFansEveryFiveSteps) {
    CInstance* boss = Ready(kObject_obj_test_sorro7, 0);
    Game().Run(4);
    const std::vector<CInstance*> lasers = Exactly(kObject_obj_fam_sorro_n3);
    ASSERT_EQ(lasers.size(), 2u);
    // The laser familiars stand 96 to each side of the boss at x 300, and 32 below its y of 90.
    EXPECT_FLOAT_EQ(lasers[0]->x, 204);
    EXPECT_FLOAT_EQ(lasers[1]->x, 396);
    EXPECT_FLOAT_EQ(lasers[0]->y, 122);
    EXPECT_FLOAT_EQ(lasers[1]->y, 122);
    EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty()) << "no volley before timer 5";
    for (int volley = 0; volley < 2; ++volley) {
        SCOPED_TRACE(volley);
        // The laser familiars are spared, so that the count at the end can show that they were
        // placed only once.
        ClearFieldOf({kObject_bullet_parent, kObject_obj_fam_sorro_non});
        Game().Run(volley == 0 ? 1 : 5);
        std::vector<double> directions;
        for (int32_t object : {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3}) {
            for (double d : Directions(object)) directions.push_back(d);
        }
        std::sort(directions.begin(), directions.end());
        // Three fans centred on 90, 210 and 330 degrees, each with bullets 2 degrees to either
        // side.
        const std::vector<double> expected = {88, 90, 92, 208, 210, 212, 328, 330, 332};
        ASSERT_EQ(directions.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(directions[k], expected[k], 1e-3);
        // The familiars ride bullet 1 of the first fan, bullet 2 of the second, bullet 3 of the third.
        const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_non);
        ASSERT_EQ(familiars.size(), 3u);
        const double ridden[] = {90, 208, 332};
        const int32_t riddenObject[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2,
                                        kObject_obj_bullet_sorro_3};
        for (int i = 0; i < 3; ++i) {
            const CInstance* partner = CInstance::Find(familiars[i]->GetAlarm(0));
            ASSERT_NE(partner, nullptr);
            EXPECT_EQ(partner->object_index, riddenObject[i]);
            EXPECT_NEAR(partner->direction, ridden[i], 1e-3);
            EXPECT_EQ(partner->GetAlarm(0), familiars[i]->id);
        }
    }
    EXPECT_EQ(Exactly(kObject_obj_fam_sorro_n3).size(), 2u) << "placed once";
    // 450 is 90 plus a full turn, the same direction as the first fan's centre.
    EXPECT_EQ(Var(boss, kSelf_angle), 450);
}

TEST_F(BossNonSpell, FourthNonSpellQuickensWithTheBossHealthAndAddsACirclingFamiliarEveryThreeHundredSteps) {
    struct Case {
        double health, timer;
        bool volley, circling;
    };
    // The cases fit an interval of 10 steps plus one for each full 10 of health: 100 gives 20, 95
    // gives 19, 10 gives 11 and 9.99 gives 10. At timer 300 an interval of 20 divides evenly but
    // 19 does not, so with 95 health only the circling familiar comes.
    const Case cases[] = {
        {100, 19, false, false}, {100, 20, true, false}, {95, 19, true, false},  {9.99, 10, true, false},
        {10, 10, false, false},  {10, 11, true, false},  {95, 300, false, true}, {100, 300, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.health) + " at " + std::to_string(c.timer));
        ClearField();
        CInstance* boss = Ready(kObject_obj_test_sorro9, c.timer - 1);
        SetGlobalNumber(kGlobal_bossHealth, c.health);
        Game().Run(1);
        EXPECT_EQ(Exactly(kObject_obj_fam_sorro_n4_2).size(), c.circling ? 1u : 0u);
        const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_n4);
        if (!c.volley) {
            EXPECT_TRUE(familiars.empty());
            EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty());
            continue;
        }
        ASSERT_EQ(familiars.size(), 10u);
        const double a = Var(boss, kSelf_angle);
        const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
        for (int k = 0; k < 3; ++k) {
            const std::vector<CInstance*> bullets = Exactly(objects[k]);
            ASSERT_EQ(bullets.size(), 10u);
            for (int i = 0; i < 10; ++i) {
                // The three objects take turns round one ring of thirty: group 1's third bullet is
                // number 5, at a + 60 degrees.
                EXPECT_NEAR(bullets[i]->direction, Wrapped(a + 12 * (3 * i + k)), 1e-3);
                // All three bullets of a group point to one familiar, which itself points back
                // only to the first.
                EXPECT_EQ(bullets[i]->GetAlarm(0), familiars[i]->id);
                EXPECT_EQ(bullets[i]->image_index, 0);
            }
        }
        for (int i = 0; i < 10; ++i) EXPECT_EQ(familiars[i]->GetAlarm(0), Exactly(objects[0])[i]->id);
    }
}

TEST_F(BossNonSpell, AtTheBulletCapTheFamiliarsComeWithoutBulletsAndHoldNoLink) {
    CInstance* boss = Ready(kObject_obj_test_sorro9, 19);
    SetGlobalNumber(kGlobal_bossHealth, 100);
    SetGlobalNumber(kGlobal_instcount, 3000);
    // Called directly, so no frame runs between setting the instance count and the step.
    vtl_Object_obj_test_sorro9_Step_0(boss, boss);
    const std::vector<CInstance*> familiars = Exactly(kObject_obj_fam_sorro_n4);
    ASSERT_EQ(familiars.size(), 10u);
    // With no bullet made, the link must hold the no-instance value -4, not an id left from
    // elsewhere.
    for (CInstance* familiar : familiars) EXPECT_EQ(familiar->GetAlarm(0), -4);
    EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty());
    EXPECT_EQ(Var(boss, kSelf_bul1), -4);
}

TEST_F(BossNonSpell, EveryNonSpellStopsAtTheFiringPositionWithinFourPixels) {
    struct Case {
        float x, y;
        bool stops;
    };
    // The firing position is (320, 96), and the limit of 4 is exclusive and taken on each axis:
    // 323.9 stops but 324 does not. (316.1, 92.1) stops although it is about 5.5 pixels away in a
    // straight line.
    const Case cases[] = {{323.9f, 96, true}, {324, 96, false}, {316.1f, 92.1f, true}, {320, 100, false}};
    for (int32_t attack :
         {kObject_obj_test_sorro, kObject_obj_test_sorro3, kObject_obj_test_sorro7, kObject_obj_test_sorro9}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(attack) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
            ClearField();
            CInstance* boss = StartAttack(attack, c.x, c.y);
            boss->SetSpeed(0.5f);
            boss->SetDirection(180);
            Game().Run(1);
            EXPECT_FLOAT_EQ(boss->speed, c.stops ? 0 : 0.5f);
            // The distance is checked before the move: from 324 the boss goes on to 323.5, inside
            // the limit, and keeps its speed for this step.
            EXPECT_FLOAT_EQ(boss->x, c.stops ? 320 : c.x - 0.5f);
            EXPECT_FLOAT_EQ(boss->y, c.stops ? 96 : c.y);
        }
    }
}

} // namespace
