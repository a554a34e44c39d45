// obj_ninae_prefight: the boss's entry. It flies in from above the room towards its home point
// while the dialogue is read, stops within 4 pixels of it (without snapping), and becomes the
// first in-between phase on the first unpaused step after the dialogue is gone.
#include "stage/Boss_Phase.h"

#include "builtins/Builtin_World.h"

using namespace game;

void vtl_Object_obj_ninae_prefight_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_prefight_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_enemy_health, 0);
    SetGlobal(kGlobal_bossHealth, 100);
    SetGlobal(kGlobal_bossLives, 1);
    Direct_path_end(self);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_angle, 0);
    SetSelf(self, kSelf_dmgModifier, 0);
    SetBuiltinVariable(self, "x", Local(0.0));
    SetBuiltinVariable(self, "y", Local(-96.0));
    Direct_move_towards_point(self, 320, 96, 4);
    SetSelf(self, kSelf_pausable, 1);
    SetBuiltinVariable(self, "image_speed", Local(0.1));
}

void vtl_Object_obj_ninae_prefight_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_prefight_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    if (BossPhase_AtHome(self)) SetBuiltinVariable(self, "speed", Local(0.0));
    frame.SetLine(4);
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_stage0_dialogue))) {
        Builtin(self, other, CallSlot::instance_change, kObject_obj_ninae_inbetw_pre, 1);
    }
}

void vtl_Object_obj_ninae_prefight_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_ninae_prefight_Collision_23", 1);
    BossPhase_Hit(self, other);
}
