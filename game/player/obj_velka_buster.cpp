// obj_velka_buster: the heavy shot of shot type B. Gravity pulls it upward (0.5 a step), so one
// launched sideways bends up; its Step caps the speed at 16 and turns the picture along the
// motion. In its End Step a buster over a target scores 10, bursts one particle and ends. It
// draws frame 0 for its first 11 steps, frame 1 after.
#include "Game_Colours.h"
#include "player/Player_ShotHit.h"

using namespace game;

namespace {
constexpr float kMaxSpeed = 16;
constexpr double kSecondFrameAt = 12;
} // namespace

void vtl_Object_obj_velka_buster_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_buster_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
    self->gravity = 0.5f;
    self->gravity_direction = 90;
    self->SetImageAngle(90);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_velka_buster_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_buster_Step_0", 1);
    (void)other;
    if (GamePaused()) return;
    if (Above(static_cast<double>(self->speed), kMaxSpeed)) self->SetSpeed(kMaxSpeed);
    Shot_Tick(self);
    self->SetImageAngle(self->direction);
}

void vtl_Object_obj_velka_buster_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_buster_Step_2", 1);
    Shot_EndStep(self, other, kGlobal_partBuster);
}

void vtl_Object_obj_velka_buster_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_buster_Other_0", 1);
    Shot_OutsideRoom(self, other);
}

void vtl_Object_obj_velka_buster_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velka_buster_Draw_0", 1);
    const double shown = Below(Self(self, kSelf_timer), kSecondFrameAt) ? 0 : 1;
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_velka_shotC, shown, self->x, self->y, 1, 1,
            self->image_angle, kColourWhite, 1);
}
