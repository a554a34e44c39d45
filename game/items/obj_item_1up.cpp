// obj_item_1up: a whole life. At full lives (10) it gives a bomb while the bombs are below 8, else
// 100000 points.
#include "Game_Code.h"
#include "items/Item_Motion.h"

#include <cmath>

using namespace game;

namespace {

// With these values the item rises for 75 steps and reaches its full falling speed after 200.
constexpr ItemKind kItem1upKind = {
    .launchSpeed = -1.5, .fallStep = 0.02, .sound = kSound_sfx_bonus_life, .homesAfterDelay = false, .drifts = false};

// Tries the rewards in order and gives just one. With lives at 10, a seventh bomb becomes an
// eighth, but a player holding 8 or 9 bombs gets the points. The sounds here come on top of the
// collect sound from Item_Collect.
void Item1upCollected(CInstance* self, CInstance* other) {
    if (Below(BuiltinVariable(self, "lives"), 10)) {
        SetBuiltinVariable(self, "lives", BuiltinVariable(self, "lives") + Local(1.0));
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_extend);
    } else if (Below(Global(kGlobal_bombs), 8)) {
        Item_AddGlobal(kGlobal_bombs, 1);
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_bombget);
    } else {
        Item_AddScore(self, 100000);
    }
    // Added whichever reward was given. A sum of bonusPt and bonusPw above 0 also lets point and
    // power items picked up low in the field count towards the chain.
    Item_AddGlobal(kGlobal_bonusPw, 10);
    SetGlobal(kGlobal_bonusTimer, 180);
}

} // namespace

void vtl_Object_obj_item_1up_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_1up_Create_0", 1);
    Item_Create(self, other, kItem1upKind);
}

void vtl_Object_obj_item_1up_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_1up_Step_0", 1);
    Item_Step(self, other, kItem1upKind);
}

void vtl_Object_obj_item_1up_Collision_35(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_1up_Collision_35", 1);
    Item_Collect(self, other, Item1upCollected);
}

void vtl_Object_obj_item_1up_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_item_1up_Other_0", 1);
    Item_OutsideRoom(self, other);
}
