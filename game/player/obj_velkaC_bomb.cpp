// obj_velkaC_bomb: the shot-type C bomb, one large spinning picture drawn additively. It grows over
// its first 29 steps (to 29/30 of the picture), rides on the player up to its step 180, then rises
// ever faster and ends at its step 300.
#include "player/Player_ShotHit.h"

#include "builtins/Builtin_Direct_Draw.h"

using namespace game;

namespace {
constexpr double kGrowSteps = 30;
// Added to both scales on every growth step. After 15 steps the picture stands at about half size,
// 15 * 0.0333.
constexpr double kVelkaCBombGrowth = 0.0333333333333333;
constexpr double kRideSteps = 180;
// Taken from vspeed on each step after the ride; y grows downward, so a falling vspeed means
// rising. Ten such steps lower it by 1.
constexpr double kRise = 0.1;
constexpr double kVelkaCBombLife = 300;
constexpr int32_t kVelkaCBombBlendAdd = 1;
constexpr int32_t kVelkaCBombBlendNormal = 0;
} // namespace

void vtl_Object_obj_velkaC_bomb_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaC_bomb_Create_0", 1);
    (void)other;
    Shot_CreateTimed(self);
    // Step adds to the scale rather than deriving it from the timer, so growth depends on starting
    // from 0 here.
    self->SetImageXScale(0);
    self->SetImageYScale(0);
    self->image_alpha = 0.8f;
}

void vtl_Object_obj_velkaC_bomb_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaC_bomb_Step_0", 1);
    // Leaving before Shot_Tick keeps a pause from using up any of the bomb's steps.
    if (GamePaused()) return;
    const double timer = Shot_Tick(self);
    self->SetImageAngle(static_cast<float>(static_cast<double>(self->image_angle) + 5));
    if (Below(timer, kGrowSteps)) {
        self->SetImageXScale(static_cast<float>(static_cast<double>(self->image_xscale) + kVelkaCBombGrowth));
        self->SetImageYScale(static_cast<float>(static_cast<double>(self->image_yscale) + kVelkaCBombGrowth));
    }
    // Step 180 still rides and step 181 is the first to rise, so the two branches never both run.
    // The second SetPosition passes the x just set and so changes only y.
    if (AtMost(timer, kRideSteps)) {
        self->SetPosition(static_cast<float>(ScopeVariable(kObject_player_parent, "x").real()), self->y);
        self->SetPosition(self->x, static_cast<float>(ScopeVariable(kObject_player_parent, "y").real()));
    }
    if (Above(timer, kRideSteps)) self->SetVSpeed(static_cast<float>(static_cast<double>(self->vspeed) - kRise));
    if (Equals(timer, kVelkaCBombLife)) Shot_End(self, other);
}

void vtl_Object_obj_velkaC_bomb_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaC_bomb_Draw_0", 1);
    // The blend mode is shared drawing state that outlasts this event; without the reset below,
    // whatever is drawn next would be additive too.
    Builtin(self, other, CallSlot::draw_set_blend_mode, kVelkaCBombBlendAdd);
    Direct_draw_self(self);
    Builtin(self, other, CallSlot::draw_set_blend_mode, kVelkaCBombBlendNormal);
}
