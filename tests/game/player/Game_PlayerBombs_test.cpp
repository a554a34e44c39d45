// The bombs of shot types A, B and C in the running game room: the A bomb's missiles and their
// explosions (counts, order, directions, fading and hits), the B bomb's orb schedule, braking,
// homing and burst, the C bomb's scale, ride and rise; and what all three share through
// bomb_parent: no new bomb while one runs, and enemy bullets cancelled on touching one.
#include "game/player/Shot_Fixture.h"

#include "builtins/Builtin_Direct_Math.h"
#include "world/Instance_Commands.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds two ways of counting what a bomb makes. MadeOf filters the instances new since a saved id
// list and keeps their order; Created counts creation calls in the log, so it also includes
// instances that have ended since.
class PlayerBombs : public ShotSuite {
protected:
    // The instances of the objects made since `before`, in creation order.
    static std::vector<Made> MadeOf(const std::vector<int32_t>& before, std::initializer_list<int32_t> objects) {
        std::vector<Made> made;
        for (const Made& m : Player_MadeSince(before)) {
            if (std::find(objects.begin(), objects.end(), m.object) != objects.end()) made.push_back(m);
        }
        return made;
    }
    // instance_create calls of the object.
    static int Created(int32_t object) {
        // The object is the last argument of the call. Matching the separator and the closing
        // bracket too keeps object 5 from being counted in a call that ends in 15.
        const std::string tail = ", " + std::to_string(object) + ")";
        int n = 0;
        for (const std::string& call : Player_Calls({"instance_create("})) {
            // The length test comes first because the subtraction is unsigned and would wrap on a
            // call shorter than the tail.
            if (call.size() >= tail.size() && call.compare(call.size() - tail.size(), tail.size(), tail) == 0) ++n;
        }
        return n;
    }
};

// ---- shot type A ----------------------------------------------------------------------------

TEST_F(PlayerBombs, TheABombReleasesEightMissilesInOrderAndDrops1320Explosions) {
    // The 1320 explosions come from eight missiles living 300 steps each. Steps 2 to 30 hold 15
    // even steps with a pair, making 30; steps 32 to 300 hold 135 even steps with one, making 135.
    // That is 165 per missile, and 8 times 165 is 1320.
    CInstance* spawner = Make(kObject_obj_velkaA_bomb_control, 320, 240);
    const std::vector<int32_t> before = Player_Ids();
    Steps(1);
    const std::vector<Made> missiles = MadeOf(before, {kObject_obj_velkaA_bomb_1_l, kObject_obj_velkaA_bomb_1_r});
    ASSERT_EQ(missiles.size(), 8u);
    // Missiles come in pairs of one left and one right kind, each pair turned 90 degrees from the
    // one before.
    const float directions[8] = {0, 0, 90, 90, 180, 180, 270, 270};
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(missiles[k].object, k % 2 == 0 ? kObject_obj_velkaA_bomb_1_l : kObject_obj_velkaA_bomb_1_r) << k;
        EXPECT_EQ(missiles[k].direction, directions[k]) << k;
        EXPECT_EQ(missiles[k].speed, 1) << k;
    }
    for (CInstance* missile : Of(kObject_obj_velkaA_bomb_1_l)) {
        EXPECT_EQ(missile->xstart, 320);
        EXPECT_EQ(missile->ystart, 240);
    }

    // The straight part: a pair per missile on each even step; then one per even step.
    Steps(30);
    EXPECT_EQ(Created(kObject_obj_velkaA_bomb_2), 8 * 15 * 2);
    // The missiles were made in the spawner's first step and count from the next one, so 30 and
    // 269 steps bring them to step 299, the last at which they exist.
    Steps(269);
    EXPECT_EQ(Of(kObject_obj_velkaA_bomb_1_l).size(), 4u) << "the missiles end on their step 300";
    EXPECT_TRUE(Alive(spawner));
    Steps(1);
    EXPECT_TRUE(Of(kObject_obj_velkaA_bomb_1_l).empty());
    EXPECT_TRUE(Of(kObject_obj_velkaA_bomb_1_r).empty());
    EXPECT_FALSE(Alive(spawner)) << "gone at its first step without a clockwise missile";
    EXPECT_EQ(Created(kObject_obj_velkaA_bomb_2), 1320);
    // The sound plays once per even step whether a pair or a single explosion is dropped, hence
    // 150 per missile and not 165.
    EXPECT_EQ(Calls("audio_play_sound(21,"), 8 * 150) << "the shot sound on every even step of each";
    Steps(60);
    EXPECT_TRUE(Of(kObject_bomb_parent).empty()) << "the last explosions end 60 steps later";
}

TEST_F(PlayerBombs, AMissileDropsAPairAcrossItsPathThenOneAlongItsCurl) {
    CInstance* missile = Make(kObject_obj_velkaA_bomb_1_l, 320, 240, 90, 1);
    std::vector<int32_t> before = Player_Ids();
    Steps(1);
    EXPECT_TRUE(MadeOf(before, {kObject_obj_velkaA_bomb_2}).empty()) << "nothing on odd steps";
    EXPECT_EQ(Calls("audio_play_sound("), 0);
    // The id list is taken again right before the step under test, so that MadeOf returns the
    // explosions of that step alone.
    before = Player_Ids();
    Steps(1);
    std::vector<Made> made = MadeOf(before, {kObject_obj_velkaA_bomb_2});
    ASSERT_EQ(made.size(), 2u);
    // The pair lies at right angles to the heading of 90: first 90 + 90 = 180, then 90 - 90 = 0.
    EXPECT_EQ(made[0].direction, 180);
    EXPECT_EQ(made[1].direction, 0);
    EXPECT_EQ(made[0].speed, 1);
    EXPECT_EQ(Calls("audio_play_sound(21,"), 1);
    EXPECT_EQ(missile->image_angle, 90);

    Steps(29); // to step 31: the first turn
    // One turn takes 6 degrees off the heading, 90 to 84, and adds 0.03 to the speed.
    EXPECT_EQ(missile->direction, 84);
    EXPECT_NEAR(missile->speed, 1.03, 1e-5);
    before = Player_Ids();
    Steps(1);
    made = MadeOf(before, {kObject_obj_velkaA_bomb_2});
    ASSERT_EQ(made.size(), 1u);
    // Step 32 turns before it drops, so the explosion already has the heading 90 - 2 * 6 = 78.
    EXPECT_EQ(made[0].direction, 78) << "along its heading after two turns";
    EXPECT_EQ(Player_Number(missile, kSelf_angle), 78);

    // The other kind turns the other way.
    CInstance* other = Make(kObject_obj_velkaA_bomb_1_r, 320, 240, 90, 1);
    Steps(31);
    // Same age and same start as the first missile at its first turn, but 6 degrees are added: 90
    // to 96.
    EXPECT_EQ(other->direction, 96);
}

TEST_F(PlayerBombs, AnExplosionSpeedsUpFadesOverItsLastStepsAndEndsOnItsSixtieth) {
    CInstance* blast = Make(kObject_obj_velkaA_bomb_2, 100, 240, 0, 1);
    Steps(55);
    EXPECT_EQ(blast->image_alpha, 1);
    // The speed grows by 0.1 a step: 1 + 55 * 0.1 = 6.5 here, and 1 + 59 * 0.1 = 6.9 after the
    // fade below. The tolerance absorbs the rounding of repeated float additions.
    EXPECT_NEAR(blast->speed, 6.5, 1e-4);
    const float alphas[4] = {0.8f, 0.6f, 0.4f, 0.2f};
    // Steps 56 to 59 each take 0.2 off the alpha. The sixtieth step removes the explosion instead
    // of leaving it at 0.
    for (float alpha : alphas) {
        Steps(1);
        EXPECT_NEAR(blast->image_alpha, alpha, 1e-5);
    }
    EXPECT_NEAR(blast->speed, 6.9, 1e-4);
    Steps(1);
    EXPECT_FALSE(Alive(blast));
}

TEST_F(PlayerBombs, AnExplosionIsStoppedAndCountedByEnemiesButNotByFamiliars) {
    struct Case {
        int32_t target;
        bool stops;
    };
    for (const Case& c : {Case{kBoss, true}, Case{kInBetween, true}, Case{kFamiliar, false}}) {
        // Each round sets the fixture up again, since the burst, contact and score checks below
        // expect the numbers of a single case and not a running total.
        SetUp();
        Make(c.target, 320, 200);
        CInstance* blast = Make(kObject_obj_velkaA_bomb_2, 320, 200, 0, 0);
        // The id is copied while the blast exists, because the step may end it and its contacts
        // are looked up afterwards.
        const int32_t id = blast->id;
        Steps(1);
        EXPECT_EQ(Alive(blast), !c.stops) << c.target;
        EXPECT_EQ(Bursts(kGlobal_partBombA), c.stops ? 1 : 0) << c.target;
        if (c.target == kBoss) {
            EXPECT_EQ(Contacts(id), 1);
        }
        EXPECT_EQ(Score(), 0) << "the bomb scores nothing itself";
    }
    // Dropped wholly outside the room: gone in that very step.
    CInstance* outside = Make(kObject_obj_velkaA_bomb_2, -100, 240, 180, 1);
    Steps(1);
    EXPECT_FALSE(Alive(outside));
}

TEST_F(PlayerBombs, TheASpawnerStaysWhileAnyClockwiseMissileExists) {
    CInstance* spawner = Make(kObject_obj_velkaA_bomb_control, 320, 240);
    Steps(1);
    // Removes the four clockwise missiles and leaves the four others, so the spawner's end in the
    // next step can be put down to the missing kind.
    for (CInstance* missile : Of(kObject_obj_velkaA_bomb_1_l)) Command_InstanceDestroy(missile);
    EXPECT_EQ(Of(kObject_obj_velkaA_bomb_1_r).size(), 4u);
    Steps(1);
    EXPECT_FALSE(Alive(spawner)) << "counterclockwise ones do not keep it";
}

// ---- shot type B ----------------------------------------------------------------------------

TEST_F(PlayerBombs, TheBSpawnerReleasesSixOrbsTenStepsApartAndEnds) {
    CInstance* spawner = Make(kObject_obj_velkaB_bomb_control, 320, 240);
    std::vector<int32_t> before = Player_Ids();
    std::vector<Made> orbs;
    for (int step = 1; step <= 60; ++step) {
        Steps(1);
        const std::vector<Made> made = MadeOf(before, {kObject_obj_velkaB_bomb});
        // Integer division gives the schedule: 0 orbs up to step 9, 1 from step 10, 5 at step 59
        // and 6 at step 60, the step in which the spawner ends.
        EXPECT_EQ(made.size(), static_cast<size_t>(step / 10)) << step;
        orbs = made;
        EXPECT_EQ(Alive(spawner), step < 60) << step;
    }
    ASSERT_EQ(orbs.size(), 6u);
    std::vector<CInstance*> live = Of(kObject_obj_velkaB_bomb);
    // Sorted by id so that the index k below means the order of release, whatever order Of
    // returns.
    std::sort(live.begin(), live.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(live[k]->xstart, 320);
        EXPECT_EQ(live[k]->ystart, 240);
        EXPECT_EQ(live[k]->image_index, static_cast<float>(k % 3)) << k;
        EXPECT_EQ(live[k]->image_speed, 0) << k;
    }
    // Directions advance by 60 degrees per orb: 60 for the second, 5 * 60 = 300 for the sixth. The
    // last list was read in the step that made the sixth orb, so it still shows its starting
    // speed.
    EXPECT_EQ(orbs[5].direction, 300);
    EXPECT_EQ(orbs[5].speed, 7) << "released at 7 (the move comes after)";
    EXPECT_EQ(orbs[1].direction, 60);
}

TEST_F(PlayerBombs, AnOrbBrakesToRestThenHomesUpToAboutFiveAndBurstsAtStep210) {
    CInstance* enemy = Make(kInBetween, 600, 450);
    CInstance* orb = Make(kObject_obj_velkaB_bomb, 320, 240, 90, 7);
    // Losing a speed of 7 within 28 steps takes at least 0.25 a step on average.
    Steps(28);
    EXPECT_EQ(orb->speed, 0) << "at rest within 28 steps";
    Steps(16); // timer 44: still braking
    EXPECT_EQ(orb->speed, 0);
    EXPECT_EQ(orb->direction, 90);
    // The position is saved before the step because the orb moves in it, while its new direction
    // is worked out from where it stood.
    const float x = orb->x, y = orb->y;
    Steps(1); // timer 45: turns at the enemy and starts
    EXPECT_NEAR(orb->direction, Direct_point_direction(x, y, enemy->x, enemy->y), 1e-3);
    EXPECT_NEAR(orb->speed, 0.4, 1e-5);
    EXPECT_EQ(orb->friction, 0);
    Steps(12);
    // Homing adds 0.4 a step from timer 45 on, so 13 additions make 5.2. The last one starts from
    // 4.8, still below 5; after it the speed stays.
    EXPECT_NEAR(orb->speed, 5.2, 1e-4);
    Steps(5);
    EXPECT_NEAR(orb->speed, 5.2, 1e-4) << "it only speeds up while below 5";
    // The steps so far are 28 + 16 + 1 + 12 + 5 = 62, each turning the orb by 3 degrees.
    EXPECT_EQ(Player_Number(orb, kSelf_angle), 3 * 62);

    enemy->SetPosition(-400, -400); // far from the orb's path, out of reach
    // Runs to step 209, the last one with the orb alive, so that the next step alone must account
    // for the shake, the sound and the burst.
    Steps(210 - 62 - 1);
    ASSERT_TRUE(Alive(orb));
    EXPECT_EQ(Calls("audio_play_sound(6,"), 0);
    Steps(1);
    EXPECT_FALSE(Alive(orb));
    EXPECT_EQ(game->GlobalNumber(kGlobal_screenShake), 1);
    EXPECT_EQ(Calls("audio_play_sound(6,"), 1);
    EXPECT_EQ(Bursts(kGlobal_partSeal, 15), 1);
}

TEST_F(PlayerBombs, AnOrbBurstsAtItsThirtiethStepOfEnemyContactEvenWhileBraking) {
    // The in-between phase first: its Create loads a bar of 30, at which the attack would end.
    Make(kInBetween, 330, 240); // two at once still count one a step
    Make(kBoss, 320, 240);
    CInstance* orb = Make(kObject_obj_velkaB_bomb, 320, 240, 0, 0);
    const int32_t id = orb->id;
    // One step short of the limit of 30 contacts. With both enemies touching the orb, a count per
    // enemy would have reached it long before.
    Steps(29);
    EXPECT_EQ(Player_Number(orb, kSelf_enemy), 29);
    EXPECT_EQ(Contacts(id), 29) << "the boss counts it in every step of contact";
    Steps(1);
    EXPECT_FALSE(Alive(orb));
    EXPECT_EQ(Bursts(kGlobal_partSeal, 15), 1);

    // Familiars neither draw nor hold it.
    SetUp();
    Make(kFamiliar, 320, 240);
    CInstance* free = Make(kObject_obj_velkaB_bomb, 320, 240, 0, 0);
    // Fifty steps go past both limits: more than 30 steps of contact, which would have burst the
    // orb, and timer 45, at which it would have turned towards an enemy.
    Steps(50);
    EXPECT_EQ(Player_Number(free, kSelf_enemy), 0);
    EXPECT_EQ(free->direction, 0);
}

TEST_F(PlayerBombs, AnOrbIsDrawnAdditivelySpinningThreeDegreesAStep) {
    CInstance* orb = Make(kObject_obj_velkaB_bomb, 320, 240, 0, 0);
    // A frame other than 0 shows that the draw call passes on the orb's own image_index.
    game::SetBuiltinVariable(orb, "image_index", Local(2.0));
    Steps(2);
    Harness_CallLog().clear();
    // The third step is the one read, so the expected angle is 3 * 3 = 9.
    Steps(1);
    // Both kinds of call are fetched together in log order, so the entries beside the sprite's are
    // the blend changes around it.
    const std::vector<std::string> calls = Player_Calls({"draw_set_blend_mode(", "draw_sprite_ext("});
    const std::string drawn = "draw_sprite_ext(15, 2, 320, 240, 1, 1, 9, 16777215, 1)";
    const auto at = std::find(calls.begin(), calls.end(), drawn);
    ASSERT_NE(at, calls.end()) << drawn;
    // Must stop the test on failure, as the lines below read the entries on either side.
    ASSERT_TRUE(at != calls.begin() && at + 1 != calls.end());
    EXPECT_EQ(*(at - 1), "draw_set_blend_mode(1)");
    EXPECT_EQ(*(at + 1), "draw_set_blend_mode(0)");
}

// ---- shot type C ----------------------------------------------------------------------------

TEST_F(PlayerBombs, TheCBombGrowsFor29StepsRidesOnThePlayerThenRisesAndEndsAt300) {
    CInstance* player = Make(kObject_obj_player_velkaA, 300, 400);
    CInstance* bomb = Make(kObject_obj_velkaC_bomb, 300, 400);
    // Puts the angle at a known value, so that the turn of 5 degrees can be read after one step.
    bomb->SetImageAngle(0);
    EXPECT_EQ(bomb->image_xscale, 0);
    EXPECT_NEAR(bomb->image_alpha, 0.8, 1e-6);
    Steps(1);
    EXPECT_NEAR(bomb->image_xscale, 1.0 / 30, 1e-6);
    EXPECT_EQ(bomb->image_angle, 5);
    Steps(40);
    EXPECT_NEAR(bomb->image_xscale, 29.0 / 30, 1e-5) << "29 growths, not 30";
    EXPECT_NEAR(bomb->image_yscale, 29.0 / 30, 1e-5);
    // The player is moved to a new place before each step up to 180, from x 242 to 380, so a bomb
    // that lagged behind by one step would fail.
    for (int step = 42; step <= 180; ++step) {
        player->SetPosition(static_cast<float>(200 + step), 400);
        Steps(1);
        ASSERT_EQ(bomb->x, player->x) << step;
        ASSERT_EQ(bomb->y, player->y) << step;
    }
    const float leftX = bomb->x, leftY = bomb->y;
    // Moves the player far away, so a bomb still tied to it would jump instead of rising from
    // where it was left.
    player->SetPosition(100, 100);
    for (int k = 1; k <= 119; ++k) {
        Steps(1);
        ASSERT_NEAR(bomb->vspeed, -0.1 * k, 1e-4) << k;
        // The speed grows by 0.1 a step, so the height is the sum 0.1 + 0.2 + ... + 0.1 * k, or
        // 0.05 * k * (k + 1). For k = 3 that is 0.6.
        ASSERT_NEAR(leftY - bomb->y, 0.05 * k * (k + 1), 2e-2) << k;
    }
    EXPECT_EQ(bomb->x, leftX);
    EXPECT_NEAR(bomb->image_alpha, 0.8, 1e-6) << "it never fades";
    // Steps 180 + 119 + 1 make 300, the step that ends the bomb.
    Steps(1);
    EXPECT_FALSE(Alive(bomb));
}

TEST_F(PlayerBombs, TheCBombCountsEveryStepOfContactAndIsDrawnAdditively) {
    Make(kObject_obj_player_velkaA, 320, 240);
    Make(kBoss, 320, 240);
    CInstance* bomb = Make(kObject_obj_velkaC_bomb, 320, 240);
    const int32_t id = bomb->id;
    Steps(40);
    // The bomb starts at scale 0, so the step of first contact is left open. Only the increase
    // over five further steps is checked exactly.
    const int grown = Contacts(id);
    EXPECT_GT(grown, 0);
    Steps(5);
    EXPECT_EQ(Contacts(id), grown + 5) << "counted in every step of contact";
    Harness_CallLog().clear();
    Steps(1);
    const std::vector<std::string> blends = Player_Calls({"draw_set_blend_mode("});
    ASSERT_GE(blends.size(), 2u);
    EXPECT_EQ(blends[0], "draw_set_blend_mode(1)");
    EXPECT_EQ(blends[1], "draw_set_blend_mode(0)");
    EXPECT_TRUE(Alive(bomb));

    Pause(true);
    Steps(5);
    // The bomb ran 40 + 5 + 1 = 46 steps before the pause, and the five paused steps add nothing.
    EXPECT_EQ(Player_Number(bomb, kSelf_timer), 46) << "a pause stops its clock";
}

// ---- what the three share ---------------------------------------------------------------

TEST_F(PlayerBombs, AnyBombPartBlocksANewBombAndCancelsEnemyBullets) {
    for (int32_t part : {kObject_obj_velkaA_bomb_2, kObject_obj_velkaB_bomb, kObject_obj_velkaC_bomb}) {
        SetUp();
        CInstance* player = Make(kObject_obj_player_velkaA, 320, 416);
        // Shields present after the player is made are removed, so that finding none later proves
        // the key press started no bomb.
        for (CInstance* shield : Of(kObject_obj_shield_bomb)) Command_InstanceDestroy(shield);
        Steps(1);
        CInstance* bomb = Make(part, 200, 200, 0, 0);
        // A new C bomb has scale 0 and would be carried to the player, away from the bullet. Timer
        // 200 lies between the end of the ride at 180 and the bomb's end at 300.
        if (part == kObject_obj_velkaC_bomb) {
            // Grown and past its ride on the player, so that it stays where it is.
            Player_SetSelf(bomb, kSelf_timer, 200);
            bomb->SetImageXScale(1);
            bomb->SetImageYScale(1);
        }
        // Placed right on the bomb part, so that the single step below tests both the refused bomb
        // and the cancelled bullet.
        CInstance* bullet = Make(kObject_obj_bullet_basic, 200, 200);
        Hold({88});
        Steps(1);
        Hold({});
        EXPECT_EQ(game->GlobalNumber(kGlobal_bombs), 3) << part;
        EXPECT_TRUE(Of(kObject_obj_shield_bomb).empty()) << part;
        EXPECT_EQ(Player_Number(player, kSelf_invincible), 0) << part;
        EXPECT_FALSE(Alive(bullet)) << part;
        // The cancelled bullet leaves exactly one item behind.
        EXPECT_EQ(Of(kObject_obj_item_cancel).size(), 1u) << part;
    }
}

} // namespace
