// The explosion objects: the slow motion of the two big ones (room_speed 5 for their steps 1 to
// 14, 60 from step 15), the particles of each step (the dot burst, the flame puff and the turning
// ring of 36 - 2 x step particles), the pitched sound, the pause, and how each ends.
#include "game/stage/Stage_World.h"

#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Fixture shared by the explosion tests. Each test places an explosion in the stage world,
// advances it frame by frame with Game().Run, and reads the effects from the room speed, the
// surviving instances and the recorded calls.
class ExplosionEffect : public StageWorldSuite {
protected:
    // The room speed goes back to 60 for the suites that follow.
    void TearDown() override {
        world_->Clear();
        StageWorldSuite::TearDown();
    }
    double RoomSpeed() { return Game().BuiltinGlobal("room_speed"); }
};

TEST_F(ExplosionEffect, TheBigOnesSlowTheRoomForFourteenStepsAndEndTheirWayAtStepSeventyFive) {
    // Both objects share one timeline and differ only in how they end, so one loop checks both and
    // branches after step 75.
    for (int32_t object : {kObject_obj_main_boss_explosion, kObject_obj_last_boss_explosion}) {
        SCOPED_TRACE(object);
        world_->Clear();
        // Reset for each object to values the last boss's ending changes (2 to -1, 0 to 1), so a
        // leftover from an earlier pass cannot satisfy the checks below.
        SetBuiltinGlobal("lives", 2);
        SetGlobalNumber(kGlobal_scriptEnd, 0);
        CInstance* explosion = world_->Place(object, 300, 150);
        EXPECT_EQ(InstanceNumber(explosion, kSelf_pausable), 0);
        // Copied now because the instance is gone after step 75 and its pointer must not be read
        // then.
        const int32_t id = explosion->id;
        // Each Run(1) is one step: 14 ends the slow steps, 15 is the first back at 60, and 74
        // leaves the explosion one step to live.
        for (int step = 1; step <= 74; ++step) {
            Game().Run(1);
            ASSERT_EQ(RoomSpeed(), step <= 14 ? 5 : 60) << "step " << step;
        }
        EXPECT_TRUE(Alive(Game(), id));
        EXPECT_TRUE(Game().Instances(kObject_obj_stage_bonus).empty());
        Game().Run(1);
        EXPECT_FALSE(Alive(Game(), id));
        if (object == kObject_obj_main_boss_explosion) {
            ASSERT_EQ(Game().Instances(kObject_obj_stage_bonus).size(), 1u);
            CInstance* bonus = Game().Instances(kObject_obj_stage_bonus).front();
            // The bonus has a fixed place, not the explosion's own 300, 150.
            EXPECT_FLOAT_EQ(bonus->x, 320);
            EXPECT_FLOAT_EQ(bonus->y, 128);
            EXPECT_EQ(Game().BuiltinGlobal("lives"), 2);
        } else {
            EXPECT_TRUE(Game().Instances(kObject_obj_stage_bonus).empty());
            EXPECT_EQ(Game().GlobalNumber(kGlobal_scriptEnd), 1);
            EXPECT_EQ(Game().BuiltinGlobal("lives"), -1) << "the run ends with lives left";
        }
    }
}

TEST_F(ExplosionEffect, EachStepShowsAFlameAndARingOfThirtySixLessTwicetheStepTurningTenDegrees) {
    struct Case {
        int32_t object;
        double radius, rise;
        int dots;
        std::string sound, pitch;
        int lastStep;
    };
    // An empty pitch means that no pitch call is expected. lastStep is the step in which the
    // instance disappears.
    const Case cases[] = {
        {kObject_obj_enemy_explosion, 16, 2, 25, "audio_play_sound(7, 10, 0)", "audio_sound_pitch(0, 2)", 16},
        {kObject_obj_boss_explosion, 32, 4, 35, "audio_play_sound(6, 10, 0)", "", 16},
        {kObject_obj_main_boss_explosion, 32, 4, 35, "audio_play_sound(6, 10, 0)", "audio_sound_pitch(0, 0.1666666667)",
         75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        world_->Clear();
        CInstance* explosion = world_->Place(c.object, 300, 150);
        const int32_t id = explosion->id;
        for (int step = 1; step <= 15; ++step) {
            SCOPED_TRACE(step);
            Game().Run(1);
            // Taken after every step, so the count below covers that step alone.
            const std::vector<std::string> particles = world_->TakeCalls("part_particles_create");
            if (step == 1) {
                ASSERT_FALSE(particles.empty());
                // The text from the last comma on is the call's final argument, the number of
                // dots: ", 25)" for the enemy explosion.
                EXPECT_EQ(particles.front().substr(particles.front().rfind(", ")), ", " + std::to_string(c.dots) + ")");
            }
            // The ring shrinks from 34 particles at step 1 to 8 at step 14. Step 15 shows nothing,
            // although the instance still lives.
            const size_t ring = step <= 14 ? static_cast<size_t>(36 - 2 * step) : 0;
            const size_t flame = step <= 14 ? 1 : 0;
            // For example 1 + 1 + 34 = 36 calls at step 1, and 1 + 32 = 33 at step 2.
            EXPECT_EQ(particles.size(), (step == 1 ? 1 : 0) + flame + ring);
            if (ring == 0) continue;
            // The ring's first particle, at 135 + 10 x step degrees.
            const double angle = (135 + 10 * step) * M_PI / 180;
            // Skips the calls made before the ring: index 2 at step 1, after dots and flame, and
            // index 1 later.
            const std::string& first = particles[(step == 1 ? 1 : 0) + flame];
            double system = 0, x = 0, y = 0;
            ASSERT_EQ(std::sscanf(first.c_str(), "part_particles_create(%lf, %lf, %lf", &system, &x, &y), 3) << first;
            // lengthdir works in single precision.
            EXPECT_NEAR(x, 300 + c.radius * std::cos(angle), 1e-3) << first;
            // Room y grows downwards, so both the rise and the sine are subtracted. For the enemy
            // explosion at step 1 the angle is 145 degrees, which gives about (286.89, 138.82).
            EXPECT_NEAR(y, 150 - c.rise - c.radius * std::sin(angle), 1e-3) << first;
        }
        // Fifteen steps have run. This stops one short of the last: no more steps for 16, 59 more
        // for 75.
        Game().Run(c.lastStep - 16);
        EXPECT_TRUE(Alive(Game(), id));
        Game().Run(1);
        EXPECT_FALSE(Alive(Game(), id)) << "gone at its last step";
        world_->TakeCalls("");
    }
    // The sounds, checked once each explosion's first step has run.
    for (const Case& c : cases) {
        world_->Clear();
        world_->Place(c.object, 300, 150);
        Game().Run(1);
        // Comparing the whole list also proves that the sound starts exactly once.
        EXPECT_EQ(world_->TakeCalls("audio_play_sound"), std::vector<std::string>{c.sound});
        world_->Clear();
        // A fresh explosion, so that the pitch is again read from a first step.
        world_->Place(c.object, 300, 150);
        Game().Run(1);
        const std::vector<std::string> pitch = world_->TakeCalls("audio_sound_pitch");
        EXPECT_EQ(pitch, c.pitch.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pitch});
    }
}

TEST_F(ExplosionEffect, NothingHappensWhilePausedAndAPauseDoesNotStopTheSlowMotionCount) {
    CInstance* explosion = world_->Place(kObject_obj_main_boss_explosion, 300, 150);
    // Paused before the first step, so neither the timer nor the slow motion has begun when the
    // checks below run.
    SetGlobalNumber(kGlobal_pause, 1);
    Game().Run(5);
    EXPECT_EQ(InstanceNumber(explosion, kSelf_timer), 0);
    EXPECT_TRUE(world_->TakeCalls("part_particles_create").empty());
    EXPECT_EQ(RoomSpeed(), 60);
    SetGlobalNumber(kGlobal_pause, 0);
    Game().Run(3);
    EXPECT_EQ(RoomSpeed(), 5);
    // Something else (the replay controller while paused) puts the speed back; step 15 sets 60 again.
    SetBuiltinGlobal("room_speed", 60);
    // 3 + 11 = 14, one step before the speed is set back. The 60 read below is therefore the one
    // written above: steps 4 to 14 do not set 5 again.
    Game().Run(11);
    EXPECT_EQ(InstanceNumber(explosion, kSelf_timer), 14);
    EXPECT_EQ(RoomSpeed(), 60);
}

} // namespace
