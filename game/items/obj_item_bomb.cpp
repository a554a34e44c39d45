// obj_item_bomb: a whole bomb; 50000 points when the bombs are full (10).
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

// The item climbs about 71 pixels in 85 steps before it starts to fall.
constexpr ItemKind kItemBombKind = {
    .launchSpeed = -1.7, .fallStep = 0.02, .sound = kSound_sfx_bonus_bomb, .homesAfterDelay = false, .drifts = false};

// Runs from Item_Collect, which has already handled the pause and destroys the item afterwards. A
// count of 9 becomes 10, and from 10 on the points are given instead, so this item cannot push the
// bombs past 10.
void ItemBombCollected(CInstance* self, CInstance* other) {
    if (Below(Global(kGlobal_bombs), 10)) {
        Item_AddGlobal(kGlobal_bombs, 1);
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_bombget);
    } else {
        Item_AddScore(self, 50000);
    }
    Item_AddGlobal(kGlobal_bonusPw, 5);
    // The timer is set, not added to: several items in a row restart it at 180 and do not pile up
    // time.
    SetGlobal(kGlobal_bonusTimer, 180);
}

} // namespace

void vtl_Object_obj_item_bomb_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bomb_Create_0", 1);
    Item_Create(self, other, kItemBombKind);
}

void vtl_Object_obj_item_bomb_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bomb_Step_0", 1);
    Item_Step(self, other, kItemBombKind);
}

void vtl_Object_obj_item_bomb_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bomb_Collision_35", 1);
    Item_Collect(self, other, ItemBombCollected);
}

void vtl_Object_obj_item_bomb_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_bomb_Other_0", 1);
    Item_OutsideRoom(self, other);
}
