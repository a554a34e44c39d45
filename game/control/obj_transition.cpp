// obj_transition: the loading screen that opens a stage (150 steps, never paused). It makes sure a
// player exists, stops all sound, starts the stage's loads on fixed steps (announced by a line of
// text on the frame before and the frame of the load), slides the logo through the centre, and
// erases its full-screen loading picture with a rectangle growing from the top-left corner before
// it creates the stage's control object and removes itself.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "control/Game_Player.h"
#include "control/Transition_Surface.h"

using namespace game;

namespace {

constexpr int kMusicStep = 24;
constexpr int kTextureStep = 34;
constexpr int kBackgroundStep = 94;
constexpr int kEraseStep = 120;
constexpr int kEndStep = 150;
constexpr int kTransitionBlendNormal = 0;
constexpr int kBlendSubtract = 3;

// The announcements: shown on the frame before the load's step and on the frame of that step.
struct Announcement {
    int step;
    const char* text;
};
constexpr Announcement kAnnouncements[] = {
    {kMusicStep, "Loading Music..."},
    {kTextureStep, "Loading Textures..."},
    {kBackgroundStep, "Loading Backgrounds..."},
};

bool TimerIs(CInstance* self, double step) {
    return Equals(Self(self, kSelf_timer), step);
}

bool TimerIn(CInstance* self, double from, double below) {
    return AtLeast(Self(self, kSelf_timer), from) && Below(Self(self, kSelf_timer), below);
}

// The stage's audio group: stages 1 to 3 have groups 2 to 4; the others load nothing.
void LoadStageAudio(CInstance* self, CInstance* other) {
    const RValue& stage = Global(kGlobal_stage);
    for (int32_t n = 1; n <= 3; ++n) {
        if (Equals(stage, n)) Builtin(self, other, CallSlot::audio_group_load, n + 1);
    }
}

// The loading picture into the surface, minus the erased rectangle from step 120 on.
void UpdateSurface(CInstance* self, CInstance* other) {
    if (!TransitionSurface_Exists(self, other)) {
        TransitionSurface_Make(self, other, true);
        return;
    }
    Builtin(self, other, CallSlot::surface_set_target, Self(self, kSelf_surf));
    Builtin(self, other, CallSlot::draw_set_blend_mode, kTransitionBlendNormal);
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_loading, 0, 0, 0);
    if (AtLeast(Self(self, kSelf_timer), kEraseStep)) {
        // Subtracting white clears colour and alpha alike.
        Builtin(self, other, CallSlot::draw_set_blend_mode, kBlendSubtract);
        Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
        Builtin(self, other, CallSlot::draw_rectangle, 0, 0, TransitionRectangle(self, 0), TransitionRectangle(self, 1),
                0);
        Builtin(self, other, CallSlot::draw_set_blend_mode, kTransitionBlendNormal);
    }
    Builtin(self, other, CallSlot::surface_reset_target);
}

} // namespace

void vtl_Object_obj_transition_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetBuiltinVariable(self, "x", Local(0.0));
    SetBuiltinVariable(self, "y", Local(0.0));
    SetSelf(self, kSelf_pausable, 0);
    frame.SetLine(2);
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_player_parent))) {
        Player_CreateChosen(self, other, 320, 416);
    }
    frame.SetLine(8);
    TransitionRectangle_Reset(self);
    SetSelf(self, kSelf_logoPos, -180);
    Builtin(self, other, CallSlot::audio_stop_all);
    TransitionSurface_Make(self, other, true);
}

void vtl_Object_obj_transition_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_Step_0", 1);
    Transition_Count(self);
    if (Above(Self(self, kSelf_timer), kEraseStep)) TransitionRectangle_Grow(self);
    if (TimerIn(self, 1, 21) || TimerIn(self, 100, 120))
        SetSelf(self, kSelf_logoPos, SelfNumber(self, kSelf_logoPos) + 25);
    frame.SetLine(4);
    if (TimerIs(self, kMusicStep)) LoadStageAudio(self, other);
    if (TimerIs(self, kTextureStep)) Builtin(self, other, CallSlot::draw_texture_flush);
    const bool firstStage = Equals(Global(kGlobal_stage), 0);
    if (TimerIs(self, kBackgroundStep) && firstStage) {
        Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_stage0_background);
    }
    if (TimerIs(self, kEndStep) && firstStage) {
        Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_stage0_control);
    }
    frame.SetLine(20);
    UpdateSurface(self, other);
    if (TimerIs(self, kEndStep)) {
        TransitionSurface_Free(self, other);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void vtl_Object_obj_transition_Other_5(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_Other_5", 1);
    TransitionSurface_Free(self, other);
}

void vtl_Object_obj_transition_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_transition_Draw_0", 1);
    if (!TransitionSurface_Draw(self, other)) return;
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_loading_logo, 0, Self(self, kSelf_logoPos), 240);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    for (const Announcement& announcement : kAnnouncements) {
        if (TimerIs(self, announcement.step - 1) || TimerIs(self, announcement.step)) {
            Builtin(self, other, CallSlot::draw_text, 320, 350, announcement.text);
        }
    }
}
