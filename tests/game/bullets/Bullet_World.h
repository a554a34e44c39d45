// A started game for the bullet and laser tests: the instance, collision and instance-change
// built-ins as thin doubles over the world's own commands (in place of the runner's own),
// and helpers that place the player's side (player, graze box, shields, border strips) and call
// the game's scripts as an attack would.
#pragma once

#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Compiled_Code.h"

#include <gtest/gtest.h>

#include <vector>

std::vector<BuiltinImpl> BulletWorld_Doubles();

class BulletWorld {
public:
    BulletWorld() = default;
    ~BulletWorld() { delete game_; }
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;
    // Starts the game (false when it did not start; the reason is in Game().Log()).
    bool Start();
    GameHarness& Game() { return *game_; }
    // Destroys every instance the tests made (bullets, items, the player's side) and runs one
    // step so that they are gone; resets pause, instcount, playerDead, graze and score.
    void Clear();
    // The player (obj_player_velkaA with its graze box), without its spawn shield unless `shielded`.
    CInstance* PlacePlayer(float x, float y, bool shielded = false);
    CInstance* Place(int32_t object, float x, float y);
    // A script called with self = other = the start-up controller.
    Local Call(CompiledScript script, std::vector<Local> args);
    CInstance* Caller();
    CInstance* Find(const Local& id);

private:
    GameHarness* game_ = nullptr;
};

// A suite over one started bullet world, cleared before each test; a test ends without runtime
// errors.
class BulletWorldSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        world_ = new BulletWorld();
        started_ = world_->Start();
    }
    static void TearDownTestSuite() {
        delete world_;
        world_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started_) << world_->Game().Log();
        world_->Clear();
    }
    void TearDown() override { EXPECT_TRUE(world_->Game().Errors().empty()) << world_->Game().Log(); }

    static GameHarness& Game() { return world_->Game(); }

    static inline BulletWorld* world_ = nullptr;
    static inline bool started_ = false;
};
