// obj_death_control: what a hit player changes into. It draws an inverting ring of three bands
// around the place of death, and after 110 unpaused steps resets the bombs, cuts the multiplier
// and brings the chosen player back. With `lives` -1 it waits instead for the game-over menu's
// Continue, which makes it invisible with `timer` 60: the player then comes back at (236, 416)
// 50 steps later, with the bombs and multiplier that the Continue set.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "control/Game_Player.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

constexpr int kRespawnStep = 110;
constexpr int kRingSteps = 60;
constexpr double kBandWidth = 64;
constexpr int kAngleStep = 360 / 60;
constexpr int kBlendInverseDestColour = 10;
constexpr int kBlendZero = 1;
constexpr int kTriangleStrip = 5;

void DrawBand(CInstance* self, CInstance* other, double radius) {
    Builtin(self, other, CallSlot::draw_primitive_begin, kTriangleStrip);
    const double x = self->x;
    const double y = self->y;
    for (int angle = 0; angle <= 360; angle += kAngleStep) {
        const float a = static_cast<float>(angle);
        Builtin(self, other, CallSlot::draw_vertex, x + Direct_lengthdir_x(static_cast<float>(radius), a),
                y + Direct_lengthdir_y(static_cast<float>(radius), a));
        Builtin(self, other, CallSlot::draw_vertex, x + Direct_lengthdir_x(static_cast<float>(radius + kBandWidth), a),
                y + Direct_lengthdir_y(static_cast<float>(radius + kBandWidth), a));
    }
    Builtin(self, other, CallSlot::draw_primitive_end);
}

} // namespace

void vtl_Object_obj_death_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_death_control_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 0);
    SetBuiltinVariable(self, "speed", Local(0.0));
}

void vtl_Object_obj_death_control_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_death_control_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    if (!Equals(Self(self, kSelf_timer), kRespawnStep)) return;
    frame.SetLine(4);
    double x = 236;
    if (Equals(BuiltinVariable(self, "visible"), 1)) {
        SetGlobal(kGlobal_bombs, 3);
        SetGlobal(kGlobal_multiplier, Value(Global(kGlobal_multiplier)) * Local(0.8));
        // Game over: stay, and wait for the menu's Continue.
        if (Equals(BuiltinVariable(self, "lives"), -1)) return;
        x = 320;
    }
    if (Player_CreateChosen(self, other, x, 416)) Builtin(self, other, CallSlot::instance_destroy);
}

void vtl_Object_obj_death_control_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_death_control_Draw_0", 1);
    const double timer = SelfNumber(self, kSelf_timer);
    if (!Below(timer, kRingSteps)) return;
    Builtin(self, other, CallSlot::draw_set_blend_mode_ext, kBlendInverseDestColour, kBlendZero);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    const double outer = timer * 16;
    for (double radius : {outer, outer * 0.8, outer * 0.6}) DrawBand(self, other, radius);
    Builtin(self, other, CallSlot::draw_set_blend_mode, 0);
}
