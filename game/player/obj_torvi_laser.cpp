// obj_torvi_laser: a beam of the second character. The character places and aims it every step;
// the beam grows 16 pixels a step up to 1008 and scores 10 in each step its segment crosses an
// enemy or a hittable familiar, leaving a marker on one of each. Once the shot key is up, the
// character is gone, a dialogue runs or it has started fading, it fades by 0.05 a step and ends.
#include "Game_Colours.h"
#include "player/Player_Main.h"
#include "player/Player_ShotHit.h"

#include "builtins/Builtin_Direct_Math.h"
#include "input/Input_Builtins.h"

#include <cmath>

using namespace game;

namespace {

constexpr double kGrowth = 16;
constexpr double kFullSize = 1000;
constexpr float kAlphaClear = 0.9f;
constexpr float kAlphaTouching = 0.5f;
constexpr double kFade = 0.05;
constexpr int32_t kShotControl = 4;

bool Live(CInstance* self, CInstance* other) {
    return Direct_keyboard_check(GlobalAt(kGlobal_control, kShotControl).int32()) != 0 &&
           Player_Exists(self, other, kObject_obj_player_torvi) &&
           !Player_Exists(self, other, kObject_dialogue_parent) && Equals(Self(self, kSelf_death), 0);
}

// The instance of `object` the beam's segment meets (bounding boxes), or noone.
Local Crossed(CInstance* self, CInstance* other, float endX, float endY, int32_t object) {
    return Builtin(self, other, CallSlot::collision_line, self->x, self->y, endX, endY, object, 0, 1);
}

bool IsInstance(const Local& id) {
    return id.real() >= 100000;
}

void Mark(CInstance* self, CInstance* other, const Local& id) {
    Builtin(self, other, CallSlot::instance_create, ScopeVariable(id.int32(), "x"), ScopeVariable(id.int32(), "y"),
            kObject_obj_torvi_laser_hitbox);
}

} // namespace

void vtl_Object_obj_torvi_laser_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_laser_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_size, kGrowth);
    SetSelf(self, kSelf_anim, 0);
    self->image_alpha = kAlphaClear;
    SetSelf(self, kSelf_death, 0);
}

void vtl_Object_obj_torvi_laser_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_laser_Step_0", 1);
    if (GamePaused()) return;
    if (!Live(self, other)) {
        SetSelf(self, kSelf_death, 1);
        self->image_alpha = static_cast<float>(static_cast<double>(self->image_alpha) - kFade);
        if (AtMost(static_cast<double>(self->image_alpha), 0)) Shot_End(self, other);
        return;
    }
    const float size = static_cast<float>(SelfNumber(self, kSelf_size));
    const float endX = self->x + Direct_lengthdir_x(size, self->direction);
    const float endY = self->y + Direct_lengthdir_y(size, self->direction);
    const Local enemy = Crossed(self, other, endX, endY, kObject_enemy_parent);
    const Local familiar = Crossed(self, other, endX, endY, kObject_familiar_hitbox_parent);
    if (IsInstance(enemy) || IsInstance(familiar)) {
        Shot_Score(self, 10);
        self->image_alpha = kAlphaTouching;
        if (IsInstance(enemy)) Mark(self, other, enemy);
        if (IsInstance(familiar)) Mark(self, other, familiar);
    } else {
        self->image_alpha = kAlphaClear;
    }
    if (Below(Self(self, kSelf_size), kFullSize))
        SetSelf(self, kSelf_size, Value(Self(self, kSelf_size)) + Local(kGrowth));
    SetSelf(self, kSelf_anim, Value(Self(self, kSelf_anim)) + Local(1.0));
}

void vtl_Object_obj_torvi_laser_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_laser_Other_0", 1);
    Shot_OutsideRoom(self, other);
}

void vtl_Object_obj_torvi_laser_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_torvi_laser_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_torvi_laser, std::trunc(SelfNumber(self, kSelf_anim)),
            self->x, self->y, Value(Self(self, kSelf_size)) / Local(kGrowth), 1, self->direction, kColourWhite,
            self->image_alpha);
}
