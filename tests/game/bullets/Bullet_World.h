// A started game for the bullet and laser tests: the instance, collision and instance-change
// built-ins as thin stand-ins over the world's own commands (until their family is registered),
// and helpers that place the player's side (player, graze box, shields, border strips) and call
// the game's scripts as an attack would.
#pragma once

#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Compiled_Code.h"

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
    // The player (obj_player_velkaA, `invincible` 0) with its graze box at (x, y).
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
