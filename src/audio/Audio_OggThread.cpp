/*
 * Feeds a set of channels from one worker, which wakes periodically to carry out commands and
 * refill buffers. The main thread only writes command bits and parameters under the lock;
 * RunPeriod copies and clears them under that lock, then decodes without it, so callers do not
 * wait for decoding. The active flag spans both sides: Play sets it, and the worker clears it when
 * the channel stops. In manual mode no system thread exists and the owner calls RunPeriod itself.
 */
#include "audio/Audio_OggThread.h"

#include "audio/Audio_Main.h"
#include "core/Console_Output.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Refuses a second start and a last source outside the pool: first 2, stride 4 and count 2 end at
// source 6, which needs a pool of at least 7. The sum is 64-bit so that a large stride cannot
// overflow it.
bool COggThread::Start(int32_t firstSource, int32_t stride, int32_t count, int32_t poolSize, bool manual) {
    if (started_ || count <= 0 || stride <= 0 || firstSource < 0 ||
        static_cast<int64_t>(firstSource) + static_cast<int64_t>(stride) * (count - 1) >= poolSize)
        return false;
    channels_.clear();
    for (int32_t i = 0; i < count; ++i) {
        auto channel = std::make_unique<SOggChannel>();
        channel->sourceIndex = firstSource + i * stride;
        channel->CreateBuffers(Audio_SourceName(channel->sourceIndex), this);
        channels_.push_back(std::move(channel));
    }
    snapshot_.assign(static_cast<size_t>(count), 0);
    ResetLog();
    quit_ = false;
    firstSource_ = firstSource;
    manual_ = manual;
    // The worker starts last, because it may use the channels, the snapshot and the quit flag at
    // once. On failure the channels are dropped, and Start may be called again.
    if (!manual && !thread_.Start(Procedure, this)) {
        g_DebugConsole->Output("Error %d creating ogg thread\n", thread_.StartError());
        channels_.clear();
        snapshot_.clear();
        return false;
    }
    started_ = true;
    return true;
}

SOggChannel* COggThread::Channel(int32_t index) {
    return index >= 0 && index < ChannelCount() ? channels_[static_cast<size_t>(index)].get() : nullptr;
}

// The command is overwritten, not added to, so a new play discards a pending stop, pause or seek.
// A looping play from 1.5 seconds gives 1 + 2 + 0x10 = 0x13.
void COggThread::Play(int32_t channel, CAudioSound* sound, bool loop, float startSeconds, uint32_t listenerValue) {
    SOggChannel* c = Channel(channel);
    if (c == nullptr) return;
    std::lock_guard<std::mutex> lock(lock_);
    c->command = OGG_COMMAND_PLAY | (loop ? OGG_COMMAND_LOOP : 0);
    if (startSeconds > 0.0f) {
        c->command |= OGG_COMMAND_SEEK;
        c->seekSeconds = startSeconds;
    } else {
        c->seekSeconds = 0.0f;
    }
    c->listenerValue = listenerValue;
    c->pendingSound = sound;
    // Set here and not by the worker, so a tick that comes before the next period does not release
    // the voice.
    c->active = true;
    c->finishedBuffers = 0;
}

void COggThread::SetPaused(int32_t channel, bool paused) {
    SOggChannel* c = Channel(channel);
    if (c == nullptr) return;
    std::lock_guard<std::mutex> lock(lock_);
    // Only a play not yet picked up can carry the pause bit; otherwise the call does nothing.
    if ((c->command & OGG_COMMAND_PLAY) == 0) return;
    if (paused)
        c->command |= OGG_COMMAND_PAUSE;
    else
        c->command &= static_cast<uint8_t>(~OGG_COMMAND_PAUSE);
}

void COggThread::Stop(int32_t channel) {
    SOggChannel* c = Channel(channel);
    if (c == nullptr) return;
    std::lock_guard<std::mutex> lock(lock_);
    // Replaces whatever was pending, including a play. The channel stays active until the worker
    // has handled the stop.
    c->command = OGG_COMMAND_STOP;
}

void COggThread::Seek(int32_t channel, float seconds) {
    SOggChannel* c = Channel(channel);
    if (c == nullptr) return;
    std::lock_guard<std::mutex> lock(lock_);
    // A pending stop stays a stop: a seek must not bring the stopped playing back.
    if (c->command == OGG_COMMAND_STOP) return;
    // Added to a pending play, the seek becomes its start position; alone, it moves the running
    // stream.
    c->command |= OGG_COMMAND_SEEK;
    c->seekSeconds = seconds;
}

// The flag is set under the lock that the worker's wait uses, so the wake-up cannot be missed. The
// join must precede clearing the channels, which the worker uses until its last period; in manual
// mode the caller stops them instead.
void COggThread::Shutdown() {
    if (!started_) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    if (manual_)
        StopAll();
    else
        thread_.Join();
    channels_.clear();
    snapshot_.clear();
    started_ = false;
    quit_ = false;
}

void COggThread::StopAll() {
    for (auto& channel : channels_) {
        if (channel->streamState == OGG_STREAM_CLOSED && !channel->decoderOpen) continue;
        channel->StopSource();
        ClearActive(*channel);
    }
}

bool COggThread::RunPeriod() {
    bool quit;
    {
        std::lock_guard<std::mutex> lock(lock_);
        quit = quit_;
        for (size_t i = 0; i < channels_.size(); ++i) {
            SOggChannel& channel = *channels_[i];
            snapshot_[i] = channel.command;
            // Clearing the command makes each one run once, while pendingSound stays and gives the
            // same currentSound in later periods.
            channel.command = 0;
            channel.currentSound = channel.pendingSound;
            // Whole milliseconds, with the fraction cut off: 1.5 seconds becomes 1500.
            channel.seekMilliseconds = static_cast<int32_t>(channel.seekSeconds.load() * 1000.0f);
        }
    }
    if (quit) {
        StopAll();
    } else {
        for (size_t i = 0; i < channels_.size(); ++i) {
            SOggChannel& channel = *channels_[i];
            const uint8_t command = snapshot_[i];
            // An idle channel is skipped, but a stop for a closed stream goes on, as its active
            // flag must still be cleared.
            if (command == 0 && channel.streamState == OGG_STREAM_CLOSED) continue;
            // Equality is enough for a stop, since Stop writes that bit alone and Seek and
            // SetPaused add nothing to it. A play also closes the old stream before starting the
            // new one.
            if ((command & OGG_COMMAND_PLAY) != 0 || command == OGG_COMMAND_STOP) {
                if (channel.streamState != OGG_STREAM_CLOSED) channel.StopSource();
                if (command == OGG_COMMAND_STOP) ClearActive(channel);
            }
            const int32_t seek = (command & OGG_COMMAND_SEEK) != 0 ? channel.seekMilliseconds : 0;
            if ((command & OGG_COMMAND_PLAY) != 0) {
                channel.Start(*this, (command & OGG_COMMAND_LOOP) != 0, seek, (command & OGG_COMMAND_PAUSE) != 0);
            } else if ((command & OGG_COMMAND_SEEK) != 0) {
                channel.Seek(*this, seek);
            }
            // The state is read again because the steps above may have opened or closed the
            // stream.
            if (channel.streamState != OGG_STREAM_CLOSED)
                channel.Refill(*this, channel.streamState == OGG_STREAM_LOOPING);
        }
    }
    {
        // The count rises in the quitting period too, so those in WaitPeriods are woken then as
        // well.
        std::lock_guard<std::mutex> lock(periodLock_);
        ++periods_;
    }
    periodDone_.notify_all();
    return !quit;
}

void COggThread::Procedure(AudioThread& thread) {
    auto* self = static_cast<COggThread*>(thread.UserData());
    // `quit_` goes by reference, so the wait sees a later change. The lambda leaves `again` alone,
    // so no period is followed at once by another.
    self->RunPeriodically([self](bool*) { return self->RunPeriod(); }, self->quit_);
}

void COggThread::FlushLog() {
    char text[OGG_LOG_SIZE];
    if (!TakeLog(text)) return;
    g_DebugConsole->Output("(%d): ", firstSource_);
    // The text is passed as an argument, so a percent sign in it is not taken as a format.
    g_DebugConsole->Output("%s", text);
}

// A period already under way counts as one, so a command given just before is certain to have been
// carried out only after two.
void COggThread::WaitPeriods(uint64_t count) {
    std::unique_lock<std::mutex> lock(periodLock_);
    const uint64_t target = periods_ + count;
    periodDone_.wait(lock, [this, target] { return periods_ >= target || !thread_.Running(); });
}
