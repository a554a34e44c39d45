// The second player character in the running game room: its set-up, its live controls and
// movement with the HUD frame as its wall, the shot volleys, its four beams (creation, steering,
// growth, scoring and fading), the fixed X bomb, the hit and the death freeze, and its drawing.
#include "game/player/Shot_Fixture.h"

#include "game/Game_Keys.h"
#include "scripts/Effect_Sparks.h"
#include "world/Instance_Commands.h"

#include <cmath>

namespace {

// The expected positions written as plain numbers in the tests, such as shots at 312 and 328 or
// beams at 296 and 344, are offsets from this point and have to change with it.
constexpr float kX0 = 320, kY0 = 416;

// Runs the character as a real instance in the game room. Most tests spawn it, hold keys with
// Hold, run whole steps and then read its variables, the instances it made and the call log; Draw
// instead calls the draw event directly.
class Torvi : public ShotSuite {
protected:
    // The character at (x, y); with `settle` one step without keys has run and the spawn shield
    // is gone, so that it can be hit and can bomb.
    static CInstance* Spawn(float x = kX0, float y = kY0, bool settle = true) {
        CInstance* torvi = Known(game->Create(kObject_obj_player_torvi, x, y));
        if (settle) {
            // The shield has to go before the step runs, because the character is created
            // invincible and this step can only clear that when no shield is left.
            for (CInstance* shield : Of(kObject_obj_shield_bomb)) Command_InstanceDestroy(shield);
            Steps(1);
        }
        // Creating the character makes instances too; clearing the log here lets tests count only
        // what comes after the spawn.
        Harness_CallLog().clear();
        return torvi;
    }
    static double Var(CInstance* instance, InstanceSlot slot) { return Player_Number(instance, slot); }
    // Turns an id stored in an instance variable back into the instance. Instances already marked
    // for destruction are passed over, and an id that matches nothing, such as the -4 of an empty
    // slot, gives null.
    static CInstance* ById(double id) {
        for (CInstance* instance : game->AllInstances()) {
            if (instance->id == static_cast<int32_t>(id) && !instance->marked) return Known(instance);
        }
        return nullptr;
    }
    // Calls the draw event without running a step, so variables set by a test reach the drawing
    // unchanged. The log is cleared first and the result holds only sprite draws, in order.
    static std::vector<std::string> Draw(CInstance* torvi) {
        Harness_CallLog().clear();
        vtl_Object_obj_player_torvi_Draw_0(torvi, torvi);
        return Player_Calls({"draw_sprite_ext("});
    }
};

TEST_F(Torvi, CreateSetsItsStateAndMakesTheSpawnShieldAndTheGrazeBox) {
    // Set beforehand so that the 0 expected below shows that creation resets it, and not merely
    // that it was never set.
    Player_SetGlobal(kGlobal_playerDead, 1);
    CInstance* torvi = Spawn(kX0, kY0, false);
    for (InstanceSlot slot : {kSelf_shot, kSelf_focus, kSelf_focusTime, kSelf_hori, kSelf_vert, kSelf_lheld,
                              kSelf_rheld, kSelf_uheld, kSelf_dheld, kSelf_nheld, kSelf_deathTimer})
        EXPECT_EQ(Var(torvi, slot), 0) << slot;
    // -4 is GameMaker's noone: no beam exists yet in any of the four slots.
    for (InstanceSlot slot : {kSelf_laser, kSelf_laser2, kSelf_laser3, kSelf_laser4})
        EXPECT_EQ(Var(torvi, slot), -4) << slot;
    EXPECT_EQ(Var(torvi, kSelf_invincible), 1);
    EXPECT_EQ(Var(torvi, kSelf_pausable), 1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0);
    EXPECT_EQ(Of(kObject_obj_shield_start).size(), 1u);
    EXPECT_EQ(Of(kObject_obj_graze_hitbox).size(), 1u);

    // The first step without keys: every counter is a let-go; the shield keeps it invincible.
    Steps(1);
    // The direction counters go from 0 to -1 in a step without their key, while nheld counts up
    // the steps with no direction key held.
    for (InstanceSlot slot : {kSelf_lheld, kSelf_rheld, kSelf_uheld, kSelf_dheld})
        EXPECT_EQ(Var(torvi, slot), -1) << slot;
    EXPECT_EQ(Var(torvi, kSelf_nheld), 1);
    EXPECT_EQ(torvi->image_angle, 3);
    EXPECT_EQ(Var(torvi, kSelf_invincible), 1);
}

TEST_F(Torvi, MovesBySpeedsFromTheLiveKeys) {
    // A diagonal scales both axes by the square root of one half, so 4.2 becomes about 2.97 on
    // each and the total speed stays 4.2.
    const double d = 4.2 * std::sqrt(0.5), f = 2.25;
    struct Case {
        const char* name;
        std::vector<int> keys;
        int steps;
        double hspeed, vspeed;
    };
    // The last three rows pin down opposite keys. Pressed in the same step, left and right cancel;
    // from the second step right wins. With up held as well, the diagonal scaling does not apply
    // and both axes get the full 4.2.
    const Case cases[] = {
        {"right", {kRight}, 2, 4.2, 0},
        {"diagonal", {kRight, kUp}, 2, d, -d},
        {"focused left", {kShift, kLeft}, 2, -f, 0},
        {"left and right pressed together: still", {kLeft, kRight}, 1, 0, 0},
        {"left and right held on: right", {kLeft, kRight}, 2, 4.2, 0},
        {"left, right and up held: both axes at full speed", {kLeft, kRight, kUp}, 2, 4.2, -4.2},
    };
    for (const Case& c : cases) {
        SetUp();
        CInstance* torvi = Spawn();
        Hold(c.keys);
        Steps(c.steps);
        EXPECT_NEAR(torvi->hspeed, c.hspeed, 1e-5) << c.name;
        EXPECT_NEAR(torvi->vspeed, c.vspeed, 1e-5) << c.name;
        // The position changes by the new speed within the same step, so the keys act without a
        // step of delay.
        EXPECT_NEAR(torvi->x - torvi->xprevious, c.hspeed, 1e-4) << c.name;
    }
}

TEST_F(Torvi, LettingGoStopsTheAxisOnceAndOtherControllersReadNothing) {
    CInstance* torvi = Spawn();
    Hold({kLeft, kRight});
    Steps(2);
    // Only left is let go while right stays down, so the stop comes from left's release and not
    // from a lack of keys.
    Hold({kRight});
    Steps(1);
    EXPECT_EQ(torvi->hspeed, 0) << "the let-go of left comes after right's held rule";
    Steps(1);
    EXPECT_NEAR(torvi->hspeed, 4.2, 1e-5);

    Player_SetGlobal(kGlobal_controller, 2);
    // With the keyboard in use, letting go would stop the character. Here the release goes unseen,
    // so the speed set earlier carries on.
    Hold({});
    Steps(2);
    EXPECT_NEAR(torvi->hspeed, 4.2, 1e-5) << "no control is read: the speeds stay";
    Player_SetGlobal(kGlobal_controller, 1);
    Hold({kLeft});
    Steps(1);
    // The left key is down, yet the result is 0 and not -4.2, which tells this mode apart from the
    // one above, where the old speed stays.
    EXPECT_EQ(torvi->hspeed, 0) << "gamepad mode without a pad: the keys do not move it";
}

// The counter grows by 1 for every held step with no upper limit, but the first step after the
// release brings it from 100 straight to 7, and from there it falls by 1. A long hold therefore
// takes no longer to fade than a short one.
TEST_F(Torvi, FocusRampsWithoutLimitAndFallsBackFromSeven) {
    CInstance* torvi = Spawn();
    Hold({kShift});
    Steps(100);
    EXPECT_EQ(Var(torvi, kSelf_focusTime), 100);
    EXPECT_EQ(Var(torvi, kSelf_focus), 1);
    Hold({});
    Steps(1);
    EXPECT_EQ(Var(torvi, kSelf_focusTime), 7);
    Steps(1);
    EXPECT_EQ(Var(torvi, kSelf_focusTime), 6);
    EXPECT_EQ(Var(torvi, kSelf_focus), 0);
}

TEST_F(Torvi, TheHudFrameIsItsWall) {
    struct Case {
        const char* name;
        float x, y;
        int key;
        int away;
    };
    // 40 is the key code of the down arrow: it pushes against the bottom wall and leads away from
    // the top one.
    for (const Case& c : {Case{"right", 500, 300, kRight, kLeft}, Case{"left", 140, 300, kLeft, kRight},
                          Case{"top", 320, 60, kUp, 40}, Case{"bottom", 320, 420, 40, kUp}}) {
        SetUp();
        CInstance* torvi = Spawn(c.x, c.y);
        Hold({c.key});
        // Each start is about 44 from its wall and 30 steps at 4.2 cover 126, so the character
        // presses against the frame for many steps before it is checked.
        Steps(30);
        // The window of the frame is x 95 to 544, y 15 to 464; the mask covers x - 2 to x.
        EXPECT_GE(torvi->x, 97) << c.name;
        EXPECT_LE(torvi->x, 544) << c.name;
        EXPECT_GE(torvi->y, 17) << c.name;
        EXPECT_LE(torvi->y, 464) << c.name;
        // The key is still held here, so the speed is 0 because of the wall and not because of a
        // release.
        EXPECT_EQ(torvi->hspeed, 0) << c.name;
        EXPECT_EQ(torvi->vspeed, 0) << c.name;
        const float x = torvi->x, y = torvi->y;
        Hold({c.away});
        Steps(2); // the let-go of the wall key stops the axis for one step
        EXPECT_NE(std::hypot(torvi->x - x, torvi->y - y), 0) << c.name << ": moving away is free";
    }
}

TEST_F(Torvi, VolleysComeOnEverySixthHeldStepByPower) {
    struct Case {
        double pwr;
        std::vector<std::string> volley;
        std::vector<float> directions;
    };
    const std::vector<std::string> pair = {"instance_create(312, 416, 57)", "instance_create(328, 416, 57)"};
    const std::vector<std::string> four = {"instance_create(312, 416, 57)", "instance_create(328, 416, 57)",
                                           "instance_create(320, 416, 57)", "instance_create(320, 416, 57)"};
    const std::vector<float> up = {90, 90}, fan = {90, 90, 84, 96};
    // 127.9 and 128 lie on either side of the change from two shots to four, 200 shows that power
    // above 128 still fires the full volley, and -1 that negative power fires nothing and makes no
    // sound.
    for (const Case& c :
         {Case{0, pair, up}, Case{127.9, pair, up}, Case{128, four, fan}, Case{200, four, fan}, Case{-1, {}, {}}}) {
        SetUp();
        CInstance* torvi = Spawn();
        Player_SetGlobal(kGlobal_pwr, c.pwr);
        Hold({kZ});
        // The counter reaches 5 without a shot; the volley comes in the step that brings it to 6.
        Steps(5);
        // Both volleys begin with the shot at x 312, so this prefix finds either of them.
        EXPECT_EQ(Calls("instance_create(312"), 0) << c.pwr;
        EXPECT_EQ(Var(torvi, kSelf_shot), 5);
        Harness_CallLog().clear();
        const std::vector<int32_t> before = Player_Ids();
        Steps(1);
        EXPECT_EQ(Player_Calls({"instance_create("}), c.volley) << c.pwr;
        EXPECT_EQ(Calls("audio_play_sound(21,"), c.volley.empty() ? 0 : 1) << c.pwr;
        std::vector<float> directions;
        for (const Made& made : Player_MadeSince(before)) {
            // Other instances may be made in the same step, so only the shots themselves are
            // compared.
            if (made.object != kObject_obj_torvi_shot) continue;
            directions.push_back(made.direction);
            EXPECT_EQ(made.speed, 16);
            EXPECT_EQ(made.imageAngle, made.direction);
        }
        EXPECT_EQ(directions, c.directions) << c.pwr;
        // Six more held steps bring a second volley. The first shots have risen by less than 100
        // from y 416 by then and are still in the room, so the count is exactly double.
        Steps(6);
        EXPECT_EQ(Of(kObject_obj_torvi_shot).size(), 2 * c.volley.size()) << c.pwr;
        Hold({});
        Steps(1);
        EXPECT_EQ(Var(torvi, kSelf_shot), 0);
    }
}

// Creation and steering are separate: the first held step only places the beams, and each later
// step moves them with the character and sets their lean anew from the focus key.
TEST_F(Torvi, FullPowerMakesFourBeamsOnTheFirstHeldStepAndSteersThemAfter) {
    CInstance* torvi = Spawn();
    Player_SetGlobal(kGlobal_pwr, 128);
    Hold({kZ});
    Steps(1);
    // One beam: the slot that holds its id, its start, and its direction when made, when steered
    // without focus and when steered with focus.
    struct Expect {
        InstanceSlot slot;
        float x, y, made, unfocused, focused;
    };
    // The first two stand 24 to either side and lean outward by 4 degrees, turning inward under
    // focus; the other two stand 12 to either side, 24 higher, and point straight up in both
    // cases.
    const Expect beams[4] = {{kSelf_laser, 296, 416, 94, 94, 86},
                             {kSelf_laser2, 344, 416, 86, 86, 94},
                             {kSelf_laser3, 308, 392, 90, 90, 90},
                             {kSelf_laser4, 332, 392, 90, 90, 90}};
    for (const Expect& e : beams) {
        CInstance* beam = ById(Var(torvi, e.slot));
        ASSERT_NE(beam, nullptr) << e.slot;
        EXPECT_EQ(beam->object_index, kObject_obj_torvi_laser);
        EXPECT_EQ(beam->x, e.x);
        EXPECT_EQ(beam->y, e.y);
        EXPECT_EQ(beam->direction, e.made);
    }
    // Steered from the second step: follows the character, leans by focus, sparks at the root.
    Hold({kZ, kShift});
    Steps(1);
    for (const Expect& e : beams) EXPECT_EQ(ById(Var(torvi, e.slot))->direction, e.focused) << e.slot;
    EXPECT_EQ(Calls("part_particles_create("), 4) << "four sparks, one burst per beam";
    // Taken once the sparks have been made, so that the 60 steps that follow would show any
    // further particle type as a higher count.
    const size_t types = game::EffectSparks_TypeCount();
    Hold({kZ, kRight});
    Steps(60);
    for (const Expect& e : beams) {
        CInstance* beam = ById(Var(torvi, e.slot));
        EXPECT_EQ(beam->direction, e.unfocused) << e.slot;
        // The beam is placed where the character stood before this step's move, so it trails by
        // one step; e.x - kX0 turns the table's start back into an offset, for example 344 - 320 =
        // 24.
        EXPECT_EQ(beam->x, torvi->xprevious + (e.x - kX0)) << "placed before the character's move";
    }
    EXPECT_EQ(game::EffectSparks_TypeCount(), types) << "the sparks reuse one particle type";
    EXPECT_GT(types, 0u);
}

TEST_F(Torvi, ABeamGrowsToItsFullLengthAndFadesOnceTheKeyIsUp) {
    CInstance* torvi = Spawn();
    Player_SetGlobal(kGlobal_pwr, 128);
    Hold({kZ});
    Steps(1);
    CInstance* beam = ById(Var(torvi, kSelf_laser));
    ASSERT_NE(beam, nullptr);
    for (int live = 1; live <= 64; ++live) {
        Steps(1);
        // The length starts at 16 and grows by 16 a step: 16 + 16 * 62 = 1008 at step 62. The loop
        // runs to 64 so that the last two rounds show the length staying there.
        ASSERT_EQ(Var(beam, kSelf_size), std::min(16 + 16 * live, 1008)) << live;
        ASSERT_EQ(Var(beam, kSelf_anim), live);
        ASSERT_NEAR(beam->image_alpha, 0.9, 1e-6);
    }
    Hold({});
    for (int fade = 1; fade <= 17; ++fade) {
        EXPECT_EQ(Var(beam, kSelf_size), 1008) << "it keeps its length while fading";
        Steps(1);
        ASSERT_TRUE(Alive(beam)) << fade;
        ASSERT_EQ(Var(beam, kSelf_death), 1);
        // The new press comes while the old beam is fading. The old one must go on losing 0.05 a
        // step, and the press makes new beams beside it.
        if (fade == 3) Hold({kZ}); // pressing again does not revive it
        ASSERT_NEAR(beam->image_alpha, 0.9 - 0.05 * fade, 1e-5) << fade;
    }
    // After 17 steps 0.05 is left; the eighteenth takes the alpha to 0 and the beam is destroyed.
    Steps(1);
    EXPECT_FALSE(Alive(beam)) << "18 steps from 0.9";
    // The first four beams are gone by now, so all four found here come from the second press.
    EXPECT_EQ(Of(kObject_obj_torvi_laser).size(), 4u) << "the new press made four new beams";
}

TEST_F(Torvi, BeamsScoreWhileCrossingEnemiesMarkThemAndFadeFromHalfAlpha) {
    CInstance* torvi = Spawn();
    Player_SetGlobal(kGlobal_pwr, 128);
    // Both enemies stand in the path of the beams, so a beam that scored once for each enemy would
    // exceed the total expected below.
    Make(kBoss, 320, 370); // across all four beams
    Make(kInBetween, 300, 300);
    Hold({kZ});
    Steps(4); // long enough to reach the boss
    // The score is measured as a difference because the steps in which the beams grow toward the
    // boss may already have scored.
    const double before = Score();
    Steps(3);
    EXPECT_EQ(Score() - before, 3 * 4 * 10) << "10 per beam per step, however many it crosses";
    CInstance* beam = ById(Var(torvi, kSelf_laser3));
    // A beam that touches an enemy is drawn at alpha 0.5 instead of 0.9, so when the key is let go
    // its fade starts from there.
    EXPECT_NEAR(beam->image_alpha, 0.5, 1e-6);
    EXPECT_EQ(Of(kObject_obj_torvi_laser_hitbox).size(), 4u) << "one marker per beam on one enemy";
    EXPECT_EQ(AllContacts(), 0) << "nothing collides with a beam";
    Hold({});
    // Nine steps of 0.05 leave 0.05 of the 0.5; the tenth removes the beam, and its markers are
    // gone with it.
    Steps(9);
    EXPECT_TRUE(Alive(beam));
    Steps(1);
    EXPECT_FALSE(Alive(beam)) << "10 steps from 0.5";
    EXPECT_TRUE(Of(kObject_obj_torvi_laser_hitbox).empty());
}

// The fire key stays down the whole time, so the beams end because their character is missing and
// not because of a release.
TEST_F(Torvi, BeamsFadeWhenTheCharacterIsGone) {
    CInstance* torvi = Spawn();
    Player_SetGlobal(kGlobal_pwr, 128);
    Hold({kZ});
    Steps(2);
    CInstance* beam = ById(Var(torvi, kSelf_laser));
    Command_InstanceDestroy(torvi);
    Steps(1);
    EXPECT_EQ(Var(beam, kSelf_death), 1);
}

TEST_F(Torvi, OnlyTheXKeyBombsAndOnlyWithoutAShield) {
    CInstance* torvi = Spawn();
    // Moves the configured bomb key to A, so that the two presses below tell the configured key
    // from the fixed X key.
    Player_SetGlobalAt(kGlobal_control, 5, kA);
    Hold({kA});
    Steps(1);
    EXPECT_TRUE(Of(kObject_obj_shield_bomb).empty()) << "the configured bomb key does not bomb";
    Hold({kX});
    Steps(1);
    EXPECT_EQ(Of(kObject_obj_shield_bomb).size(), 1u);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 2);
    EXPECT_EQ(Var(torvi, kSelf_invincible), 1);
    // The log has been filling since the spawn, so this also shows that the press of A created
    // nothing.
    EXPECT_EQ(Calls("instance_create("), 1) << "the shield alone, no bomb object";
    // X stays held through these steps, so only the living shield keeps a second bomb from being
    // spent.
    Steps(5);
    EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 2) << "no second bomb while the shield lives";

    SetUp();
    CInstance* empty = Spawn();
    Player_SetGlobal(kGlobal_bombs, 0);
    Hold({kX});
    Steps(1);
    EXPECT_TRUE(Of(kObject_obj_shield_bomb).empty());
    // Without a bomb left the press must not grant protection either, so the character stays open
    // to hits.
    EXPECT_EQ(Var(empty, kSelf_invincible), 0);
}

// The hit step counts as 1 and the timer runs on to 13 with the character still itself; the step
// after that changes its object in place, so the same pointer then reads as the death sequence.
TEST_F(Torvi, AHitFreezesTheCharacterForThirteenStepsThenItBecomesTheDeathSequence) {
    CInstance* torvi = Spawn();
    Hold({kRight});
    Steps(1);
    // The character is already moving right at 4.2 a step, so it meets the familiar 4 ahead of it
    // in the next step.
    Make(kFamiliar, torvi->x + 4, torvi->y); // a hittable familiar touches it
    Steps(1);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 1);
    EXPECT_EQ(Var(torvi, kSelf_deathTimer), 1);
    EXPECT_EQ(Player_Calls({"audio_play_sound(17"}), std::vector<std::string>{"audio_play_sound(17, 10, 0)"});
    // Removed so that the rest of the freeze runs on the timer alone, without a new touch in each
    // step.
    for (CInstance* familiar : Of(kFamiliar)) Command_InstanceDestroy(familiar);
    // All of these would act on a free character: left would turn it round, twelve held steps of Z
    // would fire two volleys, and X would bomb. The checks below show that none of them gets
    // through.
    Hold({kLeft, kZ, kX});
    for (int count = 2; count <= 13; ++count) {
        const float x = torvi->x;
        Steps(1);
        ASSERT_EQ(torvi->object_index, kObject_obj_player_torvi) << count;
        EXPECT_EQ(Var(torvi, kSelf_deathTimer), count);
        EXPECT_NEAR(torvi->x - x, 4.2, 1e-4) << "it keeps the speed of the hit step";
    }
    EXPECT_TRUE(Of(kObject_obj_torvi_shot).empty());
    EXPECT_TRUE(Of(kObject_obj_shield_bomb).empty());
    EXPECT_EQ(Calls("audio_play_sound(17"), 1);
    Steps(1);
    EXPECT_EQ(torvi->object_index, kObject_obj_death_control);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0);
    EXPECT_EQ(Var(torvi, kSelf_invincible), 1);
}

// A bomb used in the very step of the hit cancels the death before the freeze starts. In the test
// above X is pressed only after the hit step and comes too late.
TEST_F(Torvi, ABombInTheHitStepSavesItAndEnemyBodiesDoNotKill) {
    CInstance* torvi = Spawn();
    Make(kBoss, torvi->x, torvi->y);
    Steps(2);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0) << "an enemy body does not kill";

    Hold({kX});
    // Sets the death flag directly, so that the hit and the bomb key fall in the same step without
    // having to place a bullet.
    Player_SetGlobal(kGlobal_playerDead, 1);
    Steps(1);
    EXPECT_EQ(Calls("audio_play_sound(17"), 1) << "the death sound has started";
    EXPECT_EQ(Var(torvi, kSelf_deathTimer), 0);
    EXPECT_EQ(game->GlobalNumber(kGlobal_playerDead), 0);
    EXPECT_EQ(Of(kObject_obj_shield_bomb).size(), 1u);
    // Longer than the 13 steps of the freeze, so a death that was only put off would have shown
    // itself by now.
    Steps(20);
    EXPECT_EQ(torvi->object_index, kObject_obj_player_torvi);
}

// Writes the counters the drawing reads and compares the complete list of sprite draws, so order,
// extra draws and missing draws all count.
TEST_F(Torvi, DrawingFollowsTheTables) {
    CInstance* torvi = Spawn();
    // An angle other than 0 tells the parts apart: the body is drawn upright at 0, while the
    // options turn with the character at 30.
    torvi->SetImageAngle(30);
    Player_SetGlobal(kGlobal_hitboxShow, 1);
    auto set = [&](double deathTimer, double lheld, double rheld, double nheld, double focusTime, double pwr) {
        Player_SetSelf(torvi, kSelf_deathTimer, deathTimer);
        Player_SetSelf(torvi, kSelf_lheld, lheld);
        Player_SetSelf(torvi, kSelf_rheld, rheld);
        Player_SetSelf(torvi, kSelf_nheld, nheld);
        Player_SetSelf(torvi, kSelf_focusTime, focusTime);
        Player_SetGlobal(kGlobal_pwr, pwr);
    };
    const std::string flash = "draw_sprite_ext(55, 0, 24, 12, 1, 1, 0, 16777215, 0.5)";
    auto body = [](int sprite, int frame) {
        return "draw_sprite_ext(" + std::to_string(sprite) + ", " + std::to_string(frame) +
               ", 320, 416, 1, 1, 0, 16777215, 1)";
    };
    auto option = [](int x, int y) {
        return "draw_sprite_ext(96, 0, " + std::to_string(x) + ", " + std::to_string(y) + ", 1, 1, 30, 16777215, 1)";
    };
    set(0, -1, -1, 13, 0, 0);
    // The idle picture changes every 6 steps and has 5 frames: 13 / 6 gives frame 2, 29 / 6 gives
    // frame 4, and 36 / 6 = 6 wraps round to frame 1.
    EXPECT_EQ(Draw(torvi), std::vector<std::string>{body(91, 2)});
    set(1, -1, -1, 36, 0, 31.9);
    EXPECT_EQ(Draw(torvi), std::vector<std::string>{body(91, 1)});
    set(2, -1, -1, 29, 0, 32);
    // Timer values 2 and 13 draw the flash before the body, while 0 and 1 do not. The options
    // follow the power in steps of 32: none at 31.9, one at 32, two at 64, three at 96 and four at
    // 128.
    EXPECT_EQ(Draw(torvi), (std::vector<std::string>{flash, body(91, 4), option(320, 376)}));
    set(13, -1, -1, 0, 0, 64);
    EXPECT_EQ(Draw(torvi), (std::vector<std::string>{flash, body(91, 0), option(296, 416), option(344, 416)}));
    set(0, -1, -1, 0, 0, 96);
    EXPECT_EQ(Draw(torvi),
              (std::vector<std::string>{body(91, 0), option(296, 416), option(344, 416), option(320, 440)}));
    set(0, -1, -1, 0, 0, 128);
    EXPECT_EQ(Draw(torvi), (std::vector<std::string>{body(91, 0), option(296, 416), option(344, 416), option(308, 392),
                                                     option(332, 392)}));
    set(0, -1, -1, 0, 3, 0);
    // The two focus rings turn in opposite directions, at 30 and -30, and their alpha grows with
    // the focus time: 3 gives 0.15.
    EXPECT_EQ(Draw(torvi),
              (std::vector<std::string>{body(91, 0), "draw_sprite_ext(7, 0, 320, 416, 1, 1, 30, 16777215, 0.15)",
                                        "draw_sprite_ext(7, 0, 320, 416, 1, 1, -30, 16777215, 0.15)",
                                        "draw_sprite_ext(0, 0, 320, 416, 1, 1, 0, 16777215, 0.5)"}));
    // The focus time is still 3 here, so this switch alone hides both the rings and the hitbox
    // dot.
    Player_SetGlobal(kGlobal_hitboxShow, 0);
    EXPECT_EQ(Draw(torvi), std::vector<std::string>{body(91, 0)});

    // Leans by the arrow keys themselves, left before right.
    Hold({kLeft, kRight});
    Steps(1);
    Player_SetGlobalAt(kGlobal_control, 0, kA); // the configured keys do not matter to the drawing
    struct Lean {
        double held;
        std::vector<std::string> drawn;
    };
    // Up to a count of 5 the turning sprite 92 is drawn, from 6 on the leaning sprite 94, whose
    // two frames change every 6 steps. A count of -1 with the key down draws no body at all,
    // although right has a count of 3, because left is looked at first.
    for (const Lean& lean : {Lean{0, {body(92, 0)}}, Lean{5, {body(92, 0)}}, Lean{6, {body(94, 1)}},
                             Lean{12, {body(94, 0)}}, Lean{18, {body(94, 1)}}, Lean{-1, {}}}) {
        set(0, lean.held, 3, 0, 0, 0);
        EXPECT_EQ(Draw(torvi), lean.drawn) << lean.held;
    }
    Hold({kRight});
    Steps(1);
    // The step above moved the character to the right, while the expected text holds the starting
    // position.
    torvi->SetPosition(kX0, kY0);
    set(0, 8, 7, 0, 0, 0);
    EXPECT_EQ(Draw(torvi), std::vector<std::string>{body(95, 1)});
}

} // namespace
