// The program's collision stage runs the game's collision events: a point item touching the graze
// box (its Collision event names obj_graze_hitbox) is collected in the step they overlap, and an
// item away from the box is not.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

namespace {

bool Alive(int32_t id) {
    const CInstance* instance = CInstance::Find(id);
    return instance != nullptr && !instance->marked;
}

TEST(GameCollisions, TheCollisionStageRunsTheItemsCollisionWithTheGrazeBox) {
    HarnessOptions options;
    // The test stays in the first room; the intro's fade to the title would clear it.
    options.builtins = Harness_Recording({"room_goto"});
    GameHarness game(options);
    ASSERT_TRUE(game.Start()) << game.Log();
    Variable_Global_Set(kGlobal_value, make_real(10000));
    Variable_Global_Set(kGlobal_multiplier, make_real(1));
    // A bare player holds the graze box at (200, 300), below the collection line.
    game.Create(kObject_player_parent, 200, 300);
    game.Create(kObject_obj_graze_hitbox, 200, 300);
    CInstance* touching = game.Create(kObject_obj_item_point, 200, 300);
    CInstance* away = game.Create(kObject_obj_item_point, 400, 300);
    ASSERT_NE(touching, nullptr);
    ASSERT_NE(away, nullptr);
    touching->SetVSpeed(0);
    away->SetVSpeed(0);
    const int32_t touchingId = touching->id, awayId = away->id;
    game.Run(1);
    EXPECT_FALSE(Alive(touchingId)) << "collected by its collision event";
    EXPECT_TRUE(Alive(awayId));
    EXPECT_EQ(game.BuiltinGlobal("score"), 5330)
        << "a point item at y 300 is worth 160/300 of the value, floored to tens";
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

} // namespace
