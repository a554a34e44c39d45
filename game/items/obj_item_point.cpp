// obj_item_point: the point item. ItemPointCollected at or above the collection line, or while homing, it gives the
// full point value at the current multiplier; lower down the value shrinks by 160 / y. It feeds
// the collection chain and shows its award.
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

constexpr ItemKind kItemPointKind = {
    .launchSpeed = -1.7, .fallStep = 0.02, .sound = -1, .homesAfterDelay = false, .drifts = false};

void ItemPointCollected(CInstance* self, CInstance* other) {
    const double y = self->y;
    const bool full = AtMost(y, 160) || Equals(Self(self, kSelf_homing), 1);
    const double value = GlobalNumber(kGlobal_value);
    const double multiplier = GlobalNumber(kGlobal_multiplier);
    const double award =
        full ? std::floor(value * multiplier / 10) * 10 : std::floor(value * (160 / y) * multiplier / 10) * 10;
    SetSelf(self, kSelf_val, award);
    if (full || Above(GlobalNumber(kGlobal_bonusPt) + GlobalNumber(kGlobal_bonusPw), 0))
        Item_AddGlobal(kGlobal_bonusPt, 1);
    Item_ShowNumber(self, other, kObject_obj_text_point, Value(Self(self, kSelf_val)));
    Item_AddScore(self, SelfNumber(self, kSelf_val));
    SetGlobal(kGlobal_bonusTimer, 120);
}

} // namespace

void vtl_Object_obj_item_point_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_point_Create_0", 1);
    Item_Create(self, other, kItemPointKind);
}

void vtl_Object_obj_item_point_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_point_Step_0", 1);
    Item_Step(self, other, kItemPointKind);
}

void vtl_Object_obj_item_point_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_point_Collision_35", 1);
    Item_Collect(self, other, ItemPointCollected);
}

void vtl_Object_obj_item_point_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_point_Other_0", 1);
    Item_OutsideRoom(self, other);
}
