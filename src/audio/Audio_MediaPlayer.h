// The multimedia device this system has: "mpegvideo", which plays MP3 files. It answers the
// command strings the music player of the legacy sound path sends (Sound_Music.h) and that
// MCI_command passes on, so both reach it through the default MCI calls (Audio_CD.h):
//
//     open "<file>" type mpegvideo alias <name>      set <name> time format milliseconds
//     play <name> [repeat]    pause <name>    resume <name>    stop <name>
//     seek <name> to start    setaudio <name> volume to <0..1000>
//     status <name> mode      ("playing", "paused" or "stopped")      close <name>
//
// Verbs and names are matched without regard to case, as the multimedia interface matches them.
// A file is decoded by libmpg123 into 16-bit samples as it plays and streamed through one OpenAL
// source with a few buffers queued; MediaPlayer_Tick, run once a frame by the sound back end,
// refills them and starts the source again should it have run dry. A file that plays to its end
// stops and stays open ("stopped") until it is closed; with "repeat" it starts over. Main thread
// only; the source needs the OpenAL context of the sound back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Error codes of the device (the multimedia interface's numbers).
constexpr uint32_t MCI_UNRECOGNISED_COMMAND = 261;
constexpr uint32_t MCI_FILE_NOT_FOUND = 275;
constexpr uint32_t MCI_DUPLICATE_ALIAS = 289;
constexpr uint32_t MCI_INVALID_FILE = 296;

// Runs a command addressed to the device or to an open file. 0 on success (the answer of a
// status command in `reply`, at most `size` - 1 characters); else an error code, the reply left
// as it was. A command for no open file and no "open ... type mpegvideo" is MCI_NO_DEVICE.
uint32_t MediaPlayer_Command(const char* command, char* reply, size_t size);
// The text of one of the device's error codes; "" for others.
std::string MediaPlayer_ErrorText(uint32_t error);
// Refills the playing files' buffers (once a frame).
void MediaPlayer_Tick();
// Closes every open file (before the OpenAL context goes).
void MediaPlayer_CloseAll();
// Open files (tests).
int32_t MediaPlayer_OpenCount();
