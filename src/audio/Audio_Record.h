// Recording from the machine's capture devices through OpenAL capture. Game code reads the
// device list (audio_get_recorder_count), starts a recorder on a device and receives the sound
// in asynchronous events of subtype 73, each with a new binary buffer of 16-bit mono samples at
// 16000 Hz, until it stops the recorder. The tick collects the samples once a frame, and only
// when more than a tenth of a second has gathered.
//
// The device index is a position in the device list (rebuilt whenever it is read); the
// recorder index, which the events carry, is a slot of the recorder table.
//
// The capture calls go through a table of functions: OpenAL's by default; tests install a
// stand-in, as a machine without a capture device (or OpenAL's null back end) has none.
#pragma once

#include <cstdint>

constexpr int32_t AUDIO_RECORD_EVENT = 73;
constexpr int32_t AUDIO_RECORD_RATE = 16000;
constexpr int32_t AUDIO_RECORD_RING_SAMPLES = 32000;

struct AudioCaptureCalls {
    // The device names: NUL-terminated names one after another, ending with an empty one
    // (null: none).
    const char* (*deviceList)();
    // A capture device of 16-bit mono samples at `rate` with a ring of `samples`; null when
    // it cannot be opened.
    void* (*open)(const char* name, uint32_t rate, int32_t format, int32_t samples);
    void (*start)(void* device);
    void (*stop)(void* device);
    void (*close)(void* device);
    // Samples waiting in the ring.
    int32_t (*available)(void* device);
    // Takes `count` samples into `out`.
    void (*take)(void* device, void* out, int32_t count);
};
// Installs the capture calls (null restores OpenAL's).
void Audio_SetCaptureCalls(const AudioCaptureCalls* calls);

int32_t Audio_EnumRecorders();
int32_t Audio_GetRecorderCount();
// A new ds_map {"name", "index", "data_format" 4, "sample_rate" 16000, "channels" 0}, or -1.
int32_t Audio_GetRecorderInfo(int32_t device);
// The recorder index, or -1 (said on the console).
int32_t Audio_StartRecording(int32_t device);
// 0, or -1 when the recorder index names no recording recorder.
int32_t Audio_StopRecording(int32_t recorder);
// The tick's step: delivers what each recording recorder has gathered.
void Audio_RecordTick();
// Stops and closes every recorder and empties both lists (process exit and tests).
void Audio_FreeRecorders();
