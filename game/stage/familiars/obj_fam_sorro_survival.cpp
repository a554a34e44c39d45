// obj_fam_sorro_survival: a spark of the survival card, thrown out of the boss at speed 4 and drawn
// four times its size, additively. The first time it touches the frame around the play field it
// fires one slow bullet in a random direction; it vanishes on leaving the room. It is not
// pausable: sparks keep flying through a pause.
#include "Game_Code.h"

#include "builtins/Builtin_Colour.h"
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {
constexpr int32_t kFamSorroSurvivalBlendNormal = 0;
constexpr int32_t kFamSorroSurvivalBlendAdd = 1;
} // namespace

void vtl_Object_obj_fam_sorro_survival_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_survival_Create_0", 1);
    self->SetImageXScale(4);
    self->SetImageYScale(4);
    SetSelf(self, kSelf_spawn, 1);
}

// The spark flies by its built-in motion alone.
void vtl_Object_obj_fam_sorro_survival_Step_0(CInstance*, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_survival_Step_0", 1);
}

void vtl_Object_obj_fam_sorro_survival_Collision_58(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_survival_Collision_58", 1);
    if (GamePaused() || !Equals(Self(self, kSelf_spawn), 1)) return;
    const double speed = Direct_random_range(0.8, 1.2);
    const double direction = Direct_random_range(0, 360);
    Script(vtl_Script_CreateShotA1, self, other, self->x, self->y, speed, direction, kSprite_spr_bullet_sorro, 10, 1,
           kObject_obj_bullet_basic);
    SetSelf(self, kSelf_spawn, 0);
}

void vtl_Object_obj_fam_sorro_survival_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_survival_Other_0", 1);
    Builtin(self, other, CallSlot::instance_destroy);
}

void vtl_Object_obj_fam_sorro_survival_Draw_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_survival_Draw_0", 1);
    Direct_draw_set_blend_mode(kFamSorroSurvivalBlendAdd);
    Direct_draw_self(self);
    Direct_draw_set_blend_mode(kFamSorroSurvivalBlendNormal);
}
