// obj_player_velkaC: the main character with shot type C: slower, its orbs level with or ahead
// of it, gathering ahead when focused; its bomb is created directly and its Step tests the
// shields again. It keeps its centre inside the play field that the HUD frames, the same
// rectangle whichever device moves it or a replay plays it back.
#include "player/Player_Main.h"

using namespace game;

namespace {

const PlayerKind kVelkaC = {
    .ufspeed = 4.2,
    .fspeed = 2.25,
    .orbUF = {{{0, -24}, {-24, 0, 24, 0}, {-24, 0, 24, 0, 0, -24}, {-24, 0, 24, 0, -16, -24, 16, -24}}},
    .orbF = {{{0, -24}, {-8, -24, 8, -24}, {-16, -24, 16, -24, 0, -32}, {-16, -24, 16, -24, 8, -32, -8, -32}}},
    .shotScript = vtl_Script_player_shot_velkaC,
    .bombObject = kObject_obj_velkaC_bomb,
    .secondShieldTest = true,
    .bounds = {100, 20, 540, 460},
    .orbFrame = 0,
    .orbFrameFull = 0,
};

} // namespace

void vtl_Object_obj_player_velkaC_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaC_Create_0", 1);
    Player_Create(kVelkaC, self, other);
}

void vtl_Object_obj_player_velkaC_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaC_Step_1", 1);
    Player_BeginStep(self, other);
}

void vtl_Object_obj_player_velkaC_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaC_Step_0", 1);
    Player_Step(kVelkaC, self, other);
}

void vtl_Object_obj_player_velkaC_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaC_Draw_0", 1);
    Player_Draw(kVelkaC, self, other);
}

void vtl_Object_obj_player_velkaC_KeyRelease_112(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_velkaC_KeyRelease_112", 1);
    Player_Snapshot(self, other);
}
