// The player's shots in the running game room, against stand-in enemies: which shots end on a
// target in their End Step (counted once by the target's collision in the same step), which pass
// through and score every step, the target kinds, the pause, leaving the room, the homing
// shot's retargeting and the buster's gravity, cap and frames. Also the second character's shot,
// tested in its Step before it moves.
#include "game/player/Shot_Fixture.h"

#include "builtins/Builtin_Direct_Math.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Commands.h"

#include <cmath>

namespace {

// Every target stands at this point unless a test says otherwise. The room's y grows downward and
// direction 90 points up, so a shot placed at a larger y with direction 90 flies toward it.
constexpr float kBossX = 320, kBossY = 200;

// One kind of shot that its End Step removes when it overlaps a target, paired with the global
// that holds the particle type of its burst.
struct EndingShot {
    const char* name;
    int32_t object;
    GlobalSlot particle;
};
// The main shot and the homing shot share partAmu, so for those two rows the particle check shows
// that a burst came, not which of the two shots made it.
const EndingShot kEndingShots[] = {
    {"main shot", kObject_obj_velka_shot, kGlobal_partAmu},
    {"second shot", kObject_obj_velkaA_shot2, kGlobal_partArrow},
    {"needle", kObject_obj_velka_needle, kGlobal_partNeedle},
    {"homing shot", kObject_obj_velka_shot_homing, kGlobal_partAmu},
    {"buster", kObject_obj_velka_buster, kGlobal_partBuster},
};

// Adds nothing to ShotSuite; it only gives these tests their own suite name. Tests that loop over
// cases call SetUp() themselves at the top of each round, because score, contacts and the call log
// must start from zero for every case, and exact counts such as 10 or 1 fail if a round skips that
// call.
class PlayerShotHits : public ShotSuite {};

// Each shot starts 130 below the target and rises 16 a step, so the limit of 20 steps (320 of
// travel) is only reached when the shot misses or is never removed.
TEST_F(PlayerShotHits, ShotsEndingOnATargetAreCountedOnceInTheStepTheirEndStepRemovesThem) {
    for (const EndingShot& c : kEndingShots) {
        SetUp();
        Make(kBoss, kBossX, kBossY);
        CInstance* shot = Make(c.object, kBossX, 330, 90, 16);
        // The id is taken while the shot lives, because contacts are looked up by id after the
        // shot has been removed.
        const int32_t id = shot->id;
        int steps = 0;
        while (Alive(shot) && steps < 20) {
            Steps(1);
            ++steps;
            // A shot that survives a step must not have been counted in it: the contact and the
            // removal have to fall in the same step, or the target could count the shot a second
            // time.
            if (Alive(shot)) {
                EXPECT_EQ(Contacts(id), 0) << c.name << ": counted but not removed at step " << steps;
            }
        }
        EXPECT_FALSE(Alive(shot)) << c.name;
        EXPECT_EQ(Contacts(id), 1) << c.name;
        EXPECT_EQ(Score(), 10) << c.name;
        EXPECT_EQ(Bursts(c.particle), 1) << c.name;
        // Counts bursts of any particle type, so together with the line above it shows that the
        // one burst had the expected type and that no other was made.
        EXPECT_EQ(Calls("part_particles_create("), 1) << c.name;
    }
}

// Covers the two shots that stay alive on a target: first resting on it to show the score per
// step, then rising into it to show in which step the scoring starts.
TEST_F(PlayerShotHits, PassThroughShotsScoreInEveryStepTheyStartOverATargetAndFlyOn) {
    for (int32_t object : {kObject_obj_velka_shot_orb, kObject_obj_velka_shot_laser}) {
        SetUp();
        Make(kBoss, kBossX, kBossY);
        // Speed 0 keeps the shot on the target, so every one of the 5 steps starts with an
        // overlap: 5 steps at 10 points give 50, with 5 contacts.
        CInstance* shot = Make(object, kBossX, kBossY, 90, 0);
        Steps(5);
        EXPECT_TRUE(Alive(shot)) << object;
        EXPECT_EQ(Score(), 50) << object;
        EXPECT_EQ(Contacts(shot->id), 5) << object;
        EXPECT_EQ(Calls("part_particles_create("), 0) << object;

        // Its test comes before the step's move: in the step in which the target first sees it
        // (after the move) it has not scored yet; it scores from the next step on.
        SetUp();
        Make(kBoss, kBossX, kBossY);
        // 120 below at 4 a step means 160 of travel within the limit of 40 steps, enough to reach
        // the target's centre.
        CInstance* rising = Make(object, kBossX, kBossY + 120, 90, 4);
        int steps = 0;
        while (Contacts(rising->id) == 0 && steps < 40) {
            Steps(1);
            ++steps;
        }
        // An assert, because it also catches a loop that ran out of steps without a contact, in
        // which case the score checks below would mean nothing.
        ASSERT_EQ(Contacts(rising->id), 1) << object;
        EXPECT_EQ(Score(), 0) << object;
        // This step's test sees the overlap left by the previous step's move, which is why the
        // first 10 points come one step after the first contact.
        Steps(1);
        EXPECT_EQ(Score(), 10) << object;
        EXPECT_EQ(rising->image_angle, 90) << "the picture follows the direction";
    }
}

TEST_F(PlayerShotHits, TargetKindsScoreOnceAndOnlyEnemiesAndHittableFamiliarsCount) {
    struct Case {
        const char* name;
        std::vector<int32_t> targets;
        // This also decides the other expectations: a score of 0 means that the shot lives on and
        // no burst is made, a positive score that it is gone after one burst.
        double score;
    };
    // The first row puts two targets on one spot and still expects 10, so the score is given per
    // shot and step, not per target touched.
    const Case cases[] = {
        {"boss and familiar at once", {kBoss, kFamiliar}, 10},
        {"in-between enemy", {kInBetween}, 10},
        {"hittable familiar", {kFamiliar}, 10},
        {"familiar that cannot be hit", {kObject_obj_fam_sorro_non}, 0},
        {"nothing", {}, 0},
    };
    for (int32_t object : {kObject_obj_velka_shot, kObject_obj_velka_needle, kObject_obj_torvi_shot}) {
        for (const Case& c : cases) {
            SetUp();
            for (int32_t target : c.targets) Make(target, kBossX, kBossY);
            // With speed 0 on the same point as the targets the overlap exists from the start, so
            // one step is enough whether the shot tests itself before or after its move.
            CInstance* shot = Make(object, kBossX, kBossY, 90, 0);
            Steps(1);
            EXPECT_EQ(Score(), c.score) << object << " " << c.name;
            EXPECT_EQ(Alive(shot), c.score == 0) << object << " " << c.name;
            EXPECT_EQ(Calls("part_particles_create("), c.score > 0 ? 1 : 0) << object << " " << c.name;
        }
    }
}

// The shot rests on a target throughout, so only the pause can hold the score back. After three
// paused steps and one live step the total is 10, not 40: paused steps are not made up for later,
// which matters most for the orb shot, as it would score in each of them.
TEST_F(PlayerShotHits, APausedShotNeitherScoresNorEndsUntilPlayResumes) {
    for (int32_t object : {kObject_obj_velka_shot, kObject_obj_velka_shot_orb, kObject_obj_torvi_shot}) {
        SetUp();
        Make(kBoss, kBossX, kBossY);
        CInstance* shot = Make(object, kBossX, kBossY, 90, 0);
        Pause(true);
        Steps(3);
        EXPECT_EQ(Score(), 0) << object;
        EXPECT_TRUE(Alive(shot)) << object;
        Pause(false);
        Steps(1);
        EXPECT_EQ(Score(), 10) << object;
    }
}

// With a centred 16 x 16 picture, the shot from y 20 stands at 4 after one step, its box from
// about -4 to 12 and so still partly in the room. The shot from y 4 stands at -12, its box ending
// at about -4, and is gone. One more step brings the first shot to that same place.
TEST_F(PlayerShotHits, ShotsEndInTheStepTheirBoxLeavesTheRoomAndNotBefore) {
    for (int32_t object : {kObject_obj_velka_shot, kObject_obj_velka_shot_orb, kObject_obj_velkaA_shot2,
                           kObject_obj_velka_shot_homing, kObject_obj_velka_needle, kObject_obj_torvi_shot}) {
        SetUp();
        // 16 x 16 pictures centred on the shot (the needle's lies along its direction, ahead).
        CInstance* inside = Make(object, 200, 20, 90, 16);
        CInstance* leaving = Make(object, 260, 4, 90, 16);
        Steps(1);
        EXPECT_TRUE(Alive(inside)) << object << " box still reaching into the room";
        EXPECT_FALSE(Alive(leaving)) << object;
        Steps(1);
        EXPECT_FALSE(Alive(inside)) << object;
    }
}

// Checks the flight with no enemy, the aim at the nearest of two enemies over six steps, and that
// familiars are not aimed at. Without an enemy the shot goes from y 400 to 400 - 2 * 16 = 368.
TEST_F(PlayerShotHits, TheHomingShotTurnsAtTheNearestEnemyEveryStepAndFliesAt16) {
    CInstance* shot = Make(kObject_obj_velka_shot_homing, 320, 400);
    EXPECT_EQ(shot->direction, 90) << "straight up from its creation";
    Steps(2);
    EXPECT_EQ(shot->direction, 90);
    EXPECT_EQ(shot->speed, 16);
    EXPECT_NEAR(shot->y, 368, 1e-3) << "up at 16 with no enemy";

    CInstance* left = Make(kInBetween, 150, 300);
    CInstance* right = Make(kInBetween, 560, 200);
    for (int step = 0; step < 6; ++step) {
        if (step == 3) right->SetPosition(560, 360); // the right one comes nearer
        // The expected aim is worked out from the positions before the step, since the shot turns
        // first and moves afterwards. Reading them after Steps(1) would give the angle from the
        // wrong point.
        const float x = shot->x, y = shot->y;
        const float dl = std::hypot(left->x - x, left->y - y), dr = std::hypot(right->x - x, right->y - y);
        // The nearer enemy is found anew in each round instead of being fixed in the test, so the
        // enemies can be moved without rewriting the expectations.
        const CInstance* nearest = dl < dr ? left : right;
        Steps(1);
        EXPECT_NEAR(shot->direction, Direct_point_direction(x, y, nearest->x, nearest->y), 1e-3) << step;
        EXPECT_EQ(shot->image_angle, shot->direction) << step;
    }

    SetUp(); // a world of familiars only: nothing to home on
    Make(kFamiliar, 100, 400);
    CInstance* loner = Make(kObject_obj_velka_shot_homing, 320, 400);
    Steps(1);
    // The familiar stands level with the shot on its left, so homing on it would have given
    // direction 180 instead of 90.
    EXPECT_EQ(loner->direction, 90) << "familiars draw no homing shot";
}

// The enemy is level with the shot, 220 to its left, so the aim is exactly 180 and three steps of
// 16 never reach it. Once it is destroyed the shot does not fall back to its starting direction of
// 90, but flies on to the left at full speed.
TEST_F(PlayerShotHits, TheHomingShotKeepsTheDirectionOfAnEnemyThatIsGone) {
    CInstance* enemy = Make(kInBetween, 100, 400);
    CInstance* shot = Make(kObject_obj_velka_shot_homing, 320, 400);
    Steps(1);
    EXPECT_NEAR(shot->direction, 180, 1e-3);
    Command_InstanceDestroy(enemy);
    Steps(2);
    EXPECT_NEAR(shot->direction, 180, 1e-3);
    EXPECT_NEAR(shot->hspeed, -16, 1e-3);
}

// Follows two busters at once: one without sideways speed, for exact vertical numbers, and one
// pushed sideways, whose direction changes from step to step, to show when the picture is turned.
TEST_F(PlayerShotHits, TheBusterRisesUnderUpwardGravityWithItsSpeedCappedAndItsPictureAlongItsPath) {
    CInstance* still = Make(kObject_obj_velka_buster, 200, 470);
    EXPECT_EQ(still->image_angle, 90);
    EXPECT_EQ(still->gravity, 0.5f);
    EXPECT_EQ(still->gravity_direction, 90);
    CInstance* sideways = Make(kObject_obj_velka_buster, 400, 470);
    sideways->SetHSpeed(3);
    float lastDirection = sideways->direction;
    // The still buster covers about 396 in 40 steps and so stays in the room from y 470; the Alive
    // test only guards the reads if that ever changes.
    for (int step = 1; step <= 40 && Alive(still); ++step) {
        Steps(1);
        // Each step adds 0.5 upward until the cap: 33 * 0.5 = 16.5, so from step 33 on the speed
        // stays at -16.5.
        EXPECT_NEAR(still->vspeed, -0.5f * std::min(step, 33), 1e-4) << step;
        EXPECT_LE(still->speed, 16.5f) << step;
        EXPECT_NEAR(still->hspeed, 0, 1e-5) << step;
        EXPECT_EQ(still->image_angle, 90) << step;
        if (Alive(sideways)) {
            // The cap limits the whole speed, not just the vertical part. At step 29 the speed is
            // about 14.8 (3 sideways, 14.5 up), still below 16.5; at step 33 it would be about
            // 16.8, and then the sideways 3 shrinks too.
            if (step < 30) {
                EXPECT_NEAR(sideways->hspeed, 3, 1e-5) << "until the cap scales the motion down";
            }
            // The picture lags one step behind the direction, because gravity and the move change
            // the direction after the Step event has copied it.
            EXPECT_EQ(sideways->image_angle, lastDirection) << "turned in the Step, before the move";
            lastDirection = sideways->direction;
        }
    }
    // Shows that the path really bent: the direction starts at 0 and passes 45 once the upward
    // speed is greater than 3, at step 7.
    EXPECT_GT(lastDirection, 45);
}

TEST_F(PlayerShotHits, TheBusterDrawsFrameZeroForElevenStepsThenFrameOne) {
    CInstance* buster = Make(kObject_obj_velka_buster, 200, 470);
    buster->gravity = 0; // kept on screen
    for (int step = 1; step <= 13; ++step) {
        // Cleared in every round so that the log holds the draw of this step alone and its size
        // can be checked to be 1.
        Harness_CallLog().clear();
        Steps(1);
        const std::vector<std::string> drawn = Player_Calls({"draw_sprite_ext(14, "});
        ASSERT_EQ(drawn.size(), 1u) << step;
        EXPECT_EQ(drawn[0],
                  std::string("draw_sprite_ext(14, ") + (step < 12 ? "0" : "1") + ", 200, 470, 1, 1, 90, 16777215, 1)")
            << step;
    }
}

// This shot scores through its own test against targets and not through a collision seen by the
// target, so it is checked by score, burst and removal, while the contact count has to stay 0.
TEST_F(PlayerShotHits, TheSecondCharactersShotIsTestedInItsStepBeforeItMoves) {
    CInstance* boss = Make(kBoss, kBossX, kBossY);
    CInstance* shot = Make(kObject_obj_torvi_shot, kBossX, kBossY + 120, 90, 4);
    int steps = 0;
    // Stops at the first step that leaves the two overlapping after the move. The limit of 60
    // steps allows 240 of travel for a distance of 120.
    while (Alive(shot) && !Collision_Instance(shot, boss, true) && steps < 60) {
        Steps(1);
        ++steps;
    }
    // Over the boss after its move, but its test ran before it.
    ASSERT_TRUE(Alive(shot));
    EXPECT_EQ(Score(), 0);
    // Kept for the failure message, since the shot should be gone after the next step.
    const float y = shot->y;
    Steps(1);
    EXPECT_FALSE(Alive(shot)) << "removed where it stood, at " << y;
    EXPECT_EQ(Score(), 10);
    EXPECT_EQ(Bursts(kGlobal_partAmu), 1);
    EXPECT_EQ(AllContacts(), 0) << "nothing collides with it";
}

} // namespace
