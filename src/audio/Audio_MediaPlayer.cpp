/*
 * Turns command strings into actions on a list of open MP3 files, decoded with libmpg123 and
 * streamed through OpenAL. MediaPlayer_Command splits the text, handles open and close itself and
 * gives the other verbs to FileCommand with the file its second word names. StartMedia fills and
 * queues the first buffers; after that MediaPlayer_Tick must run regularly, because RefillMedia
 * moves played buffers back to the end of the queue and notices the end of the file. The playing,
 * paused and decoded flags of a MediaFile tie these steps together. Files live from a successful
 * open until a close or MediaPlayer_CloseAll.
 */
#include "audio/Audio_MediaPlayer.h"

#include "audio/Audio_CD.h"
#include "audio/Audio_Device.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

// Four buffers of 8192 frames: about three quarters of a second queued at 44.1 kHz, so a frame
// loop that stalls for half a second does not let the music run dry.
constexpr int kMediaBuffers = 4;
constexpr size_t kMediaBufferFrames = 8192;
// Top of the setaudio scale, which maps to an OpenAL gain of 1.0.
constexpr int32_t kMediaVolumeMax = 1000;

// Owns the decoder, source and buffers of one open file. A null decoder or a zero source means
// "not acquired", so OpenMedia can return at any step and leave the tidying to the destructor.
struct MediaFile {
    std::string alias;
    mpg123_handle* decoder = nullptr;
    long rate = 0;
    int channels = 0;
    ALuint source = 0;
    ALuint buffers[kMediaBuffers] = {};
    bool playing = false; // started and not stopped (paused counts as playing)
    bool paused = false;
    // Set anew by each play command, so a play without the word turns repeating off; it takes
    // effect when the decoder next reaches the end.
    bool repeat = false;
    // While set, no buffer is filled; a seek to the start clears it.
    bool decoded = false; // the decoder reached the end of the file
    // Scratch space for one buffer, kept between fills to spare the allocation; alBufferData
    // copies out of it.
    std::vector<int16_t> samples;

    ~MediaFile() {
        if (source != 0) {
            // The order matters: OpenAL refuses to delete a buffer still attached to a source, so
            // the source is stopped, emptied and deleted first.
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
            alDeleteBuffers(kMediaBuffers, buffers);
        }
        if (decoder != nullptr) {
            mpg123_close(decoder);
            mpg123_delete(decoder);
        }
    }
};

// Held by pointer, so a MediaFile stays at its address when the list grows; erasing an entry
// closes the file.
std::vector<std::unique_ptr<MediaFile>> s_mediaFiles;

// The words of a command: blanks separate, double quotes group and are dropped.
std::vector<std::string> MediaWords(const char* command) {
    // For example, open "a b.mp3" type mpegvideo alias m gives six words, the second being a b.mp3
    // without its quotes.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* p = command; *p != '\0'; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            // An opening quote starts a word by itself, so an empty pair of quotes yields an empty
            // word instead of vanishing.
            inWord = true;
            continue;
        }
        if (!quoted && (*p == ' ' || *p == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        word.push_back(*p);
        inWord = true;
    }
    // The last word has no blank after it to end it; an unclosed quote likewise runs to the end of
    // the command.
    if (inWord) words.push_back(word);
    return words;
}

bool Same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// OpenMedia refuses an alias already in use, so at most one file can match.
MediaFile* FindMedia(const std::string& alias) {
    for (const auto& file : s_mediaFiles)
        if (Same(file->alias, alias.c_str())) return file.get();
    return nullptr;
}

// Fills one OpenAL buffer from the decoder; false when the file has nothing more to give (a
// repeating file starts over instead).
bool FillMediaBuffer(MediaFile& file, ALuint buffer) {
    // Counts single samples, not frames: 8192 for mono and 16384 for stereo. OpenMedia lets only
    // these two layouts through.
    const size_t wanted = kMediaBufferFrames * static_cast<size_t>(file.channels);
    file.samples.resize(wanted);
    size_t filled = 0;
    // Where the last start-over began: a file that gives nothing after starting over ends, so a
    // repeating file without samples cannot loop here forever.
    size_t filledAtRestart = 0;
    bool restarted = false;
    while (filled < wanted) {
        size_t done = 0;
        const int result = mpg123_read(file.decoder, reinterpret_cast<unsigned char*>(file.samples.data() + filled),
                                       (wanted - filled) * sizeof(int16_t), &done);
        // Counted before the result is looked at, since the read that reports the end may also
        // deliver samples.
        filled += done / sizeof(int16_t);
        // MPG123_NEW_FORMAT is a notice, not a failure: reading simply goes on. An OK without data
        // would spin here, hence the break.
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            if (done == 0 && result == MPG123_OK) break;
            continue;
        }
        // The end of the file, or data the decoder cannot read: a repeating file starts over.
        if (file.repeat && (!restarted || filled > filledAtRestart) && mpg123_seek(file.decoder, 0, SEEK_SET) >= 0) {
            // A repeating mono file of 3000 frames reaches its end at 3000 and again at 6000, each
            // time beyond the last mark; the third pass supplies the remaining 2192.
            restarted = true;
            filledAtRestart = filled;
            continue;
        }
        // Set even when this buffer got some samples: the short last buffer is still queued, and
        // the next fill is not attempted.
        file.decoded = true;
        break;
    }
    if (filled == 0) return false;
    // The size comes from what was decoded, not from the room, so stale samples behind a short
    // last buffer are not played.
    alBufferData(buffer, file.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, file.samples.data(),
                 static_cast<ALsizei>(filled * sizeof(int16_t)), static_cast<ALsizei>(file.rate));
    return true;
}

// Unqueues every buffer of the source.
void EmptyMediaQueue(MediaFile& file) {
    // OpenAL accepts a change of AL_BUFFER only on a source that is not playing or paused; setting
    // it to 0 then releases the whole queue.
    alSourceStop(file.source);
    alSourcei(file.source, AL_BUFFER, 0);
}

void StartMedia(MediaFile& file) {
    EmptyMediaQueue(file);
    for (ALuint buffer : file.buffers) {
        // A short file leaves buffers unused: 20000 frames fill 8192, 8192 and 3616, then the
        // decoded flag ends the loop before the fourth.
        if (file.decoded || !FillMediaBuffer(file, buffer)) break;
        alSourceQueueBuffers(file.source, 1, &buffer);
    }
    alSourcePlay(file.source);
    file.playing = true;
    file.paused = false;
}

void RefillMedia(MediaFile& file) {
    ALint processed = 0;
    alGetSourcei(file.source, AL_BUFFERS_PROCESSED, &processed);
    // A played buffer is refilled and goes to the back, which keeps the sound in order. After the
    // end of the file it is not queued again, so the queue drains.
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(file.source, 1, &buffer);
        if (!file.decoded && FillMediaBuffer(file, buffer)) alSourceQueueBuffers(file.source, 1, &buffer);
    }
    ALint queued = 0, state = AL_STOPPED;
    alGetSourcei(file.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(file.source, AL_SOURCE_STATE, &state);
    // MediaPlayer_Tick leaves out paused files, so a source not playing here has run dry or
    // finished.
    if (state == AL_PLAYING) return;
    if (queued > 0) {
        alSourcePlay(file.source); // it ran dry before the refill: on with what is queued
    } else {
        file.playing = false; // played to its end
    }
}

uint32_t OpenMedia(const std::vector<std::string>& words) {
    // open <file> type mpegvideo alias <name>
    std::string path, type, alias;
    if (words.size() >= 2) path = words[1];
    // Options come in pairs of keyword and value after the file name, in either order.
    for (size_t i = 2; i + 1 < words.size(); i += 2) {
        if (Same(words[i], "type"))
            type = words[i + 1];
        else if (Same(words[i], "alias"))
            alias = words[i + 1];
        else
            return MCI_UNRECOGNISED_COMMAND;
    }
    if (!Same(type, "mpegvideo")) return MCI_NO_DEVICE;
    // Without an alias, later commands address the file by its path.
    if (alias.empty()) alias = path;
    if (FindMedia(alias) != nullptr) return MCI_DUPLICATE_ALIAS;
    if (!AudioDevice_HasContext()) return MCI_NO_DEVICE;

    auto file = std::make_unique<MediaFile>();
    file->alias = alias;
    file->decoder = mpg123_new(nullptr, nullptr);
    if (file->decoder == nullptr) return MCI_INVALID_FILE;
    // Keeps the library from printing its own messages to the error stream.
    mpg123_param(file->decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every rate the decoder knows, mono or stereo, as 16-bit samples.
    mpg123_format_none(file->decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(file->decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(file->decoder, path.c_str()) != MPG123_OK) {
        // The decoder's failure does not say why, so a plain open tells a missing file from one
        // that cannot be decoded.
        std::FILE* exists = std::fopen(path.c_str(), "rb");
        if (exists == nullptr) return MCI_FILE_NOT_FOUND;
        std::fclose(exists);
        return MCI_INVALID_FILE;
    }
    int encoding = 0;
    if (mpg123_getformat(file->decoder, &file->rate, &file->channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || file->rate <= 0 || (file->channels != 1 && file->channels != 2)) {
        return MCI_INVALID_FILE;
    }
    // Clears an error left by earlier OpenAL calls, which would otherwise be blamed on
    // alGenSources.
    alGetError();
    alGenSources(1, &file->source);
    if (alGetError() != AL_NO_ERROR) {
        file->source = 0;
        return MCI_NO_DEVICE;
    }
    alGenBuffers(kMediaBuffers, file->buffers);
    if (alGetError() != AL_NO_ERROR) {
        // Deleted here and zeroed because the destructor takes a nonzero source to mean that the
        // buffers exist too.
        alDeleteSources(1, &file->source);
        file->source = 0;
        return MCI_NO_DEVICE;
    }
    // Music is not placed in the world: at the listener, and a stereo file's channels go to the
    // output's own where OpenAL Soft offers that.
    alSourcei(file->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(file->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(file->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alGetError();
    s_mediaFiles.push_back(std::move(file));
    return 0;
}

void ReplyText(char* reply, size_t size, const char* text) {
    std::snprintf(reply, size, "%s", text);
}

uint32_t FileCommand(MediaFile& file, const std::vector<std::string>& words, char* reply, size_t size) {
    const std::string& verb = words[0];
    // A missing word reads as empty, so the comparisons below fail without their own length
    // checks. Word 0 is the verb and word 1 the file's name.
    const auto word = [&words](size_t i) { return i < words.size() ? words[i] : std::string(); };
    if (Same(verb, "play")) {
        file.repeat = Same(word(2), "repeat");
        // On a paused file play resumes, and on one already playing it changes nothing but the
        // repeat flag.
        if (file.paused) {
            alSourcePlay(file.source);
            file.paused = false;
        } else if (!file.playing) {
            StartMedia(file);
        }
        return 0;
    }
    if (Same(verb, "pause")) {
        if (file.playing && !file.paused) {
            alSourcePause(file.source);
            file.paused = true;
        }
        return 0;
    }
    if (Same(verb, "resume")) {
        if (file.paused) {
            alSourcePlay(file.source);
            file.paused = false;
        }
        return 0;
    }
    if (Same(verb, "stop")) {
        // The decoder keeps its position; it takes a seek to return it to the start.
        EmptyMediaQueue(file);
        file.playing = file.paused = false;
        return 0;
    }
    if (Same(verb, "seek")) {
        if (!Same(word(2), "to") || !Same(word(3), "start")) return MCI_UNRECOGNISED_COMMAND;
        // Noted before the flags are cleared: a playing file goes on from the start, while a
        // paused one ends up stopped there.
        const bool wasPlaying = file.playing && !file.paused;
        EmptyMediaQueue(file);
        mpg123_seek(file.decoder, 0, SEEK_SET);
        file.decoded = false;
        file.playing = file.paused = false;
        if (wasPlaying) StartMedia(file);
        return 0;
    }
    if (Same(verb, "set")) return 0; // time format and seek precision: the device has only one
    if (Same(verb, "setaudio")) {
        if (!Same(word(2), "volume") || !Same(word(3), "to") || word(4).empty()) return MCI_UNRECOGNISED_COMMAND;
        // Text that is not a number reads as 0, which is silence. "250" gives a gain of 0.25 and
        // "1500" is held to 1.0.
        const long volume = std::clamp(std::strtol(word(4).c_str(), nullptr, 10), 0L, long{kMediaVolumeMax});
        alSourcef(file.source, AL_GAIN, static_cast<float>(volume) / static_cast<float>(kMediaVolumeMax));
        return 0;
    }
    if (Same(verb, "status")) {
        if (!Same(word(2), "mode")) return MCI_UNRECOGNISED_COMMAND;
        // Paused is tested first because a paused file still has its playing flag set.
        ReplyText(reply, size, file.paused ? "paused" : file.playing ? "playing" : "stopped");
        return 0;
    }
    return MCI_UNRECOGNISED_COMMAND;
}

} // namespace

uint32_t MediaPlayer_Command(const char* command, char* reply, size_t size) {
    const std::vector<std::string> words = MediaWords(command != nullptr ? command : "");
    if (words.empty()) return MCI_UNRECOGNISED_COMMAND;
    if (Same(words[0], "open")) return OpenMedia(words);
    if (words.size() < 2) return MCI_UNRECOGNISED_COMMAND;
    if (Same(words[0], "close")) {
        for (auto it = s_mediaFiles.begin(); it != s_mediaFiles.end(); ++it) {
            if (Same((*it)->alias, words[1].c_str())) {
                // Erasing runs the destructor and invalidates the iterator, so the loop is left at
                // once.
                s_mediaFiles.erase(it);
                return 0;
            }
        }
        return MCI_NO_DEVICE;
    }
    MediaFile* file = FindMedia(words[1]);
    if (file == nullptr) return MCI_NO_DEVICE;
    return FileCommand(*file, words, reply, size);
}

std::string MediaPlayer_ErrorText(uint32_t error) {
    switch (error) {
    case MCI_UNRECOGNISED_COMMAND:
        return "The driver cannot recognize the specified command.";
    case MCI_FILE_NOT_FOUND:
        return "Cannot find the specified file.";
    case MCI_DUPLICATE_ALIAS:
        return "The specified alias is already being used in this application.";
    case MCI_INVALID_FILE:
        return "The file cannot be played on the specified MCI device.";
    default:
        return "";
    }
}

void MediaPlayer_Tick() {
    // Paused files are skipped since RefillMedia would start their source again.
    for (const auto& file : s_mediaFiles)
        if (file->playing && !file->paused) RefillMedia(*file);
}

void MediaPlayer_CloseAll() {
    s_mediaFiles.clear();
}

int32_t MediaPlayer_OpenCount() {
    return static_cast<int32_t>(s_mediaFiles.size());
}
