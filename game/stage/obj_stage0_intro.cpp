// obj_stage0_intro: the stage's title card. "STAGE 0" fades in over steps 15-44, the second line
// over 45-74; both stay until step 300 and fade out until the card removes itself at 330, while
// white flares sparkle around it every 10 steps from step 80 on.
#include "Game_Code.h"
#include "Game_Colours.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

// 1/30 as the game writes it: thirty steps of a fade.
constexpr double kStage0IntroFadeStep = 0.0333333333333333;
constexpr double kStage0IntroEndStep = 330;
constexpr int32_t kEffectFlare = 8;
constexpr int32_t kEffectSmall = 0;

constexpr const char* kTitleEnglish = "Mirror of the Sky";
constexpr const char* kTitleJapanese = "空を映す鏡よ　～ Mirror of the Sky ～";
// The card's second line: the stage's one-word name.
constexpr const char* kSecondLine = "mirror";

void AddTo(CInstance* self, InstanceSlot slot, double amount) {
    SetSelf(self, slot, Value(Self(self, slot)) + Local(amount));
}

} // namespace

void vtl_Object_obj_stage0_intro_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_intro_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_alpha, 0);
    SetSelf(self, kSelf_alphax, 0);
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_stageText, Equals(Global(kGlobal_lang), 1) ? kTitleJapanese : kTitleEnglish);
}

void vtl_Object_obj_stage0_intro_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_intro_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    const double timer = SelfNumber(self, kSelf_timer);
    if (AtLeast(timer, 15) && Below(timer, 45)) AddTo(self, kSelf_alpha, kStage0IntroFadeStep);
    if (AtLeast(timer, 45) && Below(timer, 75)) AddTo(self, kSelf_alphax, kStage0IntroFadeStep);
    frame.SetLine(4);
    if (AtLeast(timer, 300)) {
        AddTo(self, kSelf_alpha, -kStage0IntroFadeStep);
        AddTo(self, kSelf_alphax, -kStage0IntroFadeStep);
    }
    frame.SetLine(5);
    if (Equals(timer, kStage0IntroEndStep)) Builtin(self, other, CallSlot::instance_destroy);
    frame.SetLine(6);
    if (Equals(std::fmod(timer, 10.0), 0) && Above(timer, 75)) {
        // The x offset is drawn before the y offset.
        const double dx = Direct_random_range(-50, 50);
        const double dy = Direct_random_range(-30, 30);
        Builtin(self, other, CallSlot::effect_create_above, kEffectFlare, self->x + dx, self->y + dy, kEffectSmall,
                kColourWhite);
    }
}

void vtl_Object_obj_stage0_intro_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_intro_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_pause);
    Builtin(self, other, CallSlot::draw_set_colour, kColourRed);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    Builtin(self, other, CallSlot::draw_text_colour, self->x, self->y, "STAGE 0", kColourRed, kColourRed, kColourRed,
            kColourRed, Self(self, kSelf_alpha));
    frame.SetLine(3);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_text_colour, self->x, self->y + 20, kSecondLine, kColourWhite, kColourWhite,
            kColourWhite, kColourWhite, Self(self, kSelf_alphax));
    frame.SetLine(5);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
}
