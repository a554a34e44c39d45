/*
 * Captures sound from recording devices and posts it to game code in pieces. Two lists hold the
 * state: the device names, refilled by each enumeration, and the recorder slots, filled by a start
 * and emptied by a stop. A start finds its device by index in the names, so the list has to be
 * read first; the recorder then keeps its own copy of the name. The tick moves waiting samples
 * from each running recorder into a new buffer and an event.
 */
#include "audio/Audio_Record.h"

#include "audio/Audio_Main.h"
#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Map.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Recorder {
    int32_t sampleRate = AUDIO_RECORD_RATE;
    int32_t format = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    void* device = nullptr;
};

struct RecorderState {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<Recorder>> recorders;
};

RecorderState& R() {
    static RecorderState state;
    return state;
}

// ---- OpenAL's capture calls --------------------------------------------------------------

const char* AlDeviceList() {
    // With a null device OpenAL answers with the names of all capture devices, not of one open
    // device.
    return alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
}
void* AlOpen(const char* name, uint32_t rate, int32_t format, int32_t samples) {
    return alcCaptureOpenDevice(name, rate, format, samples);
}
void AlStart(void* device) {
    alcCaptureStart(static_cast<ALCdevice*>(device));
}
void AlStop(void* device) {
    alcCaptureStop(static_cast<ALCdevice*>(device));
}
void AlClose(void* device) {
    alcCaptureCloseDevice(static_cast<ALCdevice*>(device));
}
int32_t AlAvailable(void* device) {
    // Starts at 0 so that a query that writes nothing reads as no samples waiting.
    ALCint samples = 0;
    alcGetIntegerv(static_cast<ALCdevice*>(device), ALC_CAPTURE_SAMPLES, 1, &samples);
    return samples;
}
void AlTake(void* device, void* out, int32_t count) {
    alcCaptureSamples(static_cast<ALCdevice*>(device), out, count);
}

// The order must match the fields of AudioCaptureCalls, since the table is filled by position.
const AudioCaptureCalls kOpenAlCalls = {AlDeviceList, AlOpen, AlStart, AlStop, AlClose, AlAvailable, AlTake};
const AudioCaptureCalls* s_captureCalls = &kOpenAlCalls;

// The device name at an index, or null for an index outside the list.
const std::string* NameAt(int32_t device) {
    const auto& names = R().names;
    return device >= 0 && device < static_cast<int32_t>(names.size()) ? &names[static_cast<size_t>(device)] : nullptr;
}

// Matches by name, because the same index may mean another device after the list is rebuilt.
Recorder* FindRecorder(int32_t device) {
    const std::string* name = NameAt(device);
    if (name == nullptr) return nullptr;
    for (auto& recorder : R().recorders)
        if (recorder && recorder->deviceName == *name) return recorder.get();
    return nullptr;
}

int32_t PositionOf(const Recorder* recorder) {
    const auto& recorders = R().recorders;
    for (size_t i = 0; i < recorders.size(); ++i)
        if (recorders[i].get() == recorder) return static_cast<int32_t>(i);
    return -1;
}

// Posts what has gathered once more than a tenth of a second waits. At 16000 Hz, 1600 samples are
// exactly 0.1 and stay for a later tick; 1601 are delivered as 3202 bytes.
void Deliver(Recorder& recorder, int32_t index) {
    const int32_t waiting = s_captureCalls->available(recorder.device);
    if (waiting <= 0 || static_cast<float>(waiting) / static_cast<float>(recorder.sampleRate) <= 0.1f) return;
    // Never more than the ring holds, whatever the device says.
    const int32_t count = waiting < AUDIO_RECORD_RING_SAMPLES ? waiting : AUDIO_RECORD_RING_SAMPLES;
    const int32_t bytes = count * 2;
    const int32_t bufferId = Buffer_Create(bytes, eBuffer_Fast, 0);
    IBuffer* buffer = Buffer_Get(bufferId);
    // Returning before the take leaves the samples in the device's ring, so a later tick can still
    // collect them.
    if (buffer == nullptr) return;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    s_captureCalls->take(recorder.device, samples.data(), count);
    buffer->CopyIn(samples.data(), bytes, 0, bytes, 0);
    const int32_t map =
        CreateDsMap(3, "buffer_id", static_cast<double>(bufferId), nullptr, "channel_index", static_cast<double>(index),
                    nullptr, "data_len", static_cast<double>(bytes), nullptr);
    Async_PostEventWithBuffer(map, bufferId, AUDIO_RECORD_EVENT);
}

// Does nothing for a recorder without a device, and clears the pointer after closing, so a second
// call has no effect.
void Close(Recorder& recorder) {
    if (recorder.device == nullptr) return;
    if (recorder.recording) s_captureCalls->stop(recorder.device);
    s_captureCalls->close(recorder.device);
    recorder.device = nullptr;
    recorder.recording = false;
}

} // namespace

// Only the pointer is kept, so the table must outlive its use. Open devices are stopped and closed
// through whichever table is installed at that time, so change it while no recorder is open.
void Audio_SetCaptureCalls(const AudioCaptureCalls* calls) {
    s_captureCalls = calls != nullptr ? calls : &kOpenAlCalls;
}

// Steps through the packed names by length plus one: "Mic", "Line" and an empty name give steps of
// 4 and 5 and a result of 2. Running recorders are not touched.
int32_t Audio_EnumRecorders() {
    auto& names = R().names;
    names.clear();
    const char* list = s_captureCalls->deviceList();
    while (list != nullptr && *list != '\0') {
        names.emplace_back(list);
        list += std::strlen(list) + 1;
    }
    return static_cast<int32_t>(names.size());
}

int32_t Audio_GetRecorderCount() {
    return Audio_EnumRecorders();
}

int32_t Audio_GetRecorderInfo(int32_t device) {
    const int32_t count = static_cast<int32_t>(R().names.size());
    if (device < 0 || device > count) {
        g_DebugConsole->Output("audio_get_recorder_info: device %d not available\n", device);
        return -1;
    }
    const std::string* name = NameAt(device);
    if (name == nullptr || name->empty()) {
        g_DebugConsole->Output("audio_get_recorder_info: device %d no longer attached\n", device);
        return -1;
    }
    return CreateDsMap(5, "name", 0.0, name->c_str(), "index", static_cast<double>(device), nullptr, "data_format",
                       static_cast<double>(eBuffer_S16), nullptr, "sample_rate", static_cast<double>(AUDIO_RECORD_RATE),
                       nullptr, "channels", 0.0, nullptr);
}

// Opens the named device unless a recorder already holds it, then starts the capture. The recorder
// enters the table only after the open succeeds, so a failed open leaves nothing behind.
int32_t Audio_StartRecording(int32_t device) {
    const int32_t count = static_cast<int32_t>(R().names.size());
    if (device < 0 || device > count) {
        g_DebugConsole->Output("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    const std::string* name = NameAt(device);
    if (name == nullptr || name->empty()) {
        g_DebugConsole->Output("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    Recorder* recorder = FindRecorder(device);
    if (recorder == nullptr) {
        void* opened =
            s_captureCalls->open(name->c_str(), AUDIO_RECORD_RATE, AL_FORMAT_MONO16, AUDIO_RECORD_RING_SAMPLES);
        Audio_CheckError("alcCaptureOpenDevice");
        if (opened == nullptr) {
            g_DebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name->c_str());
            return -1;
        }
        // The first empty slot is reused: with slots 0 and 2 taken, the new recorder gets index 1.
        // The table grows only when no slot is empty.
        auto& recorders = R().recorders;
        size_t slot = 0;
        while (slot < recorders.size() && recorders[slot]) ++slot;
        if (slot == recorders.size()) recorders.emplace_back();
        recorders[slot] = std::make_unique<Recorder>();
        recorder = recorders[slot].get();
        recorder->device = opened;
        recorder->deviceName = *name;
    } else if (recorder->recording) {
        g_DebugConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    s_captureCalls->start(recorder->device);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = true;
    const int32_t index = PositionOf(recorder);
    if (index < 0) g_DebugConsole->Output("audio_start_recording: error finding recording device\n");
    return index;
}

// Samples still waiting in the ring are not delivered. The slot is emptied but stays in the table,
// so the indexes of the other recorders do not shift.
int32_t Audio_StopRecording(int32_t index) {
    auto& recorders = R().recorders;
    Recorder* recorder = index >= 0 && index < static_cast<int32_t>(recorders.size())
                             ? recorders[static_cast<size_t>(index)].get()
                             : nullptr;
    if (recorder == nullptr || !recorder->recording) {
        g_DebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", index);
        return -1;
    }
    Close(*recorder);
    recorders[static_cast<size_t>(index)].reset();
    return 0;
}

void Audio_RecordTick() {
    auto& recorders = R().recorders;
    for (size_t i = 0; i < recorders.size(); ++i)
        if (recorders[i] && recorders[i]->recording) Deliver(*recorders[i], static_cast<int32_t>(i));
}

void Audio_FreeRecorders() {
    // Recorder has no destructor that closes its device, so each one is closed before the list is
    // cleared.
    for (auto& recorder : R().recorders)
        if (recorder) Close(*recorder);
    R().recorders.clear();
    R().names.clear();
}
