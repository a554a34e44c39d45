// The music player of the legacy sound path: MP3 files (and MIDI requests, which the back end
// turns into the MP3 file of the same name) opened and played through the "mpegvideo" command
// strings of the multimedia interface (Audio_CD.h), one file at a time under the alias
// MediaFile<n>. The device decodes the files with libmpg123 (Audio_MediaPlayer.h); a command
// that fails (a missing or unreadable file, no sound device) is logged with its text.
//
// Names longer than the command buffer allows (1023 bytes with the command) are refused with
// a line instead of being cut.
#pragma once

#include <cstdint>

// OpenAL Soft starts and ends its own library state on first use and at unload: the start
// does nothing more; the end stops the music and closes every file the device holds.
void MP3_Init();
void MP3_Shutdown();
void MP3_Play(const char* fileName, bool loop);
void MP3_Stop();
bool MP3_IsPlaying();
// Playing or paused.
bool MP3_GetStatus();
void MP3_SetVolume(float volume);
void MP3_Tick();
// The alias number of the open file (0 when none).
int32_t MP3_AliasNumber();
