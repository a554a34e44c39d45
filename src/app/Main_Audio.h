// The sound service in the program: the "Sound_Prepare()" step (the back end, the audio system
// and the legacy preload), the default audio group after the prepare steps, the frame's sound
// tick, the game end's stop of every voice, the run's end and the legacy table's teardown.
#pragma once

#include "app/Main_Services.h"

// The sound prepare step, the default audio group's preparation and the frame's sound tick and
// stop of every voice, installed once for the process.
void Main_InstallAudioHooks();
// The run's end: quits the sound back end.
void Main_AudioFinishRun();

// The "Sound_Prepare()" step: the switches from the command line and the game's options, the
// game folder (where audio-group files and streamed music lie) when the file layer has none,
// then the back end and the legacy preload.
bool Main_SoundPrepare();
