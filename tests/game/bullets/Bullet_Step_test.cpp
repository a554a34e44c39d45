// The enemy bullets in a running game: created by the game's creation scripts, stepped by the
// frame loop, against a player, graze box, shields and border strips placed by the test.
#include "game/bullets/Bullet_World.h"

#include "bullets/Bullet_Shapes.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class BulletStep : public BulletWorldSuite {
protected:
    static double Var(CInstance* instance, InstanceSlot slot) { return as_real(GameHarness::Variable(instance, slot)); }
    // Takes an id and not a pointer, because the instance may be gone after a step. One that is
    // marked for destruction but can still be found counts as dead.
    static bool Alive(int32_t id) {
        CInstance* instance = CInstance::Find(id);
        return instance != nullptr && !instance->marked;
    }
    // CreateShotA1 with the given motion at (x, y).
    static CInstance* ShotA1(double x, double y, double speed, double direction, int sprite, double layer,
                             int32_t object = kObject_obj_bullet_basic) {
        // The layer argument sets how long the bullet waits: with 0 it moves in its first step,
        // with 2 it stands still for two steps and moves in the third.
        const Local id = world_->Call(vtl_Script_CreateShotA1,
                                      {Local(x), Local(y), Local(speed), Local(direction), Local(double(sprite)),
                                       Local(layer), Local(3.0), Local(double(object))});
        return world_->Find(id);
    }
};

// Layer 2 starts the bullet at depth -3, and each step raises the depth by one. The third step
// reaches 0 and in that same step shows the bullet, moves it from 320 to 322 and sets the timer to
// 1, so the timer counts moving steps and not the wait. After that the depth stays at 0.
TEST_F(BulletStep, WaitsOutItsSpawnDelayInDepthThenLaunchesAndMovesInTheSameFrame) {
    CInstance* bullet = ShotA1(320, 100, 2, 0, kSprite_spr_bullet_ball, 2);
    ASSERT_NE(bullet, nullptr);
    EXPECT_FLOAT_EQ(bullet->depth, -3);
    EXPECT_FLOAT_EQ(bullet->image_alpha, 0);
    const double expectedDepth[] = {-2, -1, 0, 0};
    const double expectedX[] = {320, 320, 322, 324};
    const double expectedTimer[] = {0, 0, 1, 2};
    for (int step = 0; step < 4; ++step) {
        Game().Run(1);
        SCOPED_TRACE(step);
        EXPECT_FLOAT_EQ(bullet->depth, expectedDepth[step]);
        EXPECT_FLOAT_EQ(bullet->x, expectedX[step]);
        EXPECT_EQ(Var(bullet, kSelf_timer), expectedTimer[step]);
        EXPECT_FLOAT_EQ(bullet->image_alpha, step < 2 ? 0 : 1);
    }
}

// Acceleration is added while the limit is not yet reached, and the sum is not cut back to the
// limit. From 1 by 0.3 towards 2 the speed goes 1.9, then 2.2, and stays there. From 3 by -0.5 it
// lands on 1 exactly and stops. A bullet that starts at its limit never accelerates.
TEST_F(BulletStep, SpeedStepsTowardItsLimitWithoutAClamp) {
    struct Case {
        double speed, accel, maxSpeed;
        std::vector<double> after; // speed after each moving step
    };
    const Case cases[] = {
        {1, 0.3, 2, {1.3, 1.6, 1.9, 2.2, 2.2}},
        {3, -0.5, 1, {2.5, 2, 1.5, 1, 1}},
        {2, 0.5, 2, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        world_->Clear();
        const Local id = world_->Call(vtl_Script_CreateShotA2,
                                      {Local(320.0), Local(60.0), Local(c.speed), Local(270.0), Local(c.accel),
                                       Local(c.maxSpeed), Local(double(kSprite_spr_bullet_dot)), Local(0.0), Local(1.0),
                                       Local(double(kObject_obj_bullet_basic))});
        CInstance* bullet = world_->Find(id);
        ASSERT_NE(bullet, nullptr);
        for (size_t step = 0; step < c.after.size(); ++step) {
            Game().Run(1);
            // The speed is held in single precision, so repeated steps of 0.3 match only within a
            // tolerance.
            EXPECT_NEAR(bullet->speed, c.after[step], 1e-5) << "speed " << c.speed << " step " << step;
        }
    }
}

// Unlike the speed, the last turn is cut short at the limit: from 40 by 10 towards 45 the
// direction becomes 45 and not 50. A negative turn runs down through 0 to 355 and 350, even with a
// limit of 20 lying just above the start. Speed 0 keeps the bullet in place, so only its direction
// changes.
TEST_F(BulletStep, TurnsTowardMaxAngleThroughTheHeldDirection) {
    struct Case {
        double direction, accelAng, maxAngle;
        std::vector<double> after;
    };
    const Case cases[] = {
        {0, 10, 45, {10, 20, 30, 40, 45, 45}},
        {10, -5, 20, {5, 0, 355, 350}},
        // A limit the held direction (0 to 360) never equals: the bullet turns on every step.
        {0, 2, 400, {2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        world_->Clear();
        const Local id = world_->Call(vtl_Script_CreateShotC1,
                                      {Local(320.0), Local(240.0), Local(0.0), Local(c.direction), Local(c.accelAng),
                                       Local(c.maxAngle), Local(double(kSprite_spr_bullet_arrow)), Local(0.0),
                                       Local(1.0), Local(double(kObject_obj_bullet_basic))});
        CInstance* bullet = world_->Find(id);
        ASSERT_NE(bullet, nullptr);
        for (size_t step = 0; step < c.after.size(); ++step) {
            Game().Run(1);
            EXPECT_NEAR(bullet->direction, c.after[step], 1e-4) << "limit " << c.maxAngle << " step " << step;
            EXPECT_NEAR(bullet->image_angle, c.after[step], 1e-4) << "an arrow faces its way";
        }
    }
    // The unwrapped limit keeps turning: 200 more steps of 2 degrees, wrapped.
    world_->Clear();
    const Local id =
        world_->Call(vtl_Script_CreateShotC1, {Local(320.0), Local(240.0), Local(0.0), Local(0.0), Local(2.0),
                                               Local(400.0), Local(double(kSprite_spr_bullet_dot)), Local(0.0),
                                               Local(1.0), Local(double(kObject_obj_bullet_basic))});
    Game().Run(200);
    // 200 turns of 2 degrees make 400, which is held as 40, so the direction never compares equal
    // to the limit of 400.
    EXPECT_NEAR(world_->Find(id)->direction, 40, 1e-3);
}

// One bullet against what the test placed around it; what is left after some steps.
struct CollisionCase {
    const char* name;
    int32_t object;
    int sprite;
    // Runs on a freshly cleared world, before the bullet is made.
    std::function<void(BulletWorld&)> place; // the player's side
    double bulletX, bulletY;
    // Frames run between making the bullet and reading the results.
    int steps;
    // Whether the bullet is still alive after those steps.
    bool bulletLeft;
    // Values expected in the two globals after the steps; Clear sets both to 0 before each case.
    double playerDead, graze;
    // Items still lying there at the end, not items made: one that was collected in the same step
    // counts as 0 here and shows only in the points.
    size_t cancelItems;
    // The points scored in the steps: 1000 for the graze, 100 for a cancel item collected by the
    // graze box; -1: not read.
    double points = -1;
};

// Each case puts a motionless bullet without a spawn delay onto a prepared scene, so every contact
// follows from the starting places alone. The results are read from outside: whether the bullet
// lives, the two globals, the items left and the score gained.
TEST_F(BulletStep, CollisionsGrazeOnceHitTheUnprotectedPlayerAndCancelOnBombs) {
    const auto player = [](BulletWorld& w) { w.PlacePlayer(320, 300); };
    // The first two rows are the base cases. At 335 the bullet is 15 pixels from the player,
    // inside the graze box but off the hitbox, and ten steps of contact still count as one graze.
    // At 320 it hits: the bullet goes, the player is dead and the graze counts as well.
    const CollisionCase cases[] = {
        {"graze box only, ten steps", kObject_obj_bullet_basic, kSprite_spr_bullet_dot, player, 335, 300, 10, true, 0,
         1, 0},
        {"on the player", kObject_obj_bullet_basic, kSprite_spr_bullet_dot, player, 320, 300, 1, false, 1, 1, 0},
        // A player is invincible while a shield is up; the shield around it cancels the bullet, and
        // the cancel item, made on the player, is collected by its graze box in the same step.
        {"on a player behind its spawn shield", kObject_obj_bullet_basic, kSprite_spr_bullet_dot,
         [](BulletWorld& w) { w.PlacePlayer(320, 300, true); }, 320, 300, 1, false, 0, 1, 0, 1100},
        {"on a bomb shield, off the player's hitbox", kObject_obj_bullet_basic, kSprite_spr_bullet_dot,
         [](BulletWorld& w) {
             w.PlacePlayer(320, 300);
             w.Place(kObject_obj_shield_bomb, 320, 300);
         },
         // The cancel item, made on the graze ring, is collected in the same step.
         335, 300, 1, false, 0, 1, 0, 1100},
        {"on the spawn shield", kObject_obj_bullet_sorro_sp3, kSprite_spr_bullet_bubble,
         [](BulletWorld& w) { w.PlacePlayer(100, 100, true); }, 100, 100, 1, false, 0, 1, 0, 1100},
        {"curvy laser on a bomb leaves no item", kObject_obj_bullet_curvyLaser, kSprite_spr_bullet_dot,
         [](BulletWorld& w) {
             // The points tell this row apart from the other bomb rows: 1000 is the graze alone,
             // without the 100 that a collected item would add.
             w.PlacePlayer(100, 100);
             w.Place(kObject_obj_shield_bomb, 100, 100);
         },
         115, 100, 1, false, 0, 1, 0, 1000},
        {"on the border", kObject_obj_bullet_basic, kSprite_spr_bullet_dot,
         [](BulletWorld& w) { w.Place(kObject_obj_border_bullet, 84, 84); }, 100, 100, 1, false, 0, 0, 0},
        // The bomb's shield makes the player invincible: no hit; the bullet's item is collected at once.
        {"on the player and a bomb", kObject_obj_bullet_basic, kSprite_spr_bullet_dot,
         [](BulletWorld& w) {
             w.PlacePlayer(320, 300);
             w.Place(kObject_obj_shield_bomb, 320, 300);
         },
         320, 300, 1, false, 0, 1, 0, 1100},
        {"a sprite without a hit shape touches nothing", kObject_obj_bullet_basic, kSprite_spr_bullet_laser,
         [](BulletWorld& w) {
             // Player, bomb shield and border strip all lie over the bullet, so a contact with one
             // of them would change at least one expected value during the three steps.
             w.PlacePlayer(320, 300);
             w.Place(kObject_obj_shield_bomb, 320, 300);
             w.Place(kObject_obj_border_bullet, 304, 284);
         },
         320, 300, 3, true, 0, 0, 0},
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        world_->Clear();
        c.place(*world_);
        CInstance* bullet = ShotA1(c.bulletX, c.bulletY, 0, 0, c.sprite, 0, c.object);
        ASSERT_NE(bullet, nullptr);
        // The id is kept because the bullet may be destroyed during the run, after which the
        // pointer must not be used.
        const int32_t id = bullet->id;
        // Clear does not set the score, so points of earlier cases are still in it and only the
        // difference can be compared.
        const double scoreBefore = Game().BuiltinGlobal("score");
        Game().Run(c.steps);
        EXPECT_EQ(Alive(id), c.bulletLeft);
        EXPECT_EQ(Game().GlobalNumber(kGlobal_playerDead), c.playerDead);
        EXPECT_EQ(Game().GlobalNumber(kGlobal_graze), c.graze);
        const std::vector<CInstance*> items = Game().Instances(kObject_obj_item_cancel);
        ASSERT_EQ(items.size(), c.cancelItems);
        if (c.points >= 0) {
            EXPECT_EQ(Game().BuiltinGlobal("score") - scoreBefore, c.points);
        }
        if (!items.empty()) {
            // Where the bullet was, moved by at most its first steps' rise.
            EXPECT_FLOAT_EQ(items[0]->x, c.bulletX);
            EXPECT_NEAR(items[0]->y, c.bulletY, 2.0);
        }
    }
}

// One bullet is caught in its spawn delay and one in flight. Layer 5 leaves the first still
// waiting after two steps, while the star has spun 2 x 3 = 6 degrees. Five paused steps must then
// leave the depth, the angle and the timer as they were.
TEST_F(BulletStep, APausedBulletKeepsItsDelayAngleAndPlace) {
    CInstance* waiting = ShotA1(200, 200, 1, 0, kSprite_spr_bullet_star, 5);
    CInstance* star = ShotA1(300, 200, 0, 0, kSprite_spr_bullet_star, 0);
    Game().Run(2);
    const float depth = waiting->depth, angle = star->image_angle;
    EXPECT_FLOAT_EQ(angle, 6) << "a star spins 3 degrees a step";
    Variable_Global_Set(kGlobal_pause, make_real(1));
    Game().Run(5);
    EXPECT_FLOAT_EQ(waiting->depth, depth);
    EXPECT_FLOAT_EQ(star->image_angle, angle);
    EXPECT_EQ(Var(star, kSelf_timer), 2);
}

// The angle depends on the object as well as the sprite: the same fidget sprite spins to 2 x 3 = 6
// on the basic bullet but faces its direction of 30 on the other two objects. The bubble keeps 0,
// so a bullet that neither spins nor faces its way is covered too.
TEST_F(BulletStep, ImageAngleRulesDifferOnlyForTheFidgetSpinner) {
    struct Case {
        int32_t object;
        int sprite;
        double angleAfterTwoSteps;
    };
    // Direction 30: spinning gives 6, facing gives 30, holding keeps 0.
    const Case cases[] = {
        {kObject_obj_bullet_basic, kSprite_spr_bullet_fidget, 6},
        {kObject_obj_bullet_sorro_sp3, kSprite_spr_bullet_fidget, 30},
        {kObject_obj_bullet_curvyLaser, kSprite_spr_bullet_fidget, 30},
        {kObject_obj_bullet_basic, kSprite_spr_bullet_bubble, 0},
        {kObject_obj_bullet_basic, kSprite_spr_bullet_sorro, 30},
        {kObject_obj_bullet_stage0, kSprite_spr_bullet_bigstar, 6},
    };
    for (const Case& c : cases) {
        world_->Clear();
        CInstance* bullet = ShotA1(320, 240, 0, 30, c.sprite, 0, c.object);
        Game().Run(2);
        EXPECT_NEAR(bullet->image_angle, c.angleAfterTwoSteps, 1e-4) << "object " << c.object << " sprite " << c.sprite;
    }
}

// The upscale bullet has layer 1, so it waits one step with the scale it was given and is set to 3
// in the second, when it launches. The wobbling bullet has no delay, so its timer equals the steps
// run: 1 + 1 + 43 = 45, then 135 more make 180.
TEST_F(BulletStep, StageBulletsUpscaleAndWobble) {
    CInstance* upscale = ShotA1(200, 240, 0, 0, kSprite_spr_bullet_dot, 1, kObject_obj_stage0_upscale);
    upscale->SetImageXScale(0.5);
    CInstance* wobbly = ShotA1(400, 240, 5, 90, kSprite_spr_bullet_dot, 0, kObject_obj_bullet_stage0);
    Game().Run(1);
    EXPECT_FLOAT_EQ(upscale->image_xscale, 0.5) << "kept while it waits";
    // The speed follows the size of sin(2 x timer) x 1.7. At timer 1 that is about 0.059 in place
    // of the 5 passed in, and at timer 45 the sine is 1, giving the full 1.7.
    EXPECT_NEAR(wobbly->speed, std::fabs(std::sin(2 * M_PI / 180) * 1.7), 1e-5) << "the wobble replaces Speed";
    EXPECT_NEAR(wobbly->direction, 91, 1e-4);
    Game().Run(1);
    EXPECT_FLOAT_EQ(upscale->image_xscale, 3);
    EXPECT_FLOAT_EQ(upscale->image_yscale, 3);
    Game().Run(43); // timer 45
    EXPECT_NEAR(wobbly->speed, 1.7, 1e-5);
    Game().Run(135); // timer 180: 89 up, 89 down
    EXPECT_NEAR(wobbly->direction, 90, 1e-3);
}

// Three bullets are tied to one anchor and pass through three stages: straight flight, a chase
// after their point near the anchor, and a fixed place on a circle around it. The checks follow
// that order and end by removing the anchor.
TEST_F(BulletStep, TurningBulletsKeepStationAroundTheirAnchorAndGoWithIt) {
    // An anchor that stands still (the riders of the attacks move by rules of their own).
    CInstance* anchor = world_->Place(kObject_familiar_parent, 320, 200);
    std::vector<CInstance*> group;
    for (int32_t object : {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3}) {
        CInstance* bullet = ShotA1(320, 200, 1, 270, kSprite_spr_bullet_ball, 0, object);
        // Alarm 0 carries the anchor's id here, not a number of steps. It has to be set before the
        // first step.
        bullet->SetAlarm(0, anchor->id);
        group.push_back(bullet);
    }
    // A bullet never given an anchor flies on as a plain bullet.
    CInstance* loose = ShotA1(100, 100, 0, 0, kSprite_spr_bullet_ball, 0, kObject_obj_bullet_sorro_1);
    Game().Run(120);
    // At speed 1 in direction 270 the bullet moves down one pixel a step: 200 + 120 = 320.
    EXPECT_FLOAT_EQ(group[0]->y, 320) << "plain flight for 120 steps";
    Game().Run(200); // chase at 3 pixels a step, then snap
    const double phases[] = {0, 120, 240};
    // All three were made in the same frame, so the timer of the first serves for the whole group.
    const double timer = Var(group[0], kSelf_timer);
    for (int k = 0; k < 3; ++k) {
        // The points lie 8 pixels from the anchor and 120 degrees apart, and turn one degree a
        // step. A timer of 320, for example, gives 140, 260 and 380 degrees.
        const double angle = std::fmod(timer - 180, 360.0) + phases[k];
        // Snapped onto the point in the step, then moved on by its speed along its direction.
        const double heading = group[k]->direction * M_PI / 180;
        // Takes the step's own movement back out before comparing with the point on the circle.
        // For y the signs are reversed, because room y grows downwards.
        const double dx =
            group[k]->x - group[k]->speed * std::cos(heading) - (anchor->x + 8 * std::cos(angle * M_PI / 180));
        const double dy =
            group[k]->y + group[k]->speed * std::sin(heading) - (anchor->y - 8 * std::sin(angle * M_PI / 180));
        EXPECT_LT(std::hypot(dx, dy), 1e-3) << k;
    }
    EXPECT_TRUE(Alive(loose->id));
    // Read before the anchor goes, since the bullet may not outlive the next step.
    const int32_t first = group[0]->id;
    Command_InstanceDestroy(anchor);
    Game().Run(1);
    EXPECT_FALSE(Alive(first)) << "the anchor is gone";
}

// The cap is tested from both sides: a count of 2999 still lets a bullet be made, 3000 refuses it.
// The counter is set directly, so the test does not need thousands of instances.
TEST_F(BulletStep, TheCapStopsCreationAndDestroysBulletsMadeAnotherWay) {
    Variable_Global_Set(kGlobal_instcount, make_real(2999));
    const Local made = world_->Call(vtl_Script_CreateShotA1, {Local(320.0), Local(100.0), Local(1.0), Local(0.0),
                                                              Local(double(kSprite_spr_bullet_dot)), Local(0.0),
                                                              Local(1.0), Local(double(kObject_obj_bullet_basic))});
    // GameMaker numbers its instances from 100000 up, so this tells a real id from the -4 (noone)
    // that a refused call returns.
    EXPECT_GE(made.real(), 100000);
    Variable_Global_Set(kGlobal_instcount, make_real(3000));
    Harness_CallLog().clear();
    const size_t before = Game().Instances(kObject_bullet_parent).size();
    const Local refused =
        world_->Call(vtl_Script_CreateShotC1, {Local(320.0), Local(100.0), Local(1.0), Local(0.0), Local(1.0),
                                               Local(10.0), Local(double(kSprite_spr_bullet_dot)), Local(0.0),
                                               Local(1.0), Local(double(kObject_obj_bullet_basic))});
    EXPECT_EQ(refused.real(), -4);
    // Call runs the script with this instance as self, so what the script writes to its own
    // variables is read back here.
    EXPECT_EQ(as_real(GameHarness::Variable(world_->Caller(), kSelf_obj)), kObject_obj_bullet_basic);
    EXPECT_EQ(Game().Instances(kObject_bullet_parent).size(), before);
    EXPECT_EQ(
        world_
            ->Call(vtl_Script_CreateStraightLaserA1, {Local(0.0), Local(0.0), Local(0.0), Local(10.0), Local(1.0),
                                                      Local(1.0), Local(10.0), Local(double(kSprite_spr_bullet_laser)),
                                                      Local(1.0), Local(10.0), Local(double(kObject_obj_sorro_laser))})
            .real(),
        -4);
    // Made without the creation scripts, so their refusal does not apply. No step has run since,
    // which is why the instance can still be read and is seen as marked.
    CInstance* direct = world_->Place(kObject_obj_bullet_basic, 10, 10);
    EXPECT_TRUE(direct->marked) << "the Create event destroys a bullet over the cap";
}

// The hit shape is found by a look-up where the sprite index allows one: it must be the shape the
// row-by-row scan finds, for whole, fractional and out-of-range indices under every epsilon.
TEST(BulletShapes, TheLookUpFindsTheShapeTheScanFinds) {
    // The epsilon is global and shared with the rest of the program, so it has to be put back. The
    // checks inside the loops are EXPECTs, which do not leave the test early, so the restoring
    // line is reached after a mismatch too.
    const double saved = g_MathEpsilon;
    int32_t shaped = 0;
    for (double epsilon : {0.00001, 0.0, 0.3, 0.5, 0.999, 1.0, 2.5, -1.0}) {
        g_MathEpsilon = epsilon;
        // Quarters are exact in binary, so the 573 indices carry no rounding error and the whole
        // ones are hit exactly.
        for (double index = -3; index <= 140; index += 0.25) {
            const game::BulletShape* found = game::BulletShape_Of(index);
            EXPECT_EQ(found, game::BulletShape_OfByScan(index)) << "sprite " << index << " epsilon " << epsilon;
            // Counted because two null results also agree; without the count the comparison could
            // pass with no shape found at all.
            shaped += found != nullptr ? 1 : 0;
        }
        // NaN equals nothing, and the huge values do not fit an integer, so a look-up must sort
        // them out before it turns an index into a position.
        for (double index : {std::nan(""), 1e300, -1e300, static_cast<double>(kSprite_spr_bullet_bubble) + 1e-9}) {
            EXPECT_EQ(game::BulletShape_Of(index), game::BulletShape_OfByScan(index)) << index << " " << epsilon;
        }
    }
    // The two checks on single sprites below need the normal epsilon again.
    g_MathEpsilon = saved;
    EXPECT_GT(shaped, 22 * 6); // every shaped sprite is found
    EXPECT_EQ(game::BulletShape_Of(kSprite_spr_bullet_glowy)->above, 7);
    EXPECT_EQ(game::BulletShape_Of(kSprite_spr_bullet_laser), nullptr);
}

} // namespace
