// obj_stage_bonus: the stage-clear bonus after the survival card. It awards the bonus once, asks
// the boss music to fade, shows the clear banner with the bonus under it (fading in, holding,
// fading out) and on its 250th unpaused step brings the boss back for the last spell. It stays,
// invisible, until the room ends.
//
// The bonus is multiplied by `stage` as the game has always done; every run of this game plays
// stage 0, so it is 0 there.
#include "Game_Code.h"
#include "Game_Colours.h"

using namespace game;

namespace {

// The fade step as the game writes it (not exactly 1/30).
constexpr double kStageBonusFadeStep = 0.0333333333333333;
constexpr double kLastPhaseStep = 250;
constexpr double kBannerScale = 0.75;

double StageBonus(CInstance* self) {
    const double lives = BuiltinVariable(self, "lives").real();
    const double bombs = GlobalNumber(kGlobal_bombs);
    const double graze = GlobalNumber(kGlobal_graze);
    return (lives * 300000 + bombs * 100000 + graze * 500) * GlobalNumber(kGlobal_stage) *
           (GlobalNumber(kGlobal_difficulty) + 1);
}

void AddAlpha(CInstance* self, double amount) {
    SetBuiltinVariable(self, "image_alpha", BuiltinVariable(self, "image_alpha") + Local(amount));
}

} // namespace

void vtl_Object_obj_stage_bonus_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage_bonus_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_stageBonus, StageBonus(self));
    frame.SetLine(3);
    SetBuiltinVariable(self, "score", BuiltinVariable(self, "score") + Value(Self(self, kSelf_stageBonus)));
    SetBuiltinVariable(self, "image_alpha", Local(0.0));
    frame.SetLine(5);
    for (WithBlock with(self, other, kObject_obj_sorro_music); with.Running(); with.Next()) {
        SetSelf(self, kSelf_fade, 1);
    }
}

void vtl_Object_obj_stage_bonus_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage_bonus_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    const double timer = SelfNumber(self, kSelf_timer);
    if (Below(timer, 30)) AddAlpha(self, kStageBonusFadeStep);
    if (Above(timer, 210) && Below(timer, 240)) AddAlpha(self, -kStageBonusFadeStep);
    frame.SetLine(5);
    if (Equals(timer, kLastPhaseStep)) {
        Builtin(self, other, CallSlot::instance_create, 320, 160, kObject_obj_sorro_inbetw_last);
    }
}

void vtl_Object_obj_stage_bonus_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage_bonus_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_spell);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    frame.SetLine(2);
    const RValue& stage = Global(kGlobal_stage);
    const int32_t banner = AtMost(stage, 4) || Equals(stage, 7) ? kSprite_spr_stage_clear : kSprite_spr_all_clear;
    const Local alpha = BuiltinVariable(self, "image_alpha");
    Builtin(self, other, CallSlot::draw_sprite_ext, banner, 0, self->x, self->y, kBannerScale, kBannerScale, 0,
            kColourWhite, alpha);
    frame.SetLine(3);
    Script(vtl_Script_draw_text_outline_color, self, other, self->x, self->y + 30,
           Script(vtl_Script_string_thousands, self, other, Self(self, kSelf_stageBonus)), kColourBlack, kColourWhite,
           kColourWhite, kColourWhite, kColourWhite, alpha);
}
