// The familiars' health: the damage each shot object deals times `dmgModifier`, the hit sound chosen
// before the damage, the defeat rule strictly below `endHP` (run last in the Step, after a volley
// due in that step), the pause, and the last spell's orbs that have no defeat rule.
#include "game/stage/Stage_World.h"

#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hits are landed by calling a collision handler directly, which leaves the Step out, so a test
// can look at the health between a hit and the defeat it leads to.
class FamiliarHealth : public StageWorldSuite {
protected:
    // A shot of the object, far from everything (only its object matters to the hit).
    CInstance* Shot(int32_t object) { return world_->Place(object, -200, -200); }
    // The text of the logged call, with priority 10 and no looping, so a comparison with it checks
    // these arguments along with the sound.
    static std::string Sound(int32_t sound) { return "audio_play_sound(" + std::to_string(sound) + ", 10, 0)"; }
};

using HitEvent = void (*)(CInstance*, CInstance*);

TEST_F(FamiliarHealth, EachShotObjectDealsItsDamageTimesTheModifier) {
    struct Case {
        int32_t shot;
        double damage;
        bool sound;
    };
    // Damage and sound are independent: the orb shot takes 0.2 without a sound, while the last
    // object takes nothing and still sounds.
    const Case cases[] = {
        {kObject_obj_velka_shot, 0.3, true},       {kObject_obj_velka_shot_orb, 0.2, false},
        {kObject_obj_velkaA_shot2, 0.2, true},     {kObject_obj_velka_shot_homing, 0.6, true},
        {kObject_obj_velka_buster, 0.505, true},   {kObject_obj_velka_needle, 0.32, true},
        {kObject_obj_velka_shot_laser, 0.5, true}, {kObject_obj_torvi_shot, 0.0, true},
    };
    struct Familiar {
        int32_t object;
        HitEvent hit;
        double modifier;
    };
    // A modifier of 0 makes a familiar immune, yet the sounds expected of it are the same as for
    // the others.
    const Familiar familiars[] = {
        {kObject_obj_fam_sorro_sp2, vtl_Object_obj_fam_sorro_sp2_Collision_23, 1},
        {kObject_obj_fam_sorro_n4_2, vtl_Object_obj_fam_sorro_n4_2_Collision_23, 1},
        {kObject_obj_fam_sorro_last1, vtl_Object_obj_fam_sorro_last1_Collision_23, 1},
        {kObject_obj_fam_sorro_last2, vtl_Object_obj_fam_sorro_last2_Collision_23, 1},
        {kObject_obj_fam_sorro_n3, vtl_Object_obj_fam_sorro_n3_Collision_23, 0},
        {kObject_obj_fam_sorro_8, vtl_Object_obj_fam_sorro_8_Collision_23, 0},
    };
    for (const Familiar& familiar : familiars) {
        CInstance* target = world_->Place(familiar.object, 320, 200);
        EXPECT_DOUBLE_EQ(InstanceNumber(target, kSelf_dmgModifier), familiar.modifier);
        EXPECT_DOUBLE_EQ(InstanceNumber(target, kSelf_startHP), 100);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(familiar.object) + " hit by " + std::to_string(c.shot));
            SetNumber(target, kSelf_enemy_health, 50);
            world_->TakeCalls("");
            familiar.hit(target, Shot(c.shot));
            EXPECT_DOUBLE_EQ(InstanceNumber(target, kSelf_enemy_health), 50 - c.damage * familiar.modifier);
            EXPECT_EQ(world_->TakeCalls("audio_play_sound").size(), c.sound ? 1u : 0u);
        }
    }
}

TEST_F(FamiliarHealth, TheLowHealthSoundIsChosenBeforeTheHitTakesItsDamage) {
    struct Case {
        double health;
        int32_t sound;
    };
    // The laser shot takes 0.5, so 10.2 ends at 9.7 and would already count as low if the choice
    // came after the damage. The limit of 10 itself belongs to the low side, and health far below
    // zero keeps the low sound.
    const Case cases[] = {{10.2, kSound_sfx_hit},
                          {10.0, kSound_sfx_hit_lowHP},
                          {9.7, kSound_sfx_hit_lowHP},
                          {-40, kSound_sfx_hit_lowHP},
                          {100, kSound_sfx_hit}};
    CInstance* target = world_->Place(kObject_obj_fam_sorro_sp2, 320, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        SetNumber(target, kSelf_enemy_health, c.health);
        world_->TakeCalls("");
        vtl_Object_obj_fam_sorro_sp2_Collision_23(target, Shot(kObject_obj_velka_shot_laser));
        EXPECT_EQ(world_->TakeCalls("audio_play_sound"), std::vector<std::string>{Sound(c.sound)});
    }
}

TEST_F(FamiliarHealth, ExactlyZeroLivesAndTheNextHitDefeatsAtTheNextStepWithTenPointItems) {
    CInstance* target = world_->Place(kObject_obj_fam_sorro_sp2, 320, 200);
    // The familiar fires every `thing` steps; 1000 keeps volleys out of the few steps run here.
    SetNumber(target, kSelf_thing, 1000);
    const int32_t id = target->id;
    CInstance* laser = Shot(kObject_obj_velka_shot_laser);
    // 200 hits of 0.5 take the starting 100 to 0 with no rounding, since 0.5 is exact in binary;
    // this is why the next line can compare for equality.
    for (int hit = 0; hit < 200; ++hit) vtl_Object_obj_fam_sorro_sp2_Collision_23(target, laser);
    EXPECT_EQ(InstanceNumber(target, kSelf_enemy_health), 0.0);
    Game().Run(1);
    ASSERT_TRUE(Alive(Game(), id)) << "health equal to endHP does not defeat";
    vtl_Object_obj_fam_sorro_sp2_Collision_23(target, Shot(kObject_obj_velka_shot_laser));
    EXPECT_DOUBLE_EQ(InstanceNumber(target, kSelf_enemy_health), -0.5);
    ASSERT_TRUE(Alive(Game(), id)) << "the defeat waits for the Step";
    // Drops the sounds of the 201 hits, so that the list compared at the end holds just those of
    // the defeat.
    world_->TakeCalls("");
    Game().Run(1);
    EXPECT_FALSE(Alive(Game(), id));
    EXPECT_EQ(Game().Instances(kObject_obj_item_point).size(), 10u);
    EXPECT_TRUE(Game().Instances(kObject_obj_item_power).empty());
    for (CInstance* item : Game().Instances(kObject_obj_item_point)) {
        EXPECT_LE(std::abs(item->x - 320), 32 + 4) << "within the spread (the item may have moved a step)";
    }
    EXPECT_EQ(world_->TakeCalls("audio_play_sound"), std::vector<std::string>{Sound(kSound_sfx_explosion)});
}

TEST_F(FamiliarHealth, AFamiliarShotDownInTheStepOfAVolleyStillFiresIt) {
    CInstance* target = world_->Place(kObject_obj_fam_sorro_sp2, 320, 200);
    SetNumber(target, kSelf_thing, 5);
    // One step brings the timer from 4 to 5, the volley's period, while the health is already
    // below zero: volley and defeat fall in the same step. The 60 bullets, four rings of 15, would
    // be missing if the defeat ran first.
    SetNumber(target, kSelf_timer, 4);
    SetNumber(target, kSelf_enemy_health, -0.1);
    const std::vector<TracedBullet> bullets = TraceBullets(Game(), 1);
    EXPECT_EQ(bullets.size(), 60u);
    EXPECT_TRUE(Game().Instances(kObject_obj_fam_sorro_sp2).empty());
}

TEST_F(FamiliarHealth, WhilePausedHitsDoNothingAndNoFamiliarIsDefeated) {
    CInstance* orb = world_->Place(kObject_obj_fam_sorro_sp2, 200, 200);
    CInstance* laserOrb = world_->Place(kObject_obj_fam_sorro_n4_2, 400, 200);
    SetNumber(orb, kSelf_thing, 1000);
    // Already due for defeat before the pause begins, so the orb's survival over the three paused
    // steps is the pause's doing; one step after it ends the orb is gone.
    SetNumber(orb, kSelf_enemy_health, -3);
    SetNumber(laserOrb, kSelf_enemy_health, 5);
    SetGlobalNumber(kGlobal_pause, 1);
    world_->TakeCalls("");
    // The handler is called directly, so the health left at 5 shows that the handler itself
    // respects the pause.
    vtl_Object_obj_fam_sorro_n4_2_Collision_23(laserOrb, Shot(kObject_obj_velka_shot));
    Game().Run(3);
    EXPECT_DOUBLE_EQ(InstanceNumber(laserOrb, kSelf_enemy_health), 5);
    EXPECT_TRUE(world_->TakeCalls("audio_play_sound").empty());
    EXPECT_EQ(Game().Instances(kObject_obj_fam_sorro_sp2).size(), 1u);
    SetGlobalNumber(kGlobal_pause, 0);
    Game().Run(1);
    EXPECT_TRUE(Game().Instances(kObject_obj_fam_sorro_sp2).empty());
}

TEST_F(FamiliarHealth, TheLastSpellsOrbsHaveNoDefeatRule) {
    for (int32_t object : {kObject_obj_fam_sorro_last1, kObject_obj_fam_sorro_last2}) {
        CInstance* orb = world_->Place(object, 320, 200);
        SetNumber(orb, kSelf_enemy_health, -250);
        Game().Run(2);
        EXPECT_EQ(Game().Instances(object).size(), 1u);
    }
}

TEST_F(FamiliarHealth, TheRunnersCollisionStageHitsOncePerStepOfOverlap) {
    CInstance* target = world_->Place(kObject_obj_fam_sorro_sp2, 320, 200);
    SetNumber(target, kSelf_thing, 1000);
    CInstance* orbShot = world_->Place(kObject_obj_velka_shot_orb, 320, 200);
    // A shot at rest stays on the familiar, so the overlap lasts through all three steps: 100 -
    // 0.2 = 99.8 after the first and 99.4 after the third. The results are compared with a
    // tolerance because 0.2 is not exact in binary.
    orbShot->SetSpeed(0);
    Game().Run(1);
    EXPECT_NEAR(InstanceNumber(target, kSelf_enemy_health), 99.8, 1e-9);
    Game().Run(2);
    EXPECT_NEAR(InstanceNumber(target, kSelf_enemy_health), 99.4, 1e-9);
    EXPECT_TRUE(world_->TakeCalls("audio_play_sound").empty()) << "the orb shot damages silently";
}

} // namespace
