// The OpenAL device and context under both sound paths.
//
// The program opens the default device and context through freealut. A machine without a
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
bool AudioDevice_Open();
// A loopback device of stereo float frames at `frequency`; nothing is mixed until asked.
bool AudioDevice_OpenLoopback(int32_t frequency);
// Mixes `frames` frames of the loopback device into `out` (2 floats a frame), or into nothing
// when `out` is null. Does nothing for the other kinds.
void AudioDevice_Render(float* out, int32_t frames);
// Closes whatever is open: the context, the device and freealut.
void AudioDevice_Close();

AudioDeviceKind AudioDevice_Kind();
bool AudioDevice_HasContext();
// The mixing rate of the open device (0 when none).
int32_t AudioDevice_Frequency();

std::mutex& AudioDevice_AlutLock();
