// Each firing familiar's schedule against its golden trace: the steps of its volleys and their
// sizes (from the rules), and a hash of every bullet made (object, sprite, colour, place and
// direction), so that any change of pattern shows. The turrets, the orbiters and their orbit.
#include "game/stage/Stage_World.h"

#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class FamiliarSchedule : public StageWorldSuite {
protected:
    // The steps from the rule "every `every` steps from `from` while below `to`", each with `count`.
    static std::string Every(int from, int to, int every, int count, int offset = 0) {
        std::string text;
        for (int step = from; step < to; step += every) {
            if (!text.empty()) text += ' ';
            text += std::to_string(step + offset) + "x" + std::to_string(count);
        }
        return text;
    }
};

TEST_F(FamiliarSchedule, TheSpellOrbFiresFourRingsEveryThingStepsAndResumesAfterAPause) {
    CInstance* orb = world_->Place(kObject_obj_fam_sorro_sp2, 320, 120);
    const double thing = InstanceNumber(orb, kSelf_thing);
    EXPECT_GE(thing, 60);
    EXPECT_LE(thing, 89);
    EXPECT_EQ(thing, std::floor(thing));
    SetNumber(orb, kSelf_thing, 60);
    std::vector<TracedBullet> bullets = TraceBullets(Game(), 130);
    ASSERT_EQ(VolleySteps(bullets), "60x60 120x60");
    // Balls then dots, fast then slow; each ring 24 degrees apart, the dots 5 degrees clockwise.
    const std::vector<TracedBullet> first(bullets.begin(), bullets.begin() + 60);
    for (int ring = 0; ring < 4; ++ring) {
        const int32_t sprite = ring < 2 ? kSprite_spr_bullet_ball : kSprite_spr_bullet_dot;
        for (int k = 0; k < 15; ++k) {
            const TracedBullet& b = first[static_cast<size_t>(ring * 15 + k)];
            EXPECT_EQ(b.sprite, sprite);
            EXPECT_EQ(b.colour, 4);
            const double expected = std::fmod(first[0].direction + 24 * k - (ring < 2 ? 0 : 5) + 360, 360);
            EXPECT_NEAR(std::fmod(b.direction - expected + 540, 360) - 180, 0, 1e-3) << ring << "/" << k;
        }
    }
    EXPECT_EQ(TraceHash(bullets), 10338027895371147571ull) << "golden trace";
    SetGlobalNumber(kGlobal_pause, 1);
    Game().Run(40);
    SetGlobalNumber(kGlobal_pause, 0);
    bullets = TraceBullets(Game(), 60);
    EXPECT_EQ(VolleySteps(bullets), "50x60") << "the clock stood still through the pause";
}

TEST_F(FamiliarSchedule, TheLaserOrbsFireTwoWindowsInTheirNineHundredSixtyStepCycle) {
    world_->PlacePlayer(320, 440);
    CInstance* orb = world_->Place(kObject_obj_fam_sorro_n3, 224, 192);
    // The quiet stretches are skipped by moving the clock on.
    SetNumber(orb, kSelf_timer, 110);
    std::vector<TracedBullet> bullets = TraceBullets(Game(), 140);
    EXPECT_EQ(VolleySteps(bullets), Every(120, 240, 10, 24, -110));
    std::vector<TracedBullet> trace = bullets;
    SetNumber(orb, kSelf_timer, 590);
    bullets = TraceBullets(Game(), 260);
    EXPECT_EQ(VolleySteps(bullets), Every(600, 840, 10, 24, -590));
    trace.insert(trace.end(), bullets.begin(), bullets.end());
    for (const TracedBullet& b : trace) EXPECT_EQ(b.object, kObject_obj_sorro_laser);
    SetNumber(orb, kSelf_timer, 955);
    Game().Run(10);
    EXPECT_EQ(InstanceNumber(orb, kSelf_timer), 5) << "the cycle starts again after step 960";
    EXPECT_EQ(TraceHash(trace), 1069973065565712282ull) << "golden trace";
}

TEST_F(FamiliarSchedule, TheNinthAttacksOrbCirclesTheBossFiresSixRingsAndGoesAtStepTwoForty) {
    world_->PlacePlayer(320, 440);
    CInstance* boss = world_->Place(kObject_obj_test_sorro9, 320, 160);
    // The attack's own volleys come every floor(10 x (100 + bossHealth) / 100) steps: with a huge
    // bar and its clock off the beat it stays silent, so that only the orb's bullets are traced.
    SetGlobalNumber(kGlobal_bossHealth, 100000);
    SetNumber(boss, kSelf_timer, 1);
    CInstance* orb = world_->Place(kObject_obj_fam_sorro_n4_2, 320, 160);
    const double start = orb->direction;
    EXPECT_EQ(std::fmod(start, 90), 0);
    const double rotate = InstanceNumber(orb, kSelf_rotate);
    EXPECT_TRUE(rotate == 1 || rotate == -1);
    Game().Run(1);
    EXPECT_NEAR(orb->x, 320 + 64 * std::cos(start * M_PI / 180), 1e-3);
    EXPECT_NEAR(orb->y, 160 - 64 * std::sin(start * M_PI / 180), 1e-3);
    EXPECT_NEAR(orb->direction, std::fmod(start + 2, 360), 1e-4);
    const int32_t id = orb->id;
    const std::vector<TracedBullet> bullets = TraceBullets(Game(), 240);
    EXPECT_EQ(VolleySteps(bullets), Every(119, 239, 20, 24));
    EXPECT_EQ(TraceHash(bullets), 14632016830446083449ull) << "golden trace";
    EXPECT_FALSE(Alive(Game(), id));
    (void)boss;
}

TEST_F(FamiliarSchedule, WithoutItsBossAnOrbiterStaysPutAndKeepsFiring) {
    CInstance* orb = world_->Place(kObject_obj_fam_sorro_n4_2, 300, 150);
    SetNumber(orb, kSelf_timer, 110);
    const std::vector<TracedBullet> bullets = TraceBullets(Game(), 20);
    EXPECT_EQ(VolleySteps(bullets), "10x24");
    EXPECT_FLOAT_EQ(orb->x, 300);
    EXPECT_FLOAT_EQ(orb->y, 150);
}

TEST_F(FamiliarSchedule, TheLastSpellsPairStaysOppositeAndFiresTogether) {
    // The attack makes its own pair at its first step: its clock is set past it.
    SetNumber(world_->Place(kObject_obj_test_sorro_last, 320, 160), kSelf_timer, 5);
    CInstance* cross = world_->Place(kObject_obj_fam_sorro_last1, 320, 160);
    CInstance* ring = world_->Place(kObject_obj_fam_sorro_last2, 320, 160);
    EXPECT_EQ(InstanceNumber(cross, kSelf_angle2), InstanceNumber(cross, kSelf_angle));
    const std::vector<TracedBullet> bullets = TraceBullets(Game(), 35);
    EXPECT_EQ(VolleySteps(bullets), "10x23 20x23 30x23");
    EXPECT_NEAR(cross->x + ring->x, 640, 1e-3) << "opposite sides of the boss";
    EXPECT_NEAR(cross->y + ring->y, 320, 1e-3);
    EXPECT_NEAR(cross->direction, 70, 1e-4);
    EXPECT_EQ(TraceHash(bullets), 16582809159302318177ull) << "golden trace";
}

TEST_F(FamiliarSchedule, TheLastSpellsIntervalShrinksAndLateStepsAddARandomBulletEach) {
    CInstance* cross = world_->Place(kObject_obj_fam_sorro_last1, 320, 160);
    // The interval as 5990 steps of lowering leave it.
    double interval = 10;
    for (int step = 0; step < 5990; ++step) interval -= 0.000166666666666667;
    SetNumber(cross, kSelf_timer, 5990);
    SetNumber(cross, kSelf_interval, interval);
    const std::vector<TracedBullet> bullets = TraceBullets(Game(), 25);
    std::vector<TracedBullet> volleys, random;
    for (const TracedBullet& b : bullets) (b.sprite == kSprite_spr_bullet_sorro ? random : volleys).push_back(b);
    EXPECT_EQ(VolleySteps(volleys), "10x8 13x8 22x8") << "timer 6000, then every 9: 6003, 6012";
    EXPECT_EQ(random.size(), 25u);
    for (const TracedBullet& b : random) {
        EXPECT_GE(b.colour, 0);
        EXPECT_LE(b.colour, 8);
    }
}

} // namespace
