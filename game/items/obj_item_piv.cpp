// obj_item_piv: the point-value item. It drifts at 0.5 pixels a step in a random direction and never
// falls, flying to the player from its 15th step on; collected, it raises the point value, the
// multiplier and its timer, and scores 1000 at the multiplier.
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

constexpr ItemKind kItemPivKind = {
    .launchSpeed = 0, .fallStep = 0, .sound = -1, .homesAfterDelay = true, .drifts = true};

void ItemPivCollected(CInstance* self, CInstance* other) {
    Item_ShowNumber(self, other, kObject_obj_text_piv, Local(10.0));
    Item_AddGlobal(kGlobal_value, 10);
    Item_AddGlobal(kGlobal_multiplier, 0.005);
    Item_AddGlobal(kGlobal_multTimer, 10);
    Item_AddScore(self, std::floor(1000 * GlobalNumber(kGlobal_multiplier) / 10) * 10);
}

} // namespace

void vtl_Object_obj_item_piv_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_piv_Create_0", 1);
    Item_Create(self, other, kItemPivKind);
}

void vtl_Object_obj_item_piv_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_piv_Step_0", 1);
    Item_Step(self, other, kItemPivKind);
}

void vtl_Object_obj_item_piv_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_piv_Collision_35", 1);
    Item_Collect(self, other, ItemPivCollected);
}

void vtl_Object_obj_item_piv_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_piv_Other_0", 1);
    Item_OutsideRoom(self, other);
}
