// obj_item_bombPiece: a third of a bomb; 50000 points when the bombs are full (10).
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

// The weaker pull makes this item climb for about 113 steps, against 85 for the whole bomb with
// the same launch speed.
constexpr ItemKind kItemBombPieceKind = {
    .launchSpeed = -1.7, .fallStep = 0.015, .sound = kSound_sfx_bonus_bomb, .homesAfterDelay = false, .drifts = false};

// The bomb count is tested before the piece is added, so full bombs leave the stored pieces alone.
// With 10 bombs and 2 pieces, a pickup scores points and the 2 pieces remain; once a bomb is
// spent, the next piece completes a new one.
void ItemBombPieceCollected(CInstance* self, CInstance* other) {
    if (Below(Global(kGlobal_bombs), 10)) {
        Item_AddBombPiece(self, other);
    } else {
        Item_AddScore(self, 50000);
    }
    Item_AddGlobal(kGlobal_bonusPw, 5);
    SetGlobal(kGlobal_bonusTimer, 180);
}

} // namespace

void vtl_Object_obj_item_bombPiece_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bombPiece_Create_0", 1);
    Item_Create(self, other, kItemBombPieceKind);
}

void vtl_Object_obj_item_bombPiece_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bombPiece_Step_0", 1);
    Item_Step(self, other, kItemBombPieceKind);
}

void vtl_Object_obj_item_bombPiece_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bombPiece_Collision_35", 1);
    Item_Collect(self, other, ItemBombPieceCollected);
}

void vtl_Object_obj_item_bombPiece_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bombPiece_Other_0", 1);
    Item_OutsideRoom(self, other);
}
