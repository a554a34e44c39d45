// obj_lastspell_music: the last spell card's track, played once, ducked while paused. It stays
// after the track ends; nothing tells it to fade.
#include "stage/Boss_Music.h"

using namespace game;

void vtl_Object_obj_lastspell_music_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_lastspell_music_Create_0", 1);
    if (BossMusic_AlreadyPlaying(self, other, kObject_obj_lastspell_music)) return;
    frame.SetLine(2);
    BossMusic_Start(self, other, kSound_mus_last, false);
    frame.SetLine(4);
    SetSelf(self, kSelf_fade, 0);
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_lastspell_music_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_lastspell_music_Step_0", 1);
    BossMusic_AimVolume(self);
    if (IsTrue(Builtin(self, other, CallSlot::audio_is_playing, Self(self, kSelf_bg)))) {
        BossMusic_Gain(self, other, Self(self, kSelf_bg), Value(Self(self, kSelf_volume)));
    }
    if (GamePaused()) return;
    frame.SetLine(3);
    if (BossMusic_Fade(self, other)) return;
    frame.SetLine(4);
    BossMusic_Gain(self, other, Self(self, kSelf_bg), Value(Self(self, kSelf_volume)));
}
