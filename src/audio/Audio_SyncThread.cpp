/*
 * Mixes the layers of a sync group into one 16-bit stream and keeps one OpenAL source fed with it
 * from two buffers. The main thread leaves requests, sounds and gains under the lock; RunPeriod
 * copies them once a period, then decodes and calls OpenAL without holding it. A start opens the
 * layers, mixes and queues two blocks and plays the source; later periods refill the buffers the
 * source has finished. The layers take their place from mixPosition_, which moves on only after a
 * block is mixed for all of them. StartThread must come before any sound is added, and Shutdown
 * ends the thread before anything is freed.
 */
#include "audio/Audio_SyncThread.h"

#include "audio/Audio_Sound.h"
#include "core/Console_Output.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Below this gain a layer is not decoded at all, which saves the work for muted layers.
constexpr float kAudibleGain = 0.01f;
// The limit is used with both signs, so a mixed sample stays within -32767..32767.
constexpr int32_t kMixLimit = 32767;
// Counts 16-bit samples over all channels, not frames: 16384 bytes would be 8192 samples, or 4096
// stereo frames.
constexpr size_t kSamplesPerBlock = OGG_HALF_SIZE / 2;

const char* NameOf(const CAudioSound* sound) {
    return sound != nullptr ? sound->fileName.c_str() : "NULL";
}

} // namespace

bool OggSyncThread::StartThread(int32_t groupIndex, int32_t capacity, bool loop, bool manual) {
    // A running group is left as it is, since its thread may be using the layers that would be
    // rebuilt here.
    if (started_ || capacity <= 0) return false;
    capacity_ = capacity;
    groupIndex_ = groupIndex;
    loop_ = loop;
    manual_ = manual;
    soundsAdded_ = 0;
    count_ = 0;
    ended_ = quit_ = playing_ = false;
    stopRequest_ = startRequest_ = pauseRequest_ = resumeRequest_ = false;
    ResetLog();
    layers_.clear();
    for (int32_t i = 0; i < capacity; ++i) {
        auto layer = std::make_unique<OggSyncLayer>();
        // A layer decodes into its own block; it feeds no source of its own.
        SOggChannel& channel = layer->channel;
        channel.block = static_cast<uint8_t*>(std::calloc(1, OGG_BLOCK_SIZE));
        channel.halves[0] = channel.block;
        // When the allocation failed both halves stay null, and Open refuses the layer by its null
        // block.
        channel.halves[1] = channel.block != nullptr ? channel.block + OGG_HALF_SIZE : nullptr;
        layers_.push_back(std::move(layer));
    }
    mix_[0].assign(kSamplesPerBlock, 0);
    mix_[1].assign(kSamplesPerBlock, 0);
    mixHalf_ = 0;
    alGenSources(1, &source_);
    sourceMade_ = alGetError() == AL_NO_ERROR;
    // The source stays mute until the first start has queued its blocks and set it playing.
    if (sourceMade_) alSourcef(source_, AL_GAIN, 0.0f);
    alGenBuffers(2, buffers_);
    buffersMade_ = alGetError() == AL_NO_ERROR;
    // The thread starts last, so it finds the layers, mix blocks, source and buffers complete.
    if (!manual && !thread_.Start(Procedure, this)) {
        g_DebugConsole->Output("Error %d creating ogg thread\n", thread_.StartError());
        FreeAll();
        return false;
    }
    started_ = true;
    return true;
}

// Runs only when no thread is using the group: after the join in Shutdown, or when the thread
// could not be started.
void OggSyncThread::FreeAll() {
    if (sourceMade_) {
        alSourceStop(source_);
        // The source is stopped and its buffers are taken off first, because OpenAL refuses to
        // delete a buffer that is still attached to a source.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
    if (buffersMade_) alDeleteBuffers(2, buffers_);
    sourceMade_ = buffersMade_ = false;
    source_ = 0;
    layers_.clear();
    mix_[0].clear();
    mix_[1].clear();
    capacity_ = 0;
}

OggSyncLayer* OggSyncThread::Layer(int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(layers_.size()) ? layers_[static_cast<size_t>(slot)].get()
                                                                    : nullptr;
}

CAudioSound* OggSyncThread::FirstSound() {
    OggSyncLayer* first = soundsAdded_ > 0 ? Layer(0) : nullptr;
    return first != nullptr ? first->channel.pendingSound : nullptr;
}

// Slots are handed out in order and the sound waits in pendingSound for the thread. The number of
// layers to mix is worked out at a start, so a sound added while the group plays is first heard
// after the next start.
int32_t OggSyncThread::AddSound(CAudioSound* sound, float gain) {
    const int32_t slot = soundsAdded_;
    if (slot >= capacity_) {
        g_DebugConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    ++soundsAdded_;
    OggSyncLayer& layer = *layers_[static_cast<size_t>(slot)];
    std::lock_guard<std::mutex> lock(lock_);
    layer.channel.command = OGG_COMMAND_PLAY;
    layer.channel.seekSeconds = 0.0f;
    layer.channel.pendingSound = sound;
    layer.channel.active = true;
    layer.channel.finishedBuffers = 0;
    layer.targetGain = gain;
    return slot;
}

// Copies the gains instead of letting the thread read the sounds; MixLayer then glides to the new
// value over one block.
void OggSyncThread::UpdateGains() {
    std::lock_guard<std::mutex> lock(lock_);
    for (int32_t i = 0; i < soundsAdded_; ++i) {
        OggSyncLayer& layer = *layers_[static_cast<size_t>(i)];
        if (layer.channel.pendingSound != nullptr) layer.targetGain = layer.channel.pendingSound->gain;
    }
}

void OggSyncThread::Start() {
    std::lock_guard<std::mutex> lock(lock_);
    // A start without any layer is dropped, and Playing stays as it was.
    if (soundsAdded_ <= 0) return;
    startRequest_ = true;
    // Set at once and not when the thread acts, so Playing answers true right after Start.
    playing_ = true;
}

void OggSyncThread::Stop() {
    std::lock_guard<std::mutex> lock(lock_);
    stopRequest_ = true;
    playing_ = false;
}

void OggSyncThread::Pause() {
    std::lock_guard<std::mutex> lock(lock_);
    pauseRequest_ = true;
}

void OggSyncThread::Resume() {
    std::lock_guard<std::mutex> lock(lock_);
    resumeRequest_ = true;
}

bool OggSyncThread::Playing() {
    std::lock_guard<std::mutex> lock(lock_);
    return playing_;
}

void OggSyncThread::Shutdown() {
    // Makes a second call harmless; the destructor also comes here after an explicit Shutdown.
    if (!started_) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Set under the lock that RunPeriod takes, and followed by a wake so that the thread need
        // not sit out its period.
        quit_ = true;
    }
    wake_.notify_all();
    // A manual group has no thread to join, so this call itself runs the last period, which stops
    // the source and closes the decoders.
    if (manual_)
        RunPeriod();
    else
        thread_.Join();
    char text[OGG_LOG_SIZE];
    // The log is taken after the thread has ended, so its last lines are included.
    if (TakeLog(text)) g_DebugConsole->Output("%s", text);
    FreeAll();
    started_ = false;
    quit_ = false;
}

bool OggSyncThread::FlushLog() {
    char text[OGG_LOG_SIZE];
    if (TakeLog(text)) {
        g_DebugConsole->Output("(%d): ", groupIndex_);
        g_DebugConsole->Output("%s", text);
    }
    std::lock_guard<std::mutex> lock(lock_);
    return ended_;
}

// With 44100 frames played, a source offset of 22050 and a rate of 44100 this gives 1.5 seconds.
// Without a layer the rate falls back to 44100, and without a source the offset counts as 0.
float OggSyncThread::TrackPosition() {
    CAudioSound* first = FirstSound();
    const int32_t rate = first == nullptr ? 44100 : first->sampleRate;
    if (rate <= 0) return 0.0f;
    ALint offset = 0;
    if (sourceMade_) alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return static_cast<float>(static_cast<double>(playedPosition_.load() + offset) / rate);
}

// ---- the thread --------------------------------------------------------------------------

void OggSyncThread::CloseLayer(OggSyncLayer& layer) {
    layer.channel.CloseDecoder();
    layer.channel.streamState = OGG_STREAM_CLOSED;
    layer.channel.finishedBuffers = 0;
    ClearActive(layer.channel);
}

void OggSyncThread::CloseAll() {
    for (auto& layer : layers_)
        if (layer->channel.streamState != OGG_STREAM_CLOSED || layer->channel.decoderOpen) CloseLayer(*layer);
}

void OggSyncThread::StopSource() {
    if (!sourceMade_) return;
    Ogg_UnqueueAll(source_);
}

// The first layer sets the format, rate and block length of the whole group. A layer that cannot
// be opened fails the start; one that opens but does not fit is only left silent. On failure the
// layers opened so far stay open, and RunPeriod's next pass closes them.
bool OggSyncThread::Open(int32_t count) {
    int32_t firstChannels = 0;
    for (int32_t i = 0; i < count; ++i) {
        OggSyncLayer& layer = *layers_[static_cast<size_t>(i)];
        SOggChannel& channel = layer.channel;
        if (channel.streamState != OGG_STREAM_CLOSED || channel.decoderOpen) CloseLayer(layer);
        CAudioSound* sound = channel.currentSound;
        // Starting the glide at the target gain lets the first block play at full level instead of
        // fading from an old value.
        layer.mixGain = layer.gain;
        layer.usable = false;
        const bool opened =
            sound != nullptr && channel.block != nullptr &&
            (sound->streamed ? channel.OpenFile(sound->streamPath.c_str(), nullptr) : channel.OpenMemory(nullptr));
        if (!opened) {
            Log("failed to open stream file!");
            return false;
        }
        channel.streamState = OGG_STREAM_LOOPING;
        channel.info = ov_info(&channel.decoder, -1);
        channel.finishedBuffers = 0;
        layer.totalFrames = ov_pcm_total(&channel.decoder, -1);
        const int32_t channels = channel.info != nullptr ? channel.info->channels : 0;
        const int32_t rate = channel.info != nullptr ? static_cast<int32_t>(channel.info->rate) : 0;
        if (i == 0) {
            if (Ogg_Format(channels) == 0 || rate <= 0) {
                Log("sync layer %s has %d channels: only mono and stereo play\n", NameOf(sound), channels);
                return false;
            }
            firstChannels = channels;
            format_ = Ogg_Format(channels);
            rate_ = rate;
            // Two bytes per sample: a half of 16384 bytes is 4096 stereo frames or 8192 mono
            // frames.
            framesPerBlock_ = OGG_HALF_SIZE / (2 * channels);
        }
        // A length of 0 must not get further, since MixLayer takes the mix position modulo the
        // length.
        if (layer.totalFrames <= 0) {
            Log("sync layer %s has no frames: it stays silent\n", NameOf(sound));
            continue;
        }
        // The blocks are added sample by sample without conversion, so another rate or channel
        // count would play at the wrong speed or in the wrong channels.
        if (channels != firstChannels || rate != rate_) {
            Log("sync layer %s is not in the first layer's format (%d channels, %d Hz): it stays silent\n",
                NameOf(sound), firstChannels, rate_);
            continue;
        }
        layer.usable = true;
        // A layer too quiet to hear is not decoded until its gain rises.
        channel.halfIndex = 0;
        if (layer.gain >= kAudibleGain) MixLayer(layer, mix_[0].data());
    }
    return true;
}

// Adds one block of the layer at mixPosition_ to what `mix` already holds. The caller clears `mix`
// beforehand, so a layer that is silent or ends early leaves the others' samples as they are.
void OggSyncThread::MixLayer(OggSyncLayer& layer, int16_t* mix) {
    SOggChannel& channel = layer.channel;
    if (!layer.usable || channel.streamState == OGG_STREAM_CLOSED) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!channel.active) return;
    }
    // Both gains must be low. A layer going from 0.8 to 0 is mixed for one more block, which fades
    // it out, and is skipped from the next one on.
    if (layer.mixGain < kAudibleGain && layer.gain < kAudibleGain) return;
    // A group that does not loop ends each layer at its length.
    if (!loop_ && mixPosition_ >= layer.totalFrames) {
        channel.streamState = OGG_STREAM_RAN_OUT;
        CloseLayer(layer);
        return;
    }
    // In a looping group a layer of 100000 frames at mix position 250000 reads from its frame
    // 50000.
    const int64_t target = loop_ ? mixPosition_ % layer.totalFrames : mixPosition_;
    ++channel.finishedBuffers;
    // In steady play the decoder already stands at the target; the seek is for a layer that was
    // skipped while silent or has to wrap to its start.
    if (ov_pcm_tell(&channel.decoder) != target) ov_pcm_seek(&channel.decoder, target);
    bool failed;
    const uint32_t bytes = channel.Decode(*this, loop_, &failed);
    if (bytes > 0) {
        const auto* samples = reinterpret_cast<const int16_t*>(channel.halves[channel.halfIndex]);
        const size_t n = bytes / 2;
        const float from = layer.mixGain, to = layer.gain;
        for (size_t i = 0; i < n; ++i) {
            // The gain moves in a straight line over the block, so a change makes no click: from 0
            // to 1 the middle sample gets 0.5.
            const float gain = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
            const int32_t sum = mix[i] + static_cast<int32_t>(gain * static_cast<float>(samples[i]));
            // The sum is limited after each layer: 30000 + 10000 becomes 32767, and a further
            // layer's -20000 then gives 12767.
            mix[i] = static_cast<int16_t>(std::clamp(sum, -kMixLimit, kMixLimit));
        }
    }
    layer.mixGain = layer.gain;
    channel.halfIndex ^= 1;
    // No data at all ends the layer; a short block does not, and its missing tail is simply
    // silent.
    if (bytes == 0) {
        channel.streamState = OGG_STREAM_RAN_OUT;
        CloseLayer(layer);
    }
}

void OggSyncThread::MixNextBlock(int16_t* mix) {
    for (int32_t i = 0; i < count_; ++i) MixLayer(*layers_[static_cast<size_t>(i)], mix);
}

void OggSyncThread::Upload(uint32_t buffer, const int16_t* mix) {
    if (observer_) observer_(mix, kSamplesPerBlock);
    // OpenAL copies the data, so the mix block can be reused as soon as this returns. The whole
    // half is sent even when the layers filled only part of it.
    alBufferData(buffer, format_, mix, static_cast<ALsizei>(OGG_HALF_SIZE), rate_);
}

// Refills each finished buffer in turn and queues it behind the other one, which keeps the blocks
// in order.
void OggSyncThread::RefillProcessed() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        // Worked out first but stored only after the mixing, because every layer takes its own
        // position from mixPosition_.
        const int64_t played = mixPosition_ + framesPerBlock_;
        std::vector<int16_t>& mix = mix_[mixHalf_];
        // MixLayer adds to the block, so what was left from its last use has to go first.
        std::fill(mix.begin(), mix.end(), 0);
        MixNextBlock(mix.data());
        Upload(buffer, mix.data());
        mixHalf_ ^= 1;
        mixPosition_ = played;
        playedPosition_ = played;
        alSourceQueueBuffers(source_, 1, &buffer);
    }
}

bool OggSyncThread::RunPeriod(bool* again) {
    if (again != nullptr) *again = false;
    bool ended, quit, start, stop, pause, resume;
    {
        std::lock_guard<std::mutex> lock(lock_);
        ended = ended_;
        quit = quit_;
        start = startRequest_;
        stop = stopRequest_;
        pause = pauseRequest_;
        resume = resumeRequest_;
        // Cleared under the same lock that read them: a request is carried out once, and one made
        // later waits for the next period.
        startRequest_ = stopRequest_ = pauseRequest_ = resumeRequest_ = false;
        for (auto& layer : layers_) {
            SOggChannel& channel = layer->channel;
            channel.command = 0;
            channel.currentSound = channel.pendingSound;
            channel.seekMilliseconds = static_cast<int32_t>(channel.seekSeconds.load() * 1000.0f);
            layer->gain = layer->targetGain;
        }
    }
    if (ended || quit) {
        StopSource();
        CloseAll();
        return false;
    }
    // The period still counts as good, so the thread of a group without a source or buffers lives
    // on until Shutdown.
    if (!sourceMade_ || !buffersMade_) return true;
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (start) {
        if (state == AL_PLAYING) {
            Log("OggSyncThread already playing, ignoring new play request\n");
            if (again != nullptr) *again = true;
            return true;
        }
        StopSource();
        std::fill(mix_[0].begin(), mix_[0].end(), 0);
        std::fill(mix_[1].begin(), mix_[1].end(), 0);
        mixPosition_ = 0;
        count_ = 0;
        // One past the highest slot with a sound, so that MixNextBlock can run over the slots from
        // 0.
        for (int32_t i = 0; i < static_cast<int32_t>(layers_.size()); ++i)
            if (layers_[static_cast<size_t>(i)]->channel.currentSound != nullptr) count_ = i + 1;
        mixHalf_ = 0;
        if (!Open(count_)) {
            std::lock_guard<std::mutex> lock(lock_);
            // FlushLog reads this flag on the main thread, hence the lock. The next period, asked
            // for at once, sees it, closes the layers and ends the thread.
            ended_ = true;
            if (again != nullptr) *again = true;
            return true;
        }
        // Open has already mixed the first block into mix_[0] at position 0; the second is mixed
        // at one block's length. With 4096 frames a block the next mix position is 8192.
        Upload(buffers_[0], mix_[0].data());
        mixHalf_ = 1;
        mixPosition_ = framesPerBlock_;
        playedPosition_ = framesPerBlock_;
        MixNextBlock(mix_[1].data());
        Upload(buffers_[1], mix_[1].data());
        mixPosition_ = 2 * framesPerBlock_;
        alSourceQueueBuffers(source_, 2, buffers_);
        playedPosition_ = 2 * framesPerBlock_;
        alSourcePlay(source_);
        alSourcef(source_, AL_GAIN, 1.0f);
        mixHalf_ = 0;
        // Read again because the source has just been started; with the old state this period's
        // checks below would miss it.
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
    }
    if (stop) {
        StopSource();
        // With no layers counted, the next branch does not take the stopped source for one that
        // ran dry.
        count_ = 0;
    } else if (count_ > 0 && state == AL_STOPPED) {
        // The thread was late and the source ran dry: refill it and play it again.
        RefillProcessed();
        alSourcePlay(source_);
        restarts_.fetch_add(1);
    } else if (state == AL_PLAYING) {
        RefillProcessed();
    }
    // Each request acts only in its matching state: playing a source that already plays would
    // restart it, and a stopped one must not be revived by a resume.
    if (pause && state == AL_PLAYING) alSourcePause(source_);
    if (resume && state == AL_PAUSED) alSourcePlay(source_);
    return true;
}

// The thread's entry point; the user data is the group that StartThread passed in, and RunPeriod's
// result tells the loop whether to go on.
void OggSyncThread::Procedure(AudioThread& thread) {
    auto* self = static_cast<OggSyncThread*>(thread.UserData());
    self->RunPeriodically([self](bool* again) { return self->RunPeriod(again); }, self->quit_);
}
