// CD audio and raw MCI commands. The players speak the multimedia command strings of the
// platform the game was made for ("open cdaudio", "status cdaudio position", ...); the strings
// go through a table of calls. The default calls are this system's devices: the "mpegvideo"
// device plays MP3 files (Audio_MediaPlayer.h), and there is no CD drive, so every "cdaudio"
// command is refused with MCI_NO_DEVICE and the reply left untouched, which is what a machine
// without a drive answers: every CD query is 0 or false. Tests install a stand-in that records
// the commands and gives scripted replies.
//
// Replies are bounded: the CD's 20-byte reply, the 256-byte reply of MCI_command (at most 255
// characters used) and the music player's 1024-byte one; a longer answer is cut, never
// written past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Error code of a command the default calls refuse: no such device.
constexpr uint32_t MCI_NO_DEVICE = 263;

struct MciCalls {
    // Sends a command string. 0 on success, else an error code; on success `reply` holds the
    // answer (at most `size` - 1 characters and a NUL). A failed command leaves it as it was.
    uint32_t (*send)(const char* command, char* reply, size_t size);
    // The text of an error code.
    std::string (*errorText)(uint32_t error);
};
// Installs the calls (null restores the default: this system's devices).
void Mci_SetCalls(const MciCalls* calls);
uint32_t Mci_Send(const char* command, char* reply, size_t size);
std::string Mci_ErrorText(uint32_t error);

// The reply of a raw command ("" when there is none); errors are not reported.
std::string MCI_Command(const char* command);

void CD_Init();
bool CD_Present();
int32_t CD_TrackCount();
bool CD_IsPlaying();
bool CD_IsPaused();
int32_t CD_CurrentTrack();
int32_t CD_Length();
int32_t CD_TrackLength(int32_t track);
int32_t CD_Position();
int32_t CD_TrackPosition();
void CD_Play(int32_t first, int32_t last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int32_t milliseconds);
void CD_SetTrackPosition(int32_t milliseconds);
void CD_OpenDoor();
void CD_CloseDoor();
