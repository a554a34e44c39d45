/*
 * Routes play, stop, seek and pause requests for pool sources to the channels of the stream
 * threads, by taking the source index modulo and divided by the thread count. Requests only leave
 * command bits on a channel, and the thread's next period carries them out, except that a source
 * already sounding is paused or resumed directly through OpenAL. Tick closes the circle from the
 * main thread: it reads each channel's active flag under its thread's lock, then releases voices,
 * frees destroyed streams and tends the sync groups. Init must come before any play, as without
 * threads every lookup gives null.
 */
#include "audio/Audio_OggAudio.h"

#include "audio/Audio_Main.h"
#include "core/Console_Output.h"
#include "platform/File_SaveArea.h"

#include <AL/al.h>

namespace {

// The longest path a streamed sound may have.
constexpr size_t kOggAudioMostPathBytes = 1023;

} // namespace

COggAudio& Audio_Ogg() {
    static COggAudio manager;
    return manager;
}

// A path found once is kept and returned early, in which case `tried` is left untouched. A path
// over the limit is emptied, so it counts as not found and `tried` receives an empty string.
bool Audio_ResolveStreamPath(CAudioSound* sound, std::string* tried) {
    if (!sound->streamPath.empty()) return true;
    std::string path;
    path = LoadSave_BundlePath(sound->fileName.c_str());
    if (path.size() > kOggAudioMostPathBytes) path.clear();
    if (tried != nullptr) *tried = path;
    if (path.empty() || !LoadSave_BundleFileExists(sound->fileName.c_str())) return false;
    sound->streamPath = path;
    return true;
}

// Only the thread objects are made here; GetThread starts each one when a source first needs it.
// The count is forced to at least 1 because it later serves as a divisor.
void COggAudio::Init(int32_t threadCount, int32_t channels) {
    Shutdown();
    threadCount_ = threadCount > 0 ? threadCount : 1;
    poolSize_ = channels > 0 ? channels : 0;
    channelTotal_ = poolSize_;
    for (int32_t i = 0; i < threadCount_; ++i) threads_.push_back(std::make_unique<COggThread>());
}

// Each thread is shut down before its object is destroyed. The zeroed pool size and empty list
// then make later lookups return null.
void COggAudio::Shutdown() {
    for (auto& thread : threads_) thread->Shutdown();
    threads_.clear();
    threadCount_ = 0;
    channelTotal_ = 0;
    poolSize_ = 0;
    ShutdownSyncGroups();
}

COggThread* COggAudio::Thread(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(threads_.size()) ? threads_[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

// With 10 sources and 4 threads, source 6 belongs to thread 2 (6 mod 4) as its channel 1 (6 / 4).
// `channel` is written only on success.
COggThread* COggAudio::GetThread(int32_t sourceIndex, int32_t* channel) {
    if (threads_.empty() || sourceIndex < 0 || sourceIndex >= poolSize_) return nullptr;
    const int32_t index = sourceIndex % threadCount_;
    COggThread* thread = threads_[static_cast<size_t>(index)].get();
    // The rounded-up division counts the sources of this thread: of 10 sources over 4 threads,
    // thread 1 gets (10 - 1 + 3) / 4 = 3 (sources 1, 5, 9) and thread 2 gets 11 / 4 = 2 (sources
    // 2, 6). It is at least 1, since the index never exceeds the valid source index it came from.
    if (!thread->Started()) {
        // Thread t feeds every source k with k mod n = t.
        const int32_t count = (poolSize_ - index + threadCount_ - 1) / threadCount_;
        // A failed start leaves the thread unstarted, so the next request for one of its sources
        // tries again.
        if (!thread->Start(index, threadCount_, count, poolSize_, manual_)) return nullptr;
    }
    const int32_t within = sourceIndex / threadCount_;
    if (within >= thread->ChannelCount()) return nullptr;
    *channel = within;
    return thread;
}

int32_t COggAudio::PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float startSeconds,
                             uint32_t listenerValue, int32_t syncGroup) {
    if (sound->streamed && sound->streamPath.empty()) {
        g_DebugConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                               sound->fileName.c_str());
        return -1;
    }
    // In a sync group the loop flag, start time and source index are not used; the sound joins
    // with its own gain.
    if (syncGroup != -1) {
        OggSyncThread* group = SyncGroup(syncGroup);
        return group != nullptr ? group->AddSound(sound, sound->gain) : 0;
    }
    int32_t channel = 0;
    COggThread* thread = GetThread(sourceIndex, &channel);
    // Without a thread nothing would ever carry the play out, nor release its voice.
    if (thread == nullptr) return -1;
    thread->Play(channel, sound, loop, startSeconds, listenerValue);
    return channel;
}

void COggAudio::StopChannel(int32_t sourceIndex) {
    int32_t channel = 0;
    if (COggThread* thread = GetThread(sourceIndex, &channel)) thread->Stop(channel);
}

void COggAudio::SeekChannel(int32_t sourceIndex, float seconds) {
    int32_t channel = 0;
    if (COggThread* thread = GetThread(sourceIndex, &channel)) thread->Seek(channel, seconds);
}

// A sounding source is paused or played at once; a play still pending gets its pause bit set
// or cleared instead.
void COggAudio::SetChannelPaused(int32_t sourceIndex, bool paused) {
    const ALuint source = Audio_SourceName(sourceIndex);
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // The source is in the opposite of the wanted state, so one OpenAL call does the change
    // without waiting for the stream thread.
    if (state == (paused ? AL_PLAYING : AL_PAUSED)) {
        if (paused)
            alSourcePause(source);
        else
            alSourcePlay(source);
        return;
    }
    // Already in the wanted state. What remains is an initial or stopped source, whose play may
    // still wait in the channel's command bits.
    if (state == AL_PLAYING || state == AL_PAUSED) return;
    int32_t channel = 0;
    if (COggThread* thread = GetThread(sourceIndex, &channel)) thread->SetPaused(channel, paused);
}

void COggAudio::PauseChannel(int32_t sourceIndex) {
    SetChannelPaused(sourceIndex, true);
}

void COggAudio::ResumeChannel(int32_t sourceIndex) {
    SetChannelPaused(sourceIndex, false);
}

// Unlike GetThread, this never starts a thread, so a mere query has no side effect.
SOggChannel* COggAudio::FindChannel(int32_t sourceIndex, int32_t syncGroup) {
    if (syncGroup != -1) {
        OggSyncThread* group = SyncGroup(syncGroup);
        for (int32_t slot = 0; group != nullptr && slot < group->SoundsAdded(); ++slot)
            if (group->Layer(slot)->channel.sourceIndex == sourceIndex) return &group->Layer(slot)->channel;
        return nullptr;
    }
    if (threads_.empty() || sourceIndex < 0 || sourceIndex >= poolSize_) return nullptr;
    COggThread* thread = threads_[static_cast<size_t>(sourceIndex % threadCount_)].get();
    return thread->Started() ? thread->Channel(sourceIndex / threadCount_) : nullptr;
}

void COggAudio::Tick(const std::vector<std::unique_ptr<CAudioVoice>>& voices) {
    for (auto& thread : threads_) {
        if (!thread->Started()) continue;
        thread->FlushLog();
        for (int32_t i = 0; i < thread->ChannelCount(); ++i) {
            const SOggChannel* channel = thread->Channel(i);
            // Source indexes rise by the thread count from channel to channel, so once one lies
            // past the voices the rest do too.
            if (channel->sourceIndex >= static_cast<int32_t>(voices.size())) break;
            CAudioVoice* voice = voices[static_cast<size_t>(channel->sourceIndex)].get();
            if (!voice->inUse || !voice->streamed) continue;
            bool active;
            {
                // The worker clears the flag under this lock. It is copied out so that the voice
                // is released with the lock no longer held.
                std::lock_guard<std::mutex> lock(thread->Lock());
                active = channel->active;
            }
            if (!active) Audio_VoiceRelease(voice);
        }
    }
    // Destroyed streams are freed once no active channel still plays them.
    auto& streams = Audio_State().streams;
    // Freed streams leave an empty slot instead of being erased, so the other streams keep their
    // indexes; later ticks skip the null.
    for (size_t i = streams.size(); i-- > 0;) {
        CAudioSound* stream = streams[i].get();
        if (stream == nullptr || !stream->destroyed) continue;
        bool playing = false;
        for (auto& thread : threads_) {
            if (!thread->Started()) continue;
            std::lock_guard<std::mutex> lock(thread->Lock());
            for (int32_t c = 0; c < thread->ChannelCount(); ++c) {
                const SOggChannel* channel = thread->Channel(c);
                // The sound must outlive its use by the worker, which sets currentSound under this
                // same lock.
                playing = playing || (channel->active && channel->currentSound == stream);
            }
        }
        if (playing) continue;
        stream->Free();
        streams[i].reset();
    }
    // Sync groups whose thread gave up are destroyed; the others get their layers' gains.
    for (auto& group : syncGroups_) {
        if (!group) continue;
        if (group->FlushLog()) {
            group->Shutdown();
            group.reset();
        } else {
            group->UpdateGains();
        }
    }
}

// The path is resolved first so that it is already set when the header is read. A failed lookup is
// not reported here.
void COggAudio::ResolveSound(CAudioSound* sound) {
    if (sound->streamed) Audio_ResolveStreamPath(sound);
    Ogg_ReadInfo(sound);
}

// Runs on the caller's thread, stream threads first and then sync groups, and ignores the periods'
// results.
void COggAudio::RunPeriods() {
    for (auto& thread : threads_)
        if (thread->Started()) thread->RunPeriod();
    for (auto& group : syncGroups_)
        if (group && group->Started()) group->RunPeriod();
}
