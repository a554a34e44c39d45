// obj_item_lifePiece: a part of a life (`lifePieceNum` make one). At full lives (10) it counts as a bomb
// piece, and with the bombs full too it gives 100000 points.
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

// The item rises for about 100 steps and reaches the falling cap after about 267.
constexpr ItemKind kItemLifePieceKind = {
    .launchSpeed = -1.5, .fallStep = 0.015, .sound = kSound_sfx_bonus_life, .homesAfterDelay = false, .drifts = false};

void ItemLifePieceCollected(CInstance* self, CInstance* other) {
    if (Below(BuiltinVariable(self, "lives"), 10)) {
        Item_AddGlobal(kGlobal_lifePiece, 1);
        // Compared after the new piece is counted: with lifePieceNum at 3, a held count of 2
        // becomes 3, gives the life and returns to 0. The test is for equality, so lifePieceNum
        // must stay above the count held between pickups.
        if (Value(Global(kGlobal_lifePiece)) == Value(Global(kGlobal_lifePieceNum))) {
            SetBuiltinVariable(self, "lives", BuiltinVariable(self, "lives") + Local(1.0));
            Script(vtl_Script_sfx_play, self, other, kSound_sfx_extend);
            SetGlobal(kGlobal_lifePiece, 0);
        }
    } else if (Below(Global(kGlobal_bombs), 10)) {
        // Uses the same bombPiece count as obj_item_bombPiece, so pieces from both items add up to
        // one bomb. The test above keeps the total within 10.
        Item_AddBombPiece(self, other);
    } else {
        Item_AddScore(self, 100000);
    }
    // Paid for each piece, not just the one that completes a life.
    Item_AddGlobal(kGlobal_bonusPw, 10);
    SetGlobal(kGlobal_bonusTimer, 180);
}

} // namespace

void vtl_Object_obj_item_lifePiece_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_lifePiece_Create_0", 1);
    Item_Create(self, other, kItemLifePieceKind);
}

void vtl_Object_obj_item_lifePiece_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_lifePiece_Step_0", 1);
    Item_Step(self, other, kItemLifePieceKind);
}

void vtl_Object_obj_item_lifePiece_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_lifePiece_Collision_35", 1);
    Item_Collect(self, other, ItemLifePieceCollected);
}

void vtl_Object_obj_item_lifePiece_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_lifePiece_Other_0", 1);
    Item_OutsideRoom(self, other);
}
