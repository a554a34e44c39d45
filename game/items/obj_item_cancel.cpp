// obj_item_cancel: what an erased enemy bullet leaves. It flies to the player from its 15th step on;
// collected, it raises the multiplier and its timer a little and scores 100 at the multiplier;
// every 20th of the run also raises the point value.
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

constexpr ItemKind kItemCancelKind = {
    .launchSpeed = -0.5, .fallStep = 0.015, .sound = -1, .homesAfterDelay = true, .drifts = false};

void ItemCancelCollected(CInstance* self, CInstance* other) {
    Item_AddGlobal(kGlobal_counter, 1);
    if (Equals(std::fmod(GlobalNumber(kGlobal_counter), 20), 0)) Item_AddGlobal(kGlobal_value, 10);
    Item_AddGlobal(kGlobal_multiplier, 0.0001);
    Item_AddGlobal(kGlobal_multTimer, 1);
    Item_AddScore(self, std::floor(100 * GlobalNumber(kGlobal_multiplier) / 10) * 10);
    (void)other;
}

} // namespace

void vtl_Object_obj_item_cancel_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_cancel_Create_0", 1);
    Item_Create(self, other, kItemCancelKind);
}

void vtl_Object_obj_item_cancel_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_cancel_Step_0", 1);
    Item_Step(self, other, kItemCancelKind);
}

void vtl_Object_obj_item_cancel_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_cancel_Collision_35", 1);
    Item_Collect(self, other, ItemCancelCollected);
}

void vtl_Object_obj_item_cancel_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_cancel_Other_0", 1);
    Item_OutsideRoom(self, other);
}
