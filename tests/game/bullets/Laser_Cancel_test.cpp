// Straight lasers step by step for both of the game's creators, the cancel at the end of an
// attack, the point drops and what the bullets and lasers draw.
#include "game/bullets/Bullet_World.h"

#include "core/Support_Random.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives bullets and lasers through the script entry points step by step and checks the outcome in
// three places: the instances that remain, the globals that a hit or graze changes, and the
// recorded draw calls. Laser creates a beam and Count tallies log entries, which tells something
// about a single step when the log was cleared just before it. A test that loops over cases clears
// the world before each one. Steps count from creation: after n steps a laser's time has dropped
// by n from the value it was given.
class LaserAndCancel : public BulletWorldSuite {
protected:
    // Whatever is not passed in is fixed: the origin is (320, 100) and the length 1000, so a laser
    // at direction 270 runs down the screen along x 320 and covers a player placed at (320, 300).
    static CInstance* Laser(double direction, double width, double yScale, double activeTime, double colour,
                            double laserTime, int32_t object) {
        return world_->Find(world_->Call(vtl_Script_CreateStraightLaserA1,
                                         {Local(320.0), Local(100.0), Local(direction), Local(1000.0), Local(width),
                                          Local(yScale), Local(activeTime), Local(double(kSprite_spr_bullet_laser)),
                                          Local(colour), Local(laserTime), Local(double(object))}));
    }
    static size_t Count(const std::string& prefix) {
        // rfind with position 0 can match at the very start only, so this is a test for the prefix
        // and not a search through the whole call.
        return std::count_if(Harness_CallLog().begin(), Harness_CallLog().end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }
};

// Per step of a laser pointing straight down over a player at (320, 300): whether it hit,
// grazed or drew its beam, and when it went.
struct LaserPhases {
    int32_t object;
    double width, yScale, activeTime, colour, laserTime;
    // These are steps counted from creation. With laserTime 60 and activeTime 60 the time is 0 at
    // step 60, -39 at step 99 and -60 at step 120: hits begin at 0, the last 20 living steps (100
    // to 119) no longer hit, and the laser goes when its time reaches minus activeTime.
    int firstActive, lastActive, removedIn;
    bool sparks;
};

TEST_F(LaserAndCancel, LasersWarnHitGrazeEveryThirdStepFadeAndGoForBothCreators) {
    const LaserPhases cases[] = {
        {kObject_obj_bullet_sorro_sp3_laser, 5, 2, 480, 7, 120, 120, 579, 600, true},
        {kObject_obj_sorro_laser, 3, 1, 60, 8, 60, 60, 99, 120, false},
    };
    for (const LaserPhases& c : cases) {
        SCOPED_TRACE(c.object);
        world_->Clear();
        world_->PlacePlayer(320, 300);
        // The spell card's laser turns while it warns: start it so that it ends pointing down.
        const double start = c.object == kObject_obj_bullet_sorro_sp3_laser ? 270 + 118 : 270;
        // The turn adds up to 118 degrees, 59 steps of 2, so a start of 388 has settled at 270
        // well before the beam turns active at step 120.
        CInstance* laser = Laser(start, c.width, c.yScale, c.activeTime, c.colour, c.laserTime, c.object);
        ASSERT_NE(laser, nullptr);
        const int32_t id = laser->id;
        double grazeBefore = 0;
        for (int step = 1; step <= c.removedIn + 1; ++step) {
            Harness_CallLog().clear();
            // A hit leaves playerDead at 1. Without putting it back before each step, the first
            // hit would still show in the fading steps, where 0 is expected.
            Variable_Global_Set(kGlobal_playerDead, make_real(0));
            Game().Run(1);
            const bool active = step >= c.firstActive && step <= c.lastActive;
            const double laserTime = c.laserTime - step;
            // An instance that is marked can still be found by its id, so it has to count as gone
            // too.
            const bool alive = CInstance::Find(id) != nullptr && !CInstance::Find(id)->marked;
            if (step >= c.removedIn) {
                EXPECT_FALSE(alive) << "step " << step;
                continue;
            }
            ASSERT_TRUE(alive) << "step " << step;
            EXPECT_EQ(Game().GlobalNumber(kGlobal_playerDead), active ? 1 : 0) << "step " << step;
            const double graze = Game().GlobalNumber(kGlobal_graze);
            // The time is zero or negative while the beam is active. fmod(-3, 3) is -0.0, which
            // compares equal to 0, so the times 0, -3, -6 and so on graze.
            const bool grazed = active && std::fmod(laserTime, 3.0) == 0;
            EXPECT_EQ(graze - grazeBefore, grazed ? 1 : 0) << "step " << step;
            grazeBefore = graze;
            // The warning line and the beam do not share a step: at time 1 the line is drawn, at
            // time 0 the beam has replaced it.
            EXPECT_EQ(Count("draw_line("), laserTime > 0 ? 1u : 0u) << "step " << step;
            // The beam is the laser's own sprite (the player draws its sprites too).
            const std::string beam =
                "draw_sprite_ext(" + std::to_string(static_cast<int>(CInstance::Find(id)->sprite_index)) + ", ";
            EXPECT_EQ(Count(beam), laserTime <= 0 ? 1u : 0u) << "step " << step;
        }
    }
}

TEST_F(LaserAndCancel, TheSpellCardLasersTurnTwoDegreesAStepWhileTheyWarn) {
    CInstance* clockwise = Laser(100, 5, 2, 480, 7, 120, kObject_obj_bullet_sorro_sp3_laser);
    CInstance* counter = Laser(100, 5, 2, 480, 8, 120, kObject_obj_bullet_sorro_sp3_laser_p);
    Game().Run(1);
    EXPECT_FLOAT_EQ(clockwise->direction, 98);
    EXPECT_FLOAT_EQ(counter->direction, 102);
    // That makes 71 steps in all. A steady turn would come to 142 degrees, but 118 are expected:
    // 100 - 118 wraps to 342 and 100 + 118 is 218. The turn therefore stops after 59 steps, when
    // 61 is left of the laser's time.
    Game().Run(70);
    EXPECT_NEAR(clockwise->direction, 342, 1e-3);
    EXPECT_NEAR(counter->direction, 218, 1e-3);
}

TEST_F(LaserAndCancel, AShieldedPlayerOnTheBeamIsNotHitButStillGrazes) {
    world_->PlacePlayer(320, 300);
    world_->Place(kObject_obj_shield_start, 320, 300);
    // With a time of 1 the beam is active from the first step, and an activeTime of 60 keeps the
    // fade far away, so it is the shield that leaves playerDead at 0.
    Laser(270, 3, 1, 60, 8, 1, kObject_obj_sorro_laser);
    Game().Run(4); // laserTime 0 to -3: two grazes (0 and -3)
    EXPECT_EQ(Game().GlobalNumber(kGlobal_playerDead), 0);
    EXPECT_EQ(Game().GlobalNumber(kGlobal_graze), 2);
}

TEST_F(LaserAndCancel, ALaserWhoseTimesAreNotWholeStillGoesAway) {
    // The time keeps its quarter at every step (2.25, 1.25, down to -9.75 and -10.75) and so never
    // equals -10.5. Removal must work by passing the limit, not by meeting it exactly.
    CInstance* laser = Laser(0, 3, 1, 10.5, 8, 2.25, kObject_obj_bullet_laser);
    const int32_t id = laser->id;
    Game().Run(14); // laserTime 2.25 - 13 = -10.75 is past the delete time -10.5
    EXPECT_EQ(CInstance::Find(id), nullptr);
}

TEST_F(LaserAndCancel, BeamsAndBulletsDrawInTheirVariants) {
    struct Case {
        int32_t object;
        int sprite;
        std::string call; // the draw call, alpha at the end; blend mode calls around it or not
        bool additive;
    };
    const Case cases[] = {
        {kObject_obj_bullet_basic, kSprite_spr_bullet_sorro, "draw_sprite_ext(23, 3, 320, 240, 1, 1, 0, 16777215, 0.7)",
         true},
        {kObject_obj_bullet_sorro_1, kSprite_spr_bullet_sorro,
         "draw_sprite_ext(23, 3, 320, 240, 1, 1, 0, 16777215, 0.5)", true},
        {kObject_obj_bullet_basic, kSprite_spr_bullet_ball, "draw_sprite_ext(22, 3, 320, 240, 1, 1, 0, 16777215, 1)",
         false},
        {kObject_obj_bullet_looseLaser, kSprite_spr_bullet_ball,
         "draw_sprite_ext(22, 3, 320, 240, 1, 1, 0, 16777215, 1)", true},
        // Still waiting (alpha 0), so that its wobble has not moved it; drawn at scale 1.
        {kObject_obj_bullet_stage0, kSprite_spr_bullet_ball, "draw_sprite_ext(22, 3, 320, 240, 1, 1, 0, 16777215, 0)",
         false},
    };
    for (const Case& c : cases) {
        world_->Clear();
        // The sixth argument is the wait. The stage0 bullet gets 1, which keeps its alpha at 0 in
        // the one step that is run; the others start at once.
        const Local id = world_->Call(vtl_Script_CreateShotA1,
                                      {Local(320.0), Local(240.0), Local(0.0), Local(0.0), Local(double(c.sprite)),
                                       Local(c.object == kObject_obj_bullet_stage0 ? 1.0 : 0.0), Local(3.0),
                                       Local(double(c.object))});
        CInstance* bullet = world_->Find(id);
        // The stretched x scale separates the variants that draw at the bullet's own scale from
        // stage0, which does not use it.
        bullet->SetImageXScale(2);
        Game().Run(1);
        std::vector<std::string> expected;
        if (c.additive) expected.push_back("draw_set_blend_mode(1)");
        std::string call = c.call;
        // The text "1, 1, 0" is x scale, y scale and angle. One character is replaced, so the
        // expected call reads "2, 1, 0" there.
        if (c.object != kObject_obj_bullet_stage0) call.replace(call.find("1, 1, 0"), 1, "2");
        expected.push_back(call);
        if (c.additive) expected.push_back("draw_set_blend_mode(0)");
        std::vector<std::string> drawn;
        for (const std::string& entry : Harness_CallLog()) {
            // The prefix takes in draw_sprite_ext as well as draw_set_blend_mode, so the
            // comparison also fixes that blending is switched before the sprite and put back after
            // it.
            if (entry.rfind("draw_s", 0) == 0) drawn.push_back(entry);
        }
        EXPECT_EQ(drawn, expected) << c.object;
    }
    // The familiars' beam: additive at 0.75 of its alpha, 1000 / 16 long, yScale thick.
    world_->Clear();
    // A laserTime of 1 reaches 0 in the single step below, the first one that draws the beam
    // instead of the warning line.
    Laser(0, 3, 1, 60, 8, 1, kObject_obj_sorro_laser);
    Game().Run(1);
    const std::vector<std::string> beam(Harness_CallLog().begin(), Harness_CallLog().end());
    const std::vector<std::string> expectedBeam = {"draw_set_colour(16777215)", "draw_set_blend_mode(1)",
                                                   "draw_sprite_ext(19, 8, 320, 100, 62.5, 1, 0, 16777215, 0.75)",
                                                   "draw_set_blend_mode(0)"};
    std::vector<std::string> drawn;
    for (const std::string& entry : beam) {
        if (entry.rfind("draw_", 0) == 0) drawn.push_back(entry);
    }
    EXPECT_EQ(drawn, expectedBeam);
}

TEST_F(LaserAndCancel, DeleteShotAllTurnsBulletsIntoItemsKeepingTheirIdsAndRemovesFamiliars) {
    std::vector<std::pair<int32_t, float>> bullets;
    for (int k = 0; k < 20; ++k) {
        const Local id =
            world_->Call(vtl_Script_CreateShotA1, {Local(100.0 + k * 10), Local(200.0), Local(1.0), Local(0.0),
                                                   Local(double(kSprite_spr_bullet_dot)), Local(0.0), Local(1.0),
                                                   Local(double(kObject_obj_bullet_basic))});
        bullets.push_back({RValue_TruncateInt32(id.real()), 100.0f + k * 10});
    }
    Laser(0, 3, 1, 60, 8, 60, kObject_obj_sorro_laser);
    for (int k = 0; k < 3; ++k) world_->Place(kObject_obj_fam_sorro_non, 50, 50);
    EXPECT_EQ(world_->Call(vtl_Script_DeleteShotAll, {Local(2.0)}).real(), 0);
    EXPECT_EQ(Game().Instances(kObject_bullet_parent).size(), 21u) << "flag 2 changes nothing";
    world_->Call(vtl_Script_DeleteShotAll, {Local(0.0)});
    Game().Run(1);
    EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty());
    EXPECT_TRUE(Game().Instances(kObject_familiar_parent).empty());
    // The laser leaves one item just as a bullet does, and the three familiars leave none: 20 + 1
    // = 21.
    EXPECT_EQ(Game().Instances(kObject_obj_item_cancel).size(), 21u);
    for (const auto& [id, x] : bullets) {
        // Finding the item under the bullet's old id shows that the bullet itself was changed,
        // since a newly created item would have an id of its own.
        CInstance* item = CInstance::Find(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->object_index, kObject_obj_item_cancel);
    }
}

TEST_F(LaserAndCancel, CreatePointsDrawsTwoOffsetsPerItemWithinTheSpread) {
    CInstance* caller = world_->Caller();
    caller->SetPosition(320, 100);
    Random_SetSeed(77);
    world_->Call(vtl_Script_createPoints, {Local(10.0), Local(5.0), Local(0.0), Local(0.0), Local(32.0)});
    // The script works with the caller's own variable i; after 10 points and 5 powers it stands at
    // 5.
    EXPECT_EQ(as_real(GameHarness::Variable(caller, kSelf_i)), 5);
    const std::vector<CInstance*> points = Game().Instances(kObject_obj_item_point);
    const std::vector<CInstance*> powers = Game().Instances(kObject_obj_item_power);
    ASSERT_EQ(points.size(), 10u);
    ASSERT_EQ(powers.size(), 5u);
    // The same draws by hand: y offset first, then x.
    Random_SetSeed(77);
    std::vector<std::pair<float, float>> expected;
    for (int k = 0; k < 15; ++k) {
        // A draw between 0 and 1 becomes an offset between -32 and 32. The order of these two
        // lines matters: each takes the next number of the sequence, so swapping them would
        // exchange the x and y offsets.
        const double dy = -32 + Random_Real(1.0) * 64;
        const double dx = -32 + Random_Real(1.0) * 64;
        expected.push_back({static_cast<float>(320 + dx), static_cast<float>(100 + dy)});
    }
    std::vector<CInstance*> items = points;
    // Points are made before powers, so items 0 to 9 belong to the first ten pairs and 10 to 14 to
    // the other five. No step has run since the script, so the items still stand where they were
    // created.
    items.insert(items.end(), powers.begin(), powers.end());
    for (size_t k = 0; k < items.size(); ++k) {
        EXPECT_FLOAT_EQ(items[k]->x, expected[k].first) << k;
        EXPECT_FLOAT_EQ(items[k]->y, expected[k].second) << k;
    }
    const uint32_t next = Random_Next();
    Random_SetSeed(77);
    for (int k = 0; k < 30; ++k) Random_Next();
    EXPECT_EQ(Random_Next(), next) << "exactly two draws per item";
    // The bomb piece is expected at the caller's own x of 320 although the spread is 64, so its x
    // takes no random offset.
    world_->Call(vtl_Script_createPoints, {Local(0.0), Local(0.0), Local(1.0), Local(1.0), Local(64.0)});
    ASSERT_EQ(Game().Instances(kObject_obj_item_lifePiece).size(), 1u);
    EXPECT_FLOAT_EQ(Game().Instances(kObject_obj_item_bombPiece)[0]->x, 320);
}

} // namespace
