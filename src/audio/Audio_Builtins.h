// The sound built-ins of the audio system, the voices, emitters and listener, and the audio
// groups: one {name, function} list in registration order. Under "-noaudio" each returns at
// once without touching its result. A built-in reads only the arguments it was given; one that
// is given fewer than it uses leaves its result as it is (audio_get_listener_info, registered
// without arguments, takes listener 0 when it has none).
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

BuiltinImplList Audio_Builtins();
// Buffer sounds, play queues, streams, recording and sync groups, in the same manner;
// audio_stop_recording runs under "-noaudio" too.
BuiltinImplList AudioBuffer_Builtins();
// The legacy sound_* built-ins (inert while the new audio system is on, and under "-noaudio"),
// the CD built-ins and MCI_command (never switched off).
BuiltinImplList Sound_Builtins();

// ---- fast entries (nothing happens under "-noaudio"; the position then reads 0) -----------

// audio_sound_set_track_position / audio_sound_get_track_position, in seconds.
void Direct_audio_sound_set_track_position(int32_t id, float seconds);
double Direct_audio_sound_get_track_position(int32_t id);
