// obj_menu_music: the title music and the title screen's fade-in from white. Every start of the
// title room stops all sound and starts the title music afresh at the music volume; a white
// sheet over the menu fades out over the first 90 steps.
#include "Game_Code.h"
#include "Game_Colours.h"

using namespace game;

void vtl_Object_obj_menu_music_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_music_Create_0", 1);
    Builtin(self, other, CallSlot::audio_stop_all);
    SetSelf(self, kSelf_timer, 0);
    frame.SetLine(3);
    SetSelf(self, kSelf_bg, Builtin(self, other, CallSlot::audio_play_sound, kSound_mus_menu, 20, 1));
    Builtin(self, other, CallSlot::audio_sound_gain, Self(self, kSelf_bg), Global(kGlobal_vol_mus), 0);
    SetGlobal(kGlobal_pause, 0);
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_menu_music_Step_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_music_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
}

void vtl_Object_obj_menu_music_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_music_Draw_0", 1);
    if (!Below(Self(self, kSelf_timer), 90)) return;
    const Local alpha = (Local(91.0) - Value(Self(self, kSelf_timer))) / Local(90.0);
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_whitescreen, 0, 0, 0, 1, 1, 0, kColourWhite, alpha);
}
