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
// Frames per render pass. It bounds the stack buffer in RenderFrames: 1024 stereo frames are 2048
// floats, or 8192 bytes.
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
    // The default device being opened ahead (AudioDevice_OpenAhead), and how that went.
    std::thread ahead;
    // Written by the ahead thread without a lock of its own, so it and aheadError may be read only
    // after that thread is joined.
    bool aheadOpened = false;
    ALenum aheadError = ALUT_ERROR_NO_ERROR;

    // A program that ends without closing the device still stops the silent device's mixer and
    // waits for a device being opened ahead.
    ~DeviceState() {
        // Both threads must be joined here, because destroying a joinable std::thread ends the
        // program.
        StopMixer();
        if (ahead.joinable()) ahead.join();
    }
    void StopMixer() {
        if (!mixer.joinable()) return;
        {
            // The lock is released again before the join: the mixer needs it to wake, see
            // mixerQuit and leave.
            std::lock_guard<std::mutex> lock(mixerLock);
            mixerQuit = true;
        }
        mixerWake.notify_all();
        mixer.join();
    }
};

DeviceState& State() {
    // Built on first use and destroyed at exit, which is when the destructor stops the threads.
    static DeviceState state;
    return state;
}

void RenderFrames(ALCdevice* device, float* out, int32_t frames) {
    float scratch[kRenderChunk * 2];
    while (frames > 0) {
        const int32_t now = frames < kRenderChunk ? frames : kRenderChunk;
        // 2500 frames go out as 1024, 1024 and 452. Without an output buffer each pass overwrites
        // the scratch one, so the sound is mixed and discarded.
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
        // Due frames are counted from the start, not per pass, so rounding and late wake-ups do
        // not add up. At 44100 Hz, 441 are due after 10 ms; if the next pass comes at 25 ms, 1102
        // are due and 661 are rendered.
        const int64_t due =
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * state->frequency / 1000000;
        if (due > mixed) {
            // Rendering runs unlocked so that StopMixer can set mixerQuit meanwhile; the loop
            // condition sees it after relocking.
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
    // Stereo float must match RenderFrames, which steps two floats a frame. The 0 ends the list.
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, frequency, 0};
    state.context = alcCreateContext(state.device, attributes);
    if (state.context == nullptr || alcMakeContextCurrent(state.context) == ALC_FALSE) {
        // Undone in reverse order, context before device, and the pointers are cleared so that the
        // state reads as unopened.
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
    // The caller holds the freealut lock. freealut is started without a context because the
    // loopback context is made here, and it is shut down again if that fails.
    if (alutInitWithoutContext(nullptr, nullptr) == AL_FALSE) {
        g_DebugConsole->Output("ALUT Error : %s\n", alutGetErrorString(alutGetError()));
        return false;
    }
    if (!OpenLoopbackContext(state, frequency)) {
        alutExit();
        return false;
    }
    // Set last, so a failed opening leaves the kind at None and another attempt is possible.
    state.kind = kind;
    return true;
}

// The default device and its context through freealut; false with freealut's error when there
// is none. The freealut lock is held.
bool OpenDefault(ALenum* error) {
    if (alutInit(nullptr, nullptr) == AL_TRUE) return true;
    *error = alutGetError();
    return false;
}

// Waits for a device being opened ahead: true when there was one, with its outcome.
bool TakeAhead(DeviceState& state, bool* opened, ALenum* error) {
    if (!state.ahead.joinable()) return false;
    // The join makes the thread's results visible here. It also leaves the thread unjoinable, so
    // an outcome is handed out once.
    state.ahead.join();
    *opened = state.aheadOpened;
    *error = state.aheadError;
    state.aheadOpened = false;
    state.aheadError = ALUT_ERROR_NO_ERROR;
    return true;
}

} // namespace

std::mutex& AudioDevice_AlutLock() {
    static std::mutex lock;
    return lock;
}

void AudioDevice_OpenAhead() {
    DeviceState& state = State();
    if (state.kind != AudioDeviceKind::None || state.ahead.joinable()) return;
    std::mutex& lock = AudioDevice_AlutLock(); // made before the thread, so it outlives it at exit
    state.ahead = std::thread([&state, &lock] {
        // Held for the whole opening, so other freealut work waits until the attempt is over.
        std::lock_guard<std::mutex> alut(lock);
        state.aheadOpened = OpenDefault(&state.aheadError);
    });
}

void AudioDevice_CancelAhead() {
    DeviceState& state = State();
    bool opened = false;
    ALenum error = ALUT_ERROR_NO_ERROR;
    // A failed attempt left freealut uninitialised, so there is nothing to shut down.
    if (!TakeAhead(state, &opened, &error) || !opened) return;
    std::lock_guard<std::mutex> alut(AudioDevice_AlutLock());
    alutExit();
}

bool AudioDevice_Open() {
    DeviceState& state = State();
    if (state.kind != AudioDeviceKind::None) return true;
    bool opened = false;
    ALenum error = ALUT_ERROR_NO_ERROR;
    // Must come before the lock below: the ahead thread needs that lock to finish, and joining it
    // while holding the lock would deadlock.
    const bool ahead = TakeAhead(state, &opened, &error);
    std::lock_guard<std::mutex> alut(AudioDevice_AlutLock());
    // A failed attempt made ahead is not repeated; its error goes into the message below.
    if (!ahead) opened = OpenDefault(&error);
    if (opened) {
        state.kind = AudioDeviceKind::Default;
        ALCint frequency = 0;
        ALCcontext* context = alcGetCurrentContext();
        if (context != nullptr) alcGetIntegerv(alcGetContextsDevice(context), ALC_FREQUENCY, 1, &frequency);
        state.frequency = frequency;
        return true;
    }
    g_DebugConsole->Output("No sound device could be opened (%s): the game runs without sound\n",
                           alutGetErrorString(error));
    if (!OpenLoopback(AudioDeviceKind::Silent, kSilentFrequency)) return false;
    // An earlier close leaves this true, which would end the new mixer at once. The thread starts
    // last because it reads the device and frequency set by OpenLoopback.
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
    // The silent device is left to its mixer thread, so it is not rendered from here as well.
    if (state.kind != AudioDeviceKind::Loopback || frames <= 0) return;
    RenderFrames(state.device, out, frames);
}

void AudioDevice_Close() {
    // Comes before the test of the kind, which is still None while a device is only being opened
    // ahead.
    AudioDevice_CancelAhead();
    DeviceState& state = State();
    if (state.kind == AudioDeviceKind::None) return;
    // The mixer renders from the device, so it must have ended before the device is closed.
    state.StopMixer();
    std::lock_guard<std::mutex> alut(AudioDevice_AlutLock());
    if (state.kind != AudioDeviceKind::Default) {
        // A context must not be current when it is destroyed. The default device skips this block,
        // as alutExit releases what alutInit made.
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
    // 0 while nothing is open, and also for a default device whose context could not be found.
    return State().frequency;
}
