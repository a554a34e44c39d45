// obj_item_power: the power item. Below full power (128) it gives 0.32 power and 10 points; at full
// power it raises the point value by 10 instead. Its line test for the chain is strict (y < 160).
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

constexpr ItemKind kItemPowerKind = {
    .launchSpeed = -1.7, .fallStep = 0.02, .sound = -1, .homesAfterDelay = false, .drifts = false};

void ItemPowerCollected(CInstance* self, CInstance* other) {
    const bool fullPower = Equals(Global(kGlobal_pwr), 128);
    const bool belowFull = Below(Global(kGlobal_pwr), 128);
    Item_ShowNumber(self, other, fullPower ? kObject_obj_text_piv : kObject_obj_text_point, Local(10.0));
    if (Below(self->y, 160) || Equals(Self(self, kSelf_homing), 1) ||
        Above(GlobalNumber(kGlobal_bonusPt) + GlobalNumber(kGlobal_bonusPw), 0)) {
        Item_AddGlobal(kGlobal_bonusPw, 1);
    }
    if (fullPower) {
        Item_AddGlobal(kGlobal_value, 10);
    } else {
        Item_AddScore(self, 10);
    }
    // No upper clamp: power just under 128 can step past it.
    if (belowFull) Item_AddGlobal(kGlobal_pwr, 0.32);
    SetGlobal(kGlobal_bonusTimer, 120);
}

} // namespace

void vtl_Object_obj_item_power_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_power_Create_0", 1);
    Item_Create(self, other, kItemPowerKind);
}

void vtl_Object_obj_item_power_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_power_Step_0", 1);
    Item_Step(self, other, kItemPowerKind);
}

void vtl_Object_obj_item_power_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_power_Collision_35", 1);
    Item_Collect(self, other, ItemPowerCollected);
}

void vtl_Object_obj_item_power_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_power_Other_0", 1);
    Item_OutsideRoom(self, other);
}
