// obj_timer_boss: a boss attack's countdown. The whole seconds left live in `image_angle` (set by
// the attack), the steps into the current second in `timer`. It ticks during the last ten
// seconds, and when the time is up sets `bossHealth` to 0 (the attack then ends itself) and
// removes itself. Drawn as "seconds." and the hundredths, half transparent over the player.
#include "Game_Code.h"
#include "Game_Colours.h"

using namespace game;

namespace {

constexpr double kStepsPerSecond = 60;
// 100 / 60, as the game writes it.
constexpr double kHundredthsPerStep = 1.66666666666667;

double Seconds(CInstance* self) {
    return self->image_angle;
}

void TimerBossOutlineText(CInstance* self, CInstance* other, double x, double y, const Local& text) {
    Script(vtl_Script_draw_text_outline, self, other, x, y, text, kColourWhite);
}

} // namespace

void vtl_Object_obj_timer_boss_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_timer_boss_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_timer_boss_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_timer_boss_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    if (Equals(Self(self, kSelf_timer), kStepsPerSecond)) {
        self->SetImageAngle(static_cast<float>(Seconds(self) - 1));
        SetSelf(self, kSelf_timer, 0);
        if (Below(Seconds(self), 3)) {
            Script(vtl_Script_sfx_play, self, other, kSound_sfx_timer2);
        } else if (Below(Seconds(self), 10)) {
            Script(vtl_Script_sfx_play, self, other, kSound_sfx_timer1);
        }
    }
    if (Below(Seconds(self), 0)) {
        frame.SetLine(10);
        SetGlobal(kGlobal_bossHealth, 0);
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_timeout);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void vtl_Object_obj_timer_boss_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_timer_boss_Draw_0", 1);
    const double x = self->x;
    const double y = self->y;
    const Local player =
        Builtin(self, other, CallSlot::collision_rectangle, x, y, x + 70, y + 48, kObject_player_parent, 0, 1);
    Builtin(self, other, CallSlot::draw_set_alpha, IsTrue(player) ? 0.5 : 1.0);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud3);
    Builtin(self, other, CallSlot::draw_set_colour, kColourBlack);
    Builtin(self, other, CallSlot::draw_set_halign, 2);
    TimerBossOutlineText(self, other, x + 30, y, Builtin(self, other, CallSlot::string, Seconds(self)) + Local("."));
    frame.SetLine(5);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_timer);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    const double timer = SelfNumber(self, kSelf_timer);
    const double hundredths = (kStepsPerSecond - timer) * kHundredthsPerStep;
    const Local text = Above(timer, 54) ? Local("0") + Builtin(self, other, CallSlot::string_format, hundredths, 1, 0)
                                        : Builtin(self, other, CallSlot::string_format, hundredths, 2, 0);
    TimerBossOutlineText(self, other, x + 30, y + 4, text);
    Builtin(self, other, CallSlot::draw_set_alpha, 1);
}
