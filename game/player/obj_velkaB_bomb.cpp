// obj_velkaB_bomb: an orb of the shot-type B bomb. Released at 7, it brakes to a halt; from its
// 45th step it turns at the nearest enemy each step and speeds up to a little over 5. It bursts
// (one screen shake, the explosion sound and 15 seal particles) at its 210th step or at its 30th
// step of touching an enemy. It is drawn additively, spinning 3 degrees a step.
#include "Game_Colours.h"
#include "player/Player_ShotHit.h"

#include <cmath>

using namespace game;

namespace {
constexpr double kBrakeSteps = 45;
constexpr float kBrake = 0.25f;
constexpr double kCruise = 5;
constexpr double kVelkaBBombSpeedUp = 0.4;
constexpr double kVelkaBBombLife = 210;
constexpr double kContactSteps = 30;
constexpr double kParticles = 15;
constexpr int32_t kVelkaBBombBlendAdd = 1;
constexpr int32_t kVelkaBBombBlendNormal = 0;
} // namespace

void vtl_Object_obj_velkaB_bomb_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaB_bomb_Create_0", 1);
    (void)other;
    Shot_CreateTimed(self);
    self->image_speed = 0;
    SetSelf(self, kSelf_enemy, 0);
    SetSelf(self, kSelf_angle, 0);
}

void vtl_Object_obj_velkaB_bomb_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaB_bomb_Destroy_0", 1);
    Shot_Particles(self, other, kGlobal_partSeal, kParticles);
}

void vtl_Object_obj_velkaB_bomb_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaB_bomb_Step_0", 1);
    if (GamePaused()) return;
    const double timer = Shot_Tick(self);
    SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(3.0));
    if (Below(timer, kBrakeSteps)) {
        self->friction = kBrake;
    } else {
        self->friction = 0;
        Shot_TurnToNearestEnemy(self, other);
        if (Below(static_cast<double>(self->speed), kCruise))
            self->SetSpeed(static_cast<float>(static_cast<double>(self->speed) + kVelkaBBombSpeedUp));
    }
    if (Shot_Meets(self, other, kObject_enemy_parent))
        SetSelf(self, kSelf_enemy, Value(Self(self, kSelf_enemy)) + Local(1.0));
    if (Equals(timer, kVelkaBBombLife) || AtLeast(Self(self, kSelf_enemy), kContactSteps)) {
        SetGlobal(kGlobal_screenShake, 1);
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_explosion);
        Shot_End(self, other);
    }
}

void vtl_Object_obj_velkaB_bomb_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaB_bomb_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_blend_mode, kVelkaBBombBlendAdd);
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_velka_bombB, std::trunc(self->image_index), self->x,
            self->y, 1, 1, Self(self, kSelf_angle), kColourWhite, 1);
    Builtin(self, other, CallSlot::draw_set_blend_mode, kVelkaBBombBlendNormal);
}
