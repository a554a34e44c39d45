// The familiars that move through the field: the invisible riders and their link with the turning
// bullets of the first attacks (each rides its leader, the trio keeps station around it), the
// rider of the ninth attack and its one bullet by the boss's bar, the survival sparks that fire
// once on touching the frame, and the moon that rains bullets when its flight strikes the frame.
#include "game/stage/Stage_World.h"

#include "core/Compiled_Code.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// In these tests alarm[0] carries the id of a linked instance instead of a countdown, and -4, the
// runner's value for no instance, stands for a missing leader.
class FamiliarRiders : public StageWorldSuite {
protected:
    // A bullet made by the creation script as an attack makes it (the caller stands for the attack).
    CInstance* Shot(CInstance* caller, float x, float y, double speed, double direction, int32_t object) {
        std::vector<Local> args = {
            Local(x),   Local(y),   Local(speed),         Local(direction), Local(double(kSprite_spr_bullet_dot)),
            Local(0.0), Local(0.0), Local(double(object))};
        // The argument list is complete before pointers to its elements are taken, since a vector
        // that grows may move them.
        std::vector<RValue*> pointers;
        for (Local& value : args) pointers.push_back(&value.rv());
        Local result(0.0);
        vtl_Script_CreateShotA1(caller, caller, result.rv(), static_cast<int>(pointers.size()), pointers.data());
        return CInstance::Find(RValue_TruncateInt32(result.real()));
    }

    // A rider with its trio, linked as the first attack links them: the rider's alarm[0] holds
    // the leader, each bullet's alarm[0] the rider.
    CInstance* RiderWithTrio(int32_t rider, std::vector<CInstance*>* trio) {
        CInstance* familiar = world_->Place(rider, 320, 120);
        const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
        for (int k = 0; k < 3; ++k) {
            // The three bullets leave at 250, 270 and 290 degrees, a fan centred straight down,
            // and the first of them becomes the leader.
            CInstance* bullet = Shot(familiar, 320, 120, 1.5, 250 + 20 * k, objects[k]);
            bullet->SetAlarm(0, familiar->id);
            trio->push_back(bullet);
        }
        familiar->SetAlarm(0, trio->front()->id);
        return familiar;
    }
};

TEST_F(FamiliarRiders, ARiderFollowsItsLeaderThenDriftsWithItsTrioKeepingStationAroundIt) {
    std::vector<CInstance*> trio;
    CInstance* rider = RiderWithTrio(kObject_obj_fam_sorro_non, &trio);
    CInstance* leader = trio.front();
    for (int step = 1; step < 120; ++step) {
        // The leader's place is read before the step because the rider takes that place while the
        // leader moves on, which leaves the rider one step behind. The loop covers steps 1 to 119,
        // in which the rider has no speed of its own.
        const float x = leader->x, y = leader->y;
        Game().Run(1);
        ASSERT_FLOAT_EQ(rider->x, x) << "step " << step;
        ASSERT_FLOAT_EQ(rider->y, y) << "step " << step;
        ASSERT_EQ(rider->speed, 0);
    }
    Game().Run(1);
    EXPECT_GE(rider->speed, 1);
    EXPECT_LE(rider->speed, 1.5);
    EXPECT_FLOAT_EQ(static_cast<float>(InstanceNumber(rider, kSelf_sp)), rider->speed);
    Game().Run(60);
    ASSERT_EQ(Game().Instances(kObject_obj_fam_sorro_non).size(), 1u);
    for (CInstance* bullet : trio) {
        // After 60 steps at 1 to 1.5 pixels the rider has gone 60 to 90 pixels, so a bullet that
        // stayed behind would be far outside the bound of 14.
        EXPECT_LT(std::hypot(bullet->x - rider->x, bullet->y - rider->y), 8 + 3 + 3)
            << "keeps station 8 px from its rider";
    }
}

TEST_F(FamiliarRiders, ARiderWhoseLeaderIsGoneSitsInTheCornerUntilStepOneTwenty) {
    CInstance* rider = world_->Place(kObject_obj_fam_sorro_non, 320, 120);
    rider->SetAlarm(0, -4);
    // With no leader to read, the place given to the rider is (0, 0), wherever it was created.
    Game().Run(119);
    EXPECT_FLOAT_EQ(rider->x, 0);
    EXPECT_FLOAT_EQ(rider->y, 0);
    const int32_t id = rider->id;
    Game().Run(1);
    // It drifts from the corner: inward it moves 1 to 1.5 pixels, outward it leaves the room.
    if (Alive(Game(), id)) {
        EXPECT_GE(std::hypot(rider->x, rider->y), 0.99);
        EXPECT_LE(std::hypot(rider->x, rider->y), 1.51);
    }
}

TEST_F(FamiliarRiders, APausedRiderStandsStillAndTakesBackItsSpeedAfterwards) {
    CInstance* rider = world_->Place(kObject_obj_fam_sorro_non, 320, 240);
    rider->SetAlarm(0, -4);
    // 125 is past step 120, so the rider is in its drift, and sp holds the speed it is to take
    // back after the pause.
    SetNumber(rider, kSelf_timer, 125);
    SetNumber(rider, kSelf_sp, 1.25);
    rider->SetSpeed(1.25);
    SetGlobalNumber(kGlobal_pause, 1);
    Game().Run(3);
    EXPECT_EQ(rider->speed, 0);
    EXPECT_EQ(InstanceNumber(rider, kSelf_timer), 125);
    SetGlobalNumber(kGlobal_pause, 0);
    Game().Run(1);
    EXPECT_FLOAT_EQ(rider->speed, 1.25);
    EXPECT_EQ(InstanceNumber(rider, kSelf_timer), 126);
}

TEST_F(FamiliarRiders, TheNinthAttacksRiderFiresOneBulletByTheBarAndGoes) {
    struct Case {
        double bar;
        int32_t colour;
        bool accelerates, turns;
    };
    // Each limit belongs to the lower band: 66.5 still gives colour 0 but 66 gives colour 1, and
    // 33.5 gives 1 but 33 gives 2. The middle band turns its bullet and the lowest accelerates it.
    const Case cases[] = {{100, 0, false, false}, {66.5, 0, false, false}, {66, 1, false, true},
                          {33.5, 1, false, true}, {33, 2, true, false},    {0, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        // Without this, bullets of the earlier cases could remain, and the first obj_bullet_basic
        // found below might be one of them.
        world_->Clear();
        SetGlobalNumber(kGlobal_bossHealth, c.bar);
        CInstance* rider = world_->Place(kObject_obj_fam_sorro_n4, 320, 240);
        rider->SetAlarm(0, -4);
        // One step short of 120, so a single traced step holds both the shot and the rider's end.
        SetNumber(rider, kSelf_timer, 119);
        const std::vector<TracedBullet> bullets = TraceBullets(Game(), 1);
        ASSERT_EQ(bullets.size(), 1u);
        EXPECT_EQ(bullets[0].sprite, kSprite_spr_bullet_fidget);
        EXPECT_EQ(bullets[0].colour, c.colour);
        CInstance* bullet = Game().Instances(kObject_obj_bullet_basic).front();
        EXPECT_EQ(InstanceNumber(bullet, kSelf_accel), c.accelerates ? 0.01 : 0);
        EXPECT_EQ(InstanceNumber(bullet, kSelf_accelAng) != 0, c.turns);
        EXPECT_TRUE(Game().Instances(kObject_obj_fam_sorro_n4).empty());
    }
}

TEST_F(FamiliarRiders, ASparkFiresOnceOnTouchingTheFrameKeepsFlyingThroughAPauseAndGoesOutside) {
    world_->Place(kObject_obj_hud, 0, 0);
    CInstance* spark = world_->Place(kObject_obj_fam_sorro_survival, 200, 240);
    EXPECT_FLOAT_EQ(spark->image_xscale, 4);
    spark->SetDirection(180);
    spark->SetSpeed(4);
    const int32_t id = spark->id;
    // 40 steps of 4 pixels take the spark from x 200 to 40. The shot has to come below x 123,
    // after some 20 of them, which leaves about 20 steps in which a second one would show.
    std::vector<TracedBullet> bullets = TraceBullets(Game(), 40);
    ASSERT_EQ(bullets.size(), 1u) << "one bullet however long the contact";
    EXPECT_EQ(bullets[0].sprite, kSprite_spr_bullet_sorro);
    EXPECT_LT(bullets[0].x, 95 + 24 + 4);
    EXPECT_EQ(InstanceNumber(spark, kSelf_spawn), 0);
    SetGlobalNumber(kGlobal_pause, 1);
    const float before = spark->x;
    Game().Run(1);
    EXPECT_FLOAT_EQ(spark->x, before - 4) << "sparks are not pausable";
    Game().Run(60);
    EXPECT_FALSE(Alive(Game(), id)) << "gone on leaving the room, paused or not";
}

TEST_F(FamiliarRiders, TheMoonGrowsWaitsFliesAndRainsThirtyBulletsOnItsFlightsFirstContact) {
    world_->PlacePlayer(320, 440);
    world_->Place(kObject_obj_hud, 0, 0);
    CInstance* moon = world_->Place(kObject_obj_fam_sorro_8, 320, 200);
    // The player is straight below the moon, and angles run counterclockwise on a screen whose y
    // points down, so the aim is 270.
    EXPECT_NEAR(moon->direction, 270, 1e-3) << "aimed at the player at creation";
    Game().Run(10);
    EXPECT_GT(moon->image_xscale, 1) << "the float scale ends just above 1";
    const float grown = moon->image_xscale;
    Game().Run(5);
    EXPECT_EQ(moon->image_xscale, grown);
    EXPECT_FLOAT_EQ(moon->image_angle, 15);
    // 10 + 5 + 104 steps make 119, so the moon is seen at rest right before its launch; the next
    // step is traced alone to show that the launch itself fires nothing.
    Game().Run(104);
    EXPECT_EQ(moon->speed, 0);
    std::vector<TracedBullet> bullets = TraceBullets(Game(), 1);
    EXPECT_TRUE(bullets.empty());
    EXPECT_EQ(moon->speed, 3) << "launched at its step 120";
    EXPECT_EQ(InstanceNumber(moon, kSelf_timer), 0);
    // At 3 pixels a step, 100 steps are up to 300 pixels, enough to reach the frame from y 200.
    // The bullets appear in a row along the top, at y 16, and not at the place of contact.
    bullets = TraceBullets(Game(), 100);
    ASSERT_EQ(bullets.size(), 30u);
    for (const TracedBullet& b : bullets) {
        EXPECT_EQ(b.sprite, kSprite_spr_bullet_bigpel);
        EXPECT_GE(b.x, 48);
        EXPECT_LE(b.x, 592);
        EXPECT_NEAR(b.y, 16, 1e-3);
    }
    EXPECT_EQ(TraceHash(bullets), 11512670270222243346ull) << "golden trace";
    EXPECT_EQ(moon->speed, 0);
    EXPECT_EQ(InstanceNumber(moon, kSelf_collide), 1);
    EXPECT_GT(InstanceNumber(moon, kSelf_timer), 0) << "waiting again";
}

TEST_F(FamiliarRiders, TheMoonTouchingTheFrameWhileWaitingFiresNothingButReaimsAndStepsBack) {
    world_->PlacePlayer(320, 440);
    world_->Place(kObject_obj_hud, 0, 0);
    CInstance* moon = world_->Place(kObject_obj_fam_sorro_8, 120, 240);
    const std::vector<TracedBullet> bullets = TraceBullets(Game(), 12);
    EXPECT_TRUE(bullets.empty());
    EXPECT_EQ(InstanceNumber(moon, kSelf_collide), 1);
    EXPECT_FLOAT_EQ(moon->x, 120);
    // The y difference is negated because y grows downwards: atan2(-200, 200) is -45 degrees, and
    // adding 360 gives 315.
    EXPECT_NEAR(moon->direction, std::atan2(-(440 - 240.0), 320 - 120.0) * 180 / M_PI + 360, 1e-3);
}

} // namespace
