#include "audio/Audio_Device.h"

#include "core/Console_Output.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kSilentFrequency = 44100;
// The silent device mixes about this often; each pass mixes the frames the clock says are due.
constexpr auto kSilentPeriod = std::chrono::milliseconds(10);
constexpr int32_t kRenderChunk = 1024;

struct DeviceState {
    AudioDeviceKind kind = AudioDeviceKind::None;
    ALCdevice* device = nullptr; // loopback kinds only; alutInit owns the default one
    ALCcontext* context = nullptr;
    int32_t frequency = 0;
    std::thread mixer;
    std::mutex mixerLock;
    std::condition_variable mixerWake;
    bool mixerQuit = false;

    // A program that ends without closing the device still stops the silent device's mixer.
    ~DeviceState() { StopMixer(); }
    void StopMixer() {
        if (!mixer.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mixerLock);
            mixerQuit = true;
        }
        mixerWake.notify_all();
        mixer.join();
    }
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

void RenderFrames(ALCdevice* device, float* out, int32_t frames) {
    float scratch[kRenderChunk * 2];
    while (frames > 0) {
        const int32_t now = frames < kRenderChunk ? frames : kRenderChunk;
        alcRenderSamplesSOFT(device, out != nullptr ? out : scratch, now);
        if (out != nullptr) out += now * 2;
        frames -= now;
    }
}

// The silent device's clock: mixes, in passes of about 10 ms, as many frames as have come due
// since the device opened.
void SilentMixer(DeviceState* state) {
    const auto start = std::chrono::steady_clock::now();
    int64_t mixed = 0;
    std::unique_lock<std::mutex> lock(state->mixerLock);
    while (!state->mixerQuit) {
        state->mixerWake.wait_for(lock, kSilentPeriod);
        if (state->mixerQuit) break;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const int64_t due = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                            state->frequency / 1000000;
        if (due > mixed) {
            lock.unlock();
            RenderFrames(state->device, nullptr, static_cast<int32_t>(due - mixed));
            lock.lock();
            mixed = due;
        }
    }
}

bool OpenLoopbackContext(DeviceState& state, int32_t frequency) {
    state.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (state.device == nullptr) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            frequency,       0};
    state.context = alcCreateContext(state.device, attributes);
    if (state.context == nullptr || alcMakeContextCurrent(state.context) == ALC_FALSE) {
        if (state.context != nullptr) alcDestroyContext(state.context);
        alcCloseDevice(state.device);
        state.context = nullptr;
        state.device = nullptr;
        return false;
    }
    state.frequency = frequency;
    return true;
}

bool OpenLoopback(AudioDeviceKind kind, int32_t frequency) {
    DeviceState& state = State();
    if (alutInitWithoutContext(nullptr, nullptr) == AL_FALSE) {
        g_DebugConsole->Output("ALUT Error : %s\n", alutGetErrorString(alutGetError()));
        return false;
    }
    if (!OpenLoopbackContext(state, frequency)) {
        alutExit();
        return false;
    }
    state.kind = kind;
    return true;
}

} // namespace

std::mutex& AudioDevice_AlutLock() {
    static std::mutex lock;
    return lock;
}

bool AudioDevice_Open() {
    DeviceState& state = State();
    if (state.kind != AudioDeviceKind::None) return true;
    std::lock_guard<std::mutex> alut(AudioDevice_AlutLock());
    if (alutInit(nullptr, nullptr) == AL_TRUE) {
        state.kind = AudioDeviceKind::Default;
        ALCint frequency = 0;
        ALCcontext* context = alcGetCurrentContext();
        if (context != nullptr) alcGetIntegerv(alcGetContextsDevice(context), ALC_FREQUENCY, 1, &frequency);
        state.frequency = frequency;
        return true;
    }
    g_DebugConsole->Output("No sound device could be opened (%s): the game runs without sound\n",
                           alutGetErrorString(alutGetError()));
    if (!OpenLoopback(AudioDeviceKind::Silent, kSilentFrequency)) return false;
    state.mixerQuit = false;
    state.mixer = std::thread(SilentMixer, &state);
    return true;
}

bool AudioDevice_OpenLoopback(int32_t frequency) {
    if (State().kind != AudioDeviceKind::None) return false;
    std::lock_guard<std::mutex> alut(AudioDevice_AlutLock());
    return OpenLoopback(AudioDeviceKind::Loopback, frequency);
}

void AudioDevice_Render(float* out, int32_t frames) {
    DeviceState& state = State();
    if (state.kind != AudioDeviceKind::Loopback || frames <= 0) return;
    RenderFrames(state.device, out, frames);
}

void AudioDevice_Close() {
    DeviceState& state = State();
    if (state.kind == AudioDeviceKind::None) return;
    state.StopMixer();
    std::lock_guard<std::mutex> alut(AudioDevice_AlutLock());
    if (state.kind != AudioDeviceKind::Default) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(state.context);
        alcCloseDevice(state.device);
        state.context = nullptr;
        state.device = nullptr;
    }
    alutExit();
    state.kind = AudioDeviceKind::None;
    state.frequency = 0;
}

AudioDeviceKind AudioDevice_Kind() {
    return State().kind;
}

bool AudioDevice_HasContext() {
    return State().kind != AudioDeviceKind::None && alcGetCurrentContext() != nullptr;
}

int32_t AudioDevice_Frequency() {
    return State().frequency;
}
