// obj_player_velkaA: the main character with shot type A (its orbs keep one formation whether
// focused or not).
#include "player/Player_Main.h"

using namespace game;

namespace {

// Settings shared by Create, Step and Draw. Both orb fields point at the same table, which keeps
// the orb formation the same whether focused or not, and there is no second shield test.
const PlayerKind kVelkaA = {
    .ufspeed = 4.7,
    .fspeed = 2.5,
    .orbUF = kOrbTableAB,
    .orbF = kOrbTableAB,
    .shotScript = vtl_Script_player_shot_velkaA,
    .bombObject = kObject_obj_velkaA_bomb_control,
    .secondShieldTest = false,
    .bounds = kPlayerBoundsAB,
    .orbFrame = 1,
    .orbFrameFull = 2,
};

} // namespace

// Each handler opens a FunctionFrame under its own name and then passes kVelkaA to the shared
// player routine, so a change to the table reaches creation, movement and drawing alike.
void vtl_Object_obj_player_velkaA_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaA_Create_0", 1);
    Player_Create(kVelkaA, self, other);
}

// This Begin Step runs before Step_0 and takes no kind, so it behaves the same for every shot
// type.
void vtl_Object_obj_player_velkaA_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaA_Step_1", 1);
    Player_BeginStep(self, other);
}

void vtl_Object_obj_player_velkaA_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaA_Step_0", 1);
    Player_Step(kVelkaA, self, other);
}

void vtl_Object_obj_player_velkaA_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaA_Draw_0", 1);
    Player_Draw(kVelkaA, self, other);
}

// The snapshot also takes no kind, so this character's settings do not affect it.
void vtl_Object_obj_player_velkaA_KeyRelease_112(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaA_KeyRelease_112", 1);
    Player_Snapshot(self, other);
}
