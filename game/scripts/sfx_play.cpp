// sfx_play (sound): plays a sound effect at the options' effect volume. A copy of the sound that
// is still playing is cut first, except during a screen transition, when the new copy plays on
// top. Gives the new voice.
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_sfx_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_sfx_play", 1);
    const Arguments argument(argc, args);
    if (IsTrue(Builtin(self, other, CallSlot::audio_is_playing, argument[0])) &&
        !IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_transition_parent))) {
        Builtin(self, other, CallSlot::audio_stop_sound, argument[0]);
    }
    const Local voice = Builtin(self, other, CallSlot::audio_play_sound, argument[0], 10, 0);
    Builtin(self, other, CallSlot::audio_sound_gain, voice, Value(Global(kGlobal_vol_sfx)) * Local(0.8), 0);
    return Return(result, voice);
}
