// A started game in the game room for the boss-attack tests: the boss placed as an attack object
// by the test (standing in for the in-between objects that change it into an attack), a bare
// player_parent instance as the player, and readers of what the attacks made. The familiars have
// no events of their own here: they are plain instances with the familiars' objects, so the
// attacks' links and placements are seen as made.
#pragma once

#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "world/Instance_Class.h"

#include <initializer_list>
#include <string>
#include <vector>

// An angle in degrees as a direction reads back: within 0 to 360.
double Wrapped(double degrees);
// The direction from one point to another, as point_direction gives it.
double Towards(double x1, double y1, double x2, double y2);

class BossSuite : public ::testing::Test {
protected:
    // The game in rm_game past its loading screen, on the runner's own built-ins, with the sound
    // and instance calls also written into the call log.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static GameHarness& Game() { return *game_; }
    // Clears every bullet, familiar, item, boss object, countdown and bar display; pause off,
    // room_speed 60, the call log empty.
    static void ClearField();
    // Destroys every instance of these objects (and their children) and runs no step.
    static void ClearFieldOf(std::initializer_list<int32_t> objects);
    static CInstance* PlacePlayer(float x, float y);
    // A new instance of the attack (its Create event run), as the boss.
    static CInstance* StartAttack(int32_t attack, float x = 320, float y = 96);
    // The same with `timer` set, so that the next step is step timer + 1.
    static CInstance* StartAttackAt(int32_t attack, double timer, float x = 320, float y = 96);
    static std::vector<CInstance*> Basic() { return Exactly(kObject_obj_bullet_basic); }
    static double Var(CInstance* instance, InstanceSlot slot);
    static void SetVar(CInstance* instance, InstanceSlot slot, double value);
    // Instances of exactly this object (not its children).
    static std::vector<CInstance*> Exactly(int32_t object);
    // The number of sfx_play calls of the sound since the log was last cleared.
    static size_t SoundsPlayed(int32_t sound);
    static double RoomSpeed();
    // Since the field was last cleared: "destroy <object>" of countdowns, spell cards and attacks,
    // "change <object>", and "create <object>" of items and defeat effects, in call order.
    static std::vector<std::string>& EndLog();

    static GameHarness* game_;
};
