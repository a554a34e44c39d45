/*
 * Fills and serves the table of asset sounds. Loading goes in steps: Audio_Load makes a sound for
 * each record, Audio_WAVs gives the sounds of a group their audio data, and preparing turns that
 * data into an OpenAL buffer, keeps it as Ogg, or leaves a streamed sound to its file. Sounds with
 * the same data share one buffer, whose user count rises in the prepare step and falls when a
 * sound is freed or its group unloaded. The queries at the end read the same table, and some also
 * accept instance ids.
 */
#include "audio/Audio_Sound.h"

#include "audio/Audio_Chunks.h"
#include "audio/Audio_Device.h"
#include "audio/Audio_Group.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_Ogg.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Audio_Wav.h"
#include "core/Byte_Reader.h"
#include "core/Console_Output.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kSondRecordSize = 36;

// Asset sounds whose records name one audio entry would each make the same OpenAL buffer (a WAV
// image's samples, or an Ogg decoded whole), so a file of many short records over one entry could
// ask for its decoded size many times over. They share the first one's buffer instead; the buffer
// goes with its last user.
struct SharedBuffer {
    using Key = std::tuple<const uint8_t*, uint32_t, bool>; // data, length, decoded from Ogg
    // The two maps change together: a buffer listed here has an entry in users that holds the same
    // key.
    std::map<Key, ALuint> byData;
    std::unordered_map<ALuint, std::pair<Key, int>> users; // buffer -> its key and user count
};
SharedBuffer& SharedBuffers() {
    static SharedBuffer shared;
    return shared;
}

// The key compares the address of the data, not its content. The flag keeps a WAV buffer and an
// Ogg decoding of the same bytes apart.
SharedBuffer::Key KeyOf(const CAudioSound* sound) {
    return {sound->audioData, sound->audioLength, sound->decompressOnLoad};
}

// The buffer an earlier sound made from this sound's data (counted as one more user), or 0.
ALuint ShareMadeBuffer(const CAudioSound* sound) {
    SharedBuffer& shared = SharedBuffers();
    const auto found = shared.byData.find(KeyOf(sound));
    if (found == shared.byData.end()) return 0;
    ++shared.users[found->second].second;
    return found->second;
}

void RememberMadeBuffer(const CAudioSound* sound, ALuint buffer) {
    // A buffer of 0 is not recorded, since ShareMadeBuffer uses 0 to say that none was found.
    if (buffer == 0) return;
    SharedBuffer& shared = SharedBuffers();
    shared.byData[KeyOf(sound)] = buffer;
    shared.users[buffer] = {KeyOf(sound), 1};
}

// Gives up a sound's hold on its buffer: true when it was the buffer's last user (or the buffer
// was the sound's own), so the buffer is to be deleted.
bool LastUserOf(ALuint buffer) {
    SharedBuffer& shared = SharedBuffers();
    const auto found = shared.users.find(buffer);
    if (found == shared.users.end()) return true;
    // With two users, the first release lowers the count to 1 and keeps the buffer; the second
    // reaches 0, removes both entries and answers true.
    if (--found->second.second > 0) return false;
    shared.byData.erase(found->second.first);
    shared.users.erase(found);
    return true;
}

// Drops a sound's hold on its OpenAL buffer, deleting the buffer when no other sound shares it.
void ReleaseBuffer(CAudioSound* sound) {
    if (sound->alBuffer <= 0) return;
    const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
    if (!LastUserOf(buffer)) {
        sound->alBuffer = AUDIO_NO_BUFFER;
        return;
    }
    if (AudioDevice_Kind() != AudioDeviceKind::None && alIsBuffer(buffer)) {
        alDeleteBuffers(1, &buffer);
        sound->alBuffer = AUDIO_NO_BUFFER;
    }
}

// The flags of a SOND kind: {streamed, compressed, decompress on load}.
struct KindFlags {
    bool streamed, compressed, decompressOnLoad;
};
KindFlags FlagsOfKind(int32_t kind) {
    if (kind == AUDIO_KIND_STREAMED_FILE || (kind >= 1 && kind <= 99)) return {true, true, false};
    if (kind == AUDIO_KIND_COMPRESSED) return {false, true, false};
    if (kind == AUDIO_KIND_DECOMPRESS_ON_LOAD) return {false, false, true};
    return {false, false, false};
}

const char* NameOf(int32_t index) {
    const char* name = Audio_GetNameAt(index);
    return name != nullptr ? name : "";
}

// A WAV image into a new OpenAL buffer; the sound keeps its buffer value when this fails.
void PrepareWav(CAudioSound* sound) {
    if (const ALuint shared = ShareMadeBuffer(sound)) {
        sound->alBuffer = static_cast<int32_t>(shared);
        return;
    }
    WavInfo info;
    std::string error;
    // Wav_Read only checks the image here: info is not used afterwards, and ALUT parses the bytes
    // itself.
    if (!Wav_Read(sound->audioData, sound->audioLength, &info, &error)) {
        g_DebugConsole->Output("Sound %s cannot be decoded: %s\n", sound->fileName.c_str(), error.c_str());
        return;
    }
    // ALUT keeps one error state for the whole process, so the lock has to cover both the call and
    // the reading of its error.
    std::lock_guard<std::mutex> lock(AudioDevice_AlutLock());
    const ALuint buffer = alutCreateBufferFromFileImage(sound->audioData, static_cast<ALsizei>(sound->audioLength));
    const ALenum alutError = alutGetError();
    const ALenum alError = alGetError();
    if (alutError == ALUT_ERROR_NO_ERROR && alError == AL_NO_ERROR) {
        sound->alBuffer = static_cast<int32_t>(buffer);
        RememberMadeBuffer(sound, buffer);
        return;
    }
    g_DebugConsole->Output("Sound %s cannot be decoded: %s\n", sound->fileName.c_str(),
                           alutError != ALUT_ERROR_NO_ERROR ? alutGetErrorString(alutError) : "OpenAL refused it");
}

// The sound at an asset id (no buffer sounds, queues or streams), or null.
CAudioSound* Asset(int32_t id) {
    return Audio_State().assets.Data(id);
}

// An instance id stands for its voice's sound (-1 when no voice is found).
int32_t SoundIdOf(int32_t id) {
    if (id < AUDIO_INSTANCE_BASE) return id;
    const CAudioVoice* voice = Audio_FindVoice(id);
    return voice != nullptr ? voice->soundId : -1;
}

} // namespace

// Resets the sound to its record's values, with no audio data yet. It overwrites alBuffer without
// releasing it, so use it on a new or freed sound.
void CAudioSound::Load(const char* name, int32_t kind, float volume, int32_t groupId, int32_t index) {
    fileName = name != nullptr ? name : "";
    gain = volume;
    pitch = 1.0f;
    audoIndex = index;
    group = groupId;
    fadeStep = 0.0f;
    fadeFrames = 0;
    audioData = nullptr;
    audioLength = 0;
    alBuffer = 0;
    // A negative length means not yet known; Audio_GetLength works it out when asked.
    length = -1.0f;
    sampleRate = 0;
    sampleFrames = 0;
    channels = 1;
    startOffset = 0.0f;
    const KindFlags flags = FlagsOfKind(kind);
    streamed = flags.streamed;
    compressed = flags.compressed;
    decompressOnLoad = flags.decompressOnLoad;
    oggData = nullptr;
    oggLength = 0;
    streamPath.clear();
}

// The queue's voice is only forgotten here; Audio_FreePlayQueue stops it before calling this.
void CAudioSound::Free() {
    fileName.clear();
    streamPath.clear();
    ReleaseBuffer(this);
    queueVoice = nullptr;
}

// Drops the buffer and the data pointers but keeps the kind flags, group and entry index, so
// Audio_WAVs and Audio_PrepareSound can fill the sound again after a reload.
void CAudioSound::OnGroupUnloaded() {
    ReleaseBuffer(this);
    audioData = nullptr;
    audioLength = 0;
    oggData = nullptr;
    oggLength = 0;
}

bool Audio_Load(const ByteReader& chunk, std::string* error) {
    g_StartupConsole->Output("Audio_Load()\n");
    std::vector<uint32_t> records;
    if (!chunk.List(&records, error)) return false;
    const auto count = static_cast<uint32_t>(records.size());
    AudioSystem& audio = Audio_State();
    // The sounds give up their buffers while the user counts still exist; only then are the counts
    // and the table emptied.
    audio.assets.ForEach([](int32_t, CAudioSound& sound) { sound.Free(); });
    SharedBuffers() = SharedBuffer();
    audio.assets.Clear();
    audio.assets.Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = records[i];
        // An offset of 0 is an empty record. Its slot stays empty, so the ids of later sounds
        // still match their positions.
        if (at == 0) continue;
        uint32_t nameAt, fileAt;
        int32_t kind, group, audoIndex;
        float volume;
        const char* name = nullptr;
        const char* file = nullptr;
        // The field offsets are added in 64 bits, so a record offset near the top of the 32-bit
        // range cannot wrap back into the chunk.
        if (!chunk.Contains(at, kSondRecordSize) || !chunk.U32(at, &nameAt) || !chunk.I32(at + 4ull, &kind) ||
            !chunk.U32(at + 12ull, &fileAt) || !chunk.F32(at + 20ull, &volume) || !chunk.I32(at + 28ull, &group) ||
            !chunk.I32(at + 32ull, &audoIndex) || !chunk.Text(nameAt, &name) || !chunk.Text(fileAt, &file)) {
            *error = "sound " + std::to_string(i) + " lies outside the chunk";
            return false;
        }
        auto sound = std::make_unique<CAudioSound>();
        sound->Load(file, kind, volume, group, audoIndex);
        audio.assets.Place(static_cast<int32_t>(i), std::move(sound), name != nullptr ? name : "");
    }
    return true;
}

bool Audio_WAVs(const ByteReader& chunk, int32_t group, std::string* error) {
    g_StartupConsole->Output("Audio_WAVs()\n");
    uint32_t count;
    if (!chunk.Count(chunk.Begin(), 4, &count, error)) return false;
    AudioSystem& audio = Audio_State();
    const bool groups = AudioGroups_Count() > 0;
    for (int32_t i = 0; i < audio.assets.Count(); ++i) {
        CAudioSound* sound = audio.assets.Data(i);
        if (sound == nullptr) continue;
        // Without audio groups each sound counts as group 0, whatever its record says.
        if (!groups) sound->group = 0;
        if (sound->group != group) continue;
        // Cleared first, so a sound without a valid entry ends with null data, which
        // Audio_PrepareSound skips.
        sound->audioData = nullptr;
        sound->audioLength = 0;
        if (sound->audoIndex < 0 || static_cast<uint32_t>(sound->audoIndex) >= count) {
            // A streamed sound plays from its own file: it names no entry by design.
            if (sound->streamed) continue;
            g_DebugConsole->Output("Sound %s has no audio data: its entry %d lies outside the %u entries\n",
                                   NameOf(static_cast<int32_t>(i)), sound->audoIndex, count);
            continue;
        }
        AudioEntry_Read(chunk, static_cast<uint32_t>(sound->audoIndex), NameOf(static_cast<int32_t>(i)),
                        &sound->audioData, &sound->audioLength);
    }
    return true;
}

void Audio_PrepareSound(CAudioSound* sound, int32_t group) {
    if (Audio_NoAudio() || sound == nullptr || sound->audioData == nullptr) return;
    if (AudioGroups_Count() > 0) {
        if (sound->group != group) return;
    } else {
        sound->group = 0;
    }
    // Tested before compressed, because FlagsOfKind sets both flags for streamed kinds, those from
    // 1 to 99 included.
    if (sound->streamed) {
        sound->streamPath.clear();
        return;
    }
    if (sound->decompressOnLoad) {
        sound->oggData = sound->audioData;
        sound->oggLength = sound->audioLength;
        // The first sound with this data decodes it and records the buffer; later ones take that
        // buffer and are counted as users.
        ALuint buffer = ShareMadeBuffer(sound);
        if (buffer == 0) {
            buffer = DecompressOgg(sound);
            RememberMadeBuffer(sound, buffer);
        }
        sound->alBuffer = static_cast<int32_t>(buffer);
    } else if (sound->compressed) {
        // No buffer is made here: the sound points at the same bytes, which must stay in memory
        // while it can be played.
        sound->oggData = sound->audioData;
        sound->oggLength = sound->audioLength;
    } else {
        PrepareWav(sound);
    }
}

void Audio_PrepareAll() {
    if (Audio_NoAudio() || !Audio_IsAvailable()) return;
    AudioGroups_AssignSounds();
    Audio_State().assets.ForEach([](int32_t, CAudioSound& sound) { Audio_PrepareSound(&sound, 0); });
}

// Each sound of the group is counted, even when preparing it makes nothing, so the count follows
// the sounds handled and not the buffers made.
void Audio_PrepareGroup(int32_t group) {
    CAudioGroup* owner = AudioGroups_Get(group);
    Audio_State().assets.ForEach([group, owner](int32_t, CAudioSound& sound) {
        if (sound.group != group) return;
        Audio_PrepareSound(&sound, group);
        if (owner != nullptr) owner->CountLoaded();
    });
}

int32_t Audio_FindByName(const char* name) {
    return Audio_State().assets.Find(name);
}

int32_t Audio_GetNameCount() {
    return Audio_State().assets.Count();
}

const char* Audio_GetNameAt(int32_t index) {
    return Audio_State().assets.NameText(index);
}

std::string Audio_GetName(int32_t id) {
    if (!Audio_IsAvailable()) return "<undefined>";
    // An instance id whose voice is not found becomes -1, which the range test below then refuses.
    id = SoundIdOf(id);
    // Every slot of the table answers with its name: an empty record with "".
    if (!Audio_State().assets.InRange(id)) return "<undefined>";
    const char* name = Audio_GetNameAt(id);
    return name != nullptr ? name : "";
}

int32_t Audio_GetType(int32_t id) {
    if (Audio_NoAudio()) return -1;
    const CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return -1;
    return sound->streamed ? 1 : 0;
}

// A known length is returned at once. Otherwise a streamed sound is resolved by the Ogg code, and
// another is worked out from its OpenAL buffer and kept for the next call.
float Audio_GetLength(int32_t id) {
    if (Audio_NoAudio() || !Audio_IsAvailable()) return -1.0f;
    CAudioSound* sound = Audio_GetSound(SoundIdOf(id));
    if (sound == nullptr || !Audio_SoundGroupLoaded(sound)) return -1.0f;
    if (sound->length >= 0.0f) return sound->length;
    if (sound->IsStreamed()) {
        Audio_Ogg().ResolveSound(sound);
        return sound->length >= 0.0f ? sound->length : -1.0f;
    }
    if (sound->alBuffer == AUDIO_NO_BUFFER) return -1.0f;
    const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    // Drops an error left by an earlier call, so the test below sees only those of the four
    // queries.
    alGetError();
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
    // For example, 176400 bytes with 2 channels of 16 bits are 176400 / 2 / 2 = 44100 frames,
    // which last 1 second at 44100 Hz.
    const uint32_t frames =
        static_cast<uint32_t>(size) / static_cast<uint32_t>(channels) / static_cast<uint32_t>(bits / 8);
    sound->length = static_cast<float>(frames) / static_cast<float>(frequency);
    return sound->length;
}

// An instance id exists only while its voice plays. Other ids are looked up among the assets
// alone, so the id of a queue or buffer sound answers false.
bool Audio_Exists(int32_t id) {
    if (Audio_NoAudio()) return false;
    if (id >= AUDIO_INSTANCE_BASE) return Audio_VoiceIsPlaying(Audio_FindVoice(id));
    return Asset(id) != nullptr;
}

// Group 0 counts as loaded without asking; a null sound does not.
bool Audio_SoundGroupLoaded(const CAudioSound* sound) {
    return sound != nullptr && (sound->group == 0 || AudioGroups_IsLoaded(sound->group));
}
