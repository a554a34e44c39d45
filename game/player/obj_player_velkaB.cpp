// obj_player_velkaB: the main character with shot type B: slower, its third and fourth orbs
// move below and above it when focused at full power, and its Step tests the shields again.
#include "player/Player_Main.h"

using namespace game;

namespace {

const PlayerKind kVelkaB = {
    .ufspeed = 4.2,
    .fspeed = 2.25,
    .orbUF = kOrbTableAB,
    .orbF = {{{0, 24}, {-24, 0, 24, 0}, {-24, 0, 24, 0, 0, 24}, {-24, 0, 24, 0, 0, 24, 0, -24}}},
    .shotScript = vtl_Script_player_shot_velkaB,
    .bombObject = kObject_obj_velkaB_bomb_control,
    .secondShieldTest = true,
    .bounds = kPlayerBoundsAB,
    .orbFrame = 3,
    .orbFrameFull = 3,
};

} // namespace

void vtl_Object_obj_player_velkaB_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaB_Create_0", 1);
    Player_Create(kVelkaB, self, other);
}

void vtl_Object_obj_player_velkaB_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaB_Step_1", 1);
    Player_BeginStep(self, other);
}

void vtl_Object_obj_player_velkaB_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaB_Step_0", 1);
    Player_Step(kVelkaB, self, other);
}

void vtl_Object_obj_player_velkaB_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaB_Draw_0", 1);
    Player_Draw(kVelkaB, self, other);
}

void vtl_Object_obj_player_velkaB_KeyRelease_112(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaB_KeyRelease_112", 1);
    Player_Snapshot(self, other);
}
