// obj_control_part: one in every room after the intro. It keeps the sound-effect group (group 1)
// loaded, asking for it in every step it is not, and frees the shared particle set-up when the
// game ends or restarts.
#include "Game_Code.h"
#include "control/Game_Particles.h"

using namespace game;

namespace {
constexpr int kEffectsGroup = 1;
}

void vtl_Object_obj_control_part_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_part_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_control_part_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_part_Step_0", 1);
    if (!IsTrue(Builtin(self, other, CallSlot::audio_group_is_loaded, kEffectsGroup))) {
        Builtin(self, other, CallSlot::audio_group_load, kEffectsGroup);
    }
}

void vtl_Object_obj_control_part_Other_5(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_part_Other_5", 1);
    (void)self;
    (void)other;
}

void vtl_Object_obj_control_part_Other_3(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_part_Other_3", 1);
    // Every particle type the game made is freed, so that a restart's new set-up takes the same
    // slots again and memory stays flat.
    GameParticles_Free(self, other);
    Builtin(self, other, CallSlot::audio_group_unload, kEffectsGroup);
}
