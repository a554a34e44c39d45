// A started game in the game room shared by the tests of one suite, for the player's shots,
// bombs and the second character. Enemies are stand-ins: the boss attack, in-between and familiar
// objects whose own events are not there yet. The collision stage is given a pair table of the
// stand-in boss with each shot and bomb object, whose test counts every contact the way a boss's
// Collision event counts a hit (and runs no event).
#pragma once

#include "game/player/Player_TestSupport.h"

#include "Game_Code.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

// The stand-in enemies.
constexpr int32_t kBoss = kObject_obj_test_sorro;           // boss_parent, 48 x 64 centred
constexpr int32_t kInBetween = kObject_obj_ninae_inbetw_n1; // enemy_parent only
constexpr int32_t kFamiliar = kObject_obj_fam_sorro_sp2;    // familiar_hitbox_parent, 32 x 32 centred

class ShotSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // An instance of `object` at (x, y), then, as the shot patterns do, given direction, speed and
    // an image angle equal to the direction.
    static CInstance* Make(int32_t object, float x, float y, float direction = 90, float speed = 0);
    static void Steps(int count) { game->Run(count); }
    // Keys held from the next step on (all others go up).
    static void Hold(const std::vector<int>& keys);
    static std::vector<CInstance*> Of(int32_t object) { return game->Instances(object); }
    // Whether an instance that Make (or Known) gave is still live; the pointer is only compared,
    // never read, so it may name an instance the runner has freed.
    static bool Alive(const CInstance* instance);
    static CInstance* Known(CInstance* instance);
    static double Score();
    // Contacts the stand-in boss's collision has counted with the instance of this id.
    static int Contacts(int32_t id);
    static int AllContacts();
    // part_particles_create calls of the particle type in the global, with `count` particles.
    static int Bursts(GlobalSlot type, int count = 1);
    static int Calls(const std::string& prefix);
    static void Pause(bool paused);

    static inline GameHarness* game = nullptr;
    static inline bool started = false;
    static inline std::set<int> held;
};
