// The OpenAL device and context under both sound paths.
//
// The program opens the default device and context through freealut, starting while the game
// loads (AudioDevice_OpenAhead) and taking the device when its sound starts. A machine without a
// sound device still runs the game the same way, silently: a loopback device of OpenAL Soft is
// mixed in real time by a thread of its own into nothing, so sounds start, play out, end and
// stream exactly as they would on a device, and one line on the debug console says so. Tests
// open a loopback device that mixes only when they ask (AudioDevice_Render), which makes the
// progress of every source exact and repeatable.
//
// freealut is initialised in every mode, because it also decodes WAV images into buffers; its
// calls share one lock (AudioDevice_AlutLock), as audio-group loaders call it from their threads.
#pragma once

#include <cstdint>
#include <mutex>

enum class AudioDeviceKind {
    None,     // no context
    Default,  // the default device, opened by alutInit
    Silent,   // no device: a loopback device mixed in real time into nothing
    Loopback, // tests: mixed only by AudioDevice_Render
};

// Opens the default device, or the silent one when there is none. True when a context is current.
// A device being opened ahead is waited for and taken (or its failure, told here).
bool AudioDevice_Open();
// Starts opening the default device on a thread of its own, so that the start-up goes on while
// the sound system answers (tens of milliseconds); AudioDevice_Open takes what it opened. Nothing
// when a device is open or being opened.
void AudioDevice_OpenAhead();
// Waits for a device being opened ahead and closes it (nothing when there is none): for a run
// that ends before it opens its sound.
void AudioDevice_CancelAhead();
// A loopback device of stereo float frames at `frequency`; nothing is mixed until asked.
bool AudioDevice_OpenLoopback(int32_t frequency);
// Mixes `frames` frames of the loopback device into `out` (2 floats a frame), or into nothing
// when `out` is null. Does nothing for the other kinds.
void AudioDevice_Render(float* out, int32_t frames);
// Closes whatever is open: the context, the device and freealut (a device being opened ahead
// too).
void AudioDevice_Close();

AudioDeviceKind AudioDevice_Kind();
bool AudioDevice_HasContext();
// The mixing rate of the open device (0 when none).
int32_t AudioDevice_Frequency();

std::mutex& AudioDevice_AlutLock();
