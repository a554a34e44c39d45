/*
 * Keeps the table of legacy sounds and the slots that hold their decoded records, and directs
 * play, stop and volume calls to the back end. Sound_Init fills the table from a chunk, and
 * Wave_Init then attaches the audio data, so it has to run second. A CSound gets its slot from
 * Load, either in Preload or at the first GetSlot, and keeps the number. Sound_Play picks the
 * music player or the slot's record by the file name's ending, and `lastMusic` lets Sound_Stop and
 * Sound_IsPlaying follow that choice.
 */
#include "audio/Sound_Legacy.h"

#include "audio/Audio_Chunks.h"
#include "audio/Audio_Main.h"
#include "audio/Sound_Hardware.h"
#include "core/Asset_Table.h"
#include "core/Byte_Reader.h"
#include "core/Console_Output.h"
#include "ds/Stream_Byte.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr uint32_t kLegacySondRecordSize = 36;

// `record` stays null when there was nothing to decode, decoding failed or no back end existed.
// `kind` tells Sound_SetVolume whether the slot stands for the music.
struct SoundSlot {
    bool inUse = false;
    int32_t kind = 0;
    std::unique_ptr<HardwareSound> record;
};

struct LegacyTable {
    // A name shared by several sounds answers the first of them.
    AssetTable<CSound> sounds{AssetNameOrder::First};
    // A slot number is an index into this vector. Adding a slot can move the others, so no
    // reference to one may be held across Sound_AllocSlot.
    std::vector<SoundSlot> slots;
    std::string lastMusic; // the file last handed to the music player; empty for none
};

// The table is built at the first call, so it is ready even for code that runs while other static
// objects are being set up.
LegacyTable& T() {
    static LegacyTable table;
    return table;
}

bool Silent() {
    return Audio_NoAudio();
}

// The part of a path after its last separator.
std::string FileNamePart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The extension of a path's file name, with its dot ("" when none).
std::string ExtensionPart(const std::string& path) {
    // Searching the file name alone keeps a dot in a directory from counting: "music.v2/theme" has
    // no extension.
    const std::string name = FileNamePart(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

// Music endings are compared without regard to case: "THEME.MP3" is music too.
bool EndsWith(const char* text, const char* ending) {
    // The length test comes first so that the pointer never goes before the start of `text`. The
    // whole ending has to match: "a.midi" does not end with ".mid", which is why Sound_Play tests
    // both.
    const size_t length = std::strlen(text), tail = std::strlen(ending);
    return length >= tail && strcasecmp(text + length - tail, ending) == 0;
}

} // namespace

// ---- CSound ------------------------------------------------------------------------------

CSound::CSound() {
    Clear();
}

CSound::~CSound() {
    Clear();
}

// Leaves audoIndex, audoData and audoLength as they are; Wave_Init sets the last two anew for the
// sounds in the table.
void CSound::Clear() {
    kind = SOUND_KIND_EMPTY;
    extension.clear();
    fileName.clear();
    volume = 1.0;
    pan = 0.0;
    effects = 0;
    preload = true;
    fileData.reset();
    if (slot >= 0) Sound_FreeSlot(slot);
    slot = -1;
}

// Only stores the fields. The samples cannot be loaded yet, because Wave_Init finds them later
// through audoIndex.
void CSound::LoadFromRecord(int32_t newKind, const char* newExtension, const char* newFileName, int32_t newEffects,
                            float newVolume, float newPan, bool newPreload, int32_t newAudoIndex) {
    Clear();
    kind = newKind;
    extension = newExtension != nullptr ? newExtension : "";
    fileName = newFileName != nullptr ? newFileName : "";
    effects = newEffects;
    volume = newVolume;
    pan = newPan;
    preload = newPreload;
    audoIndex = newAudoIndex;
}

// Clearing comes first, so a file that cannot be read leaves an empty sound rather than the old
// one. The stream is kept in `fileData` because without `preload` it is decoded only when GetSlot
// first needs it. `kind` has to be set before Load, which chooses by it.
bool CSound::LoadFromFile(const char* name, int32_t newKind, bool newPreload) {
    Clear();
    if (name == nullptr) return false;
    auto stream = std::make_unique<CStream>();
    stream->LoadFile(name, 0);
    if (stream->GetBuffer() == nullptr) return false;
    extension = ExtensionPart(name);
    fileName = FileNamePart(name);
    fileData = std::move(stream);
    kind = newKind;
    preload = newPreload;
    if (preload) Load();
    return true;
}

// Music is played by its file name, so a multimedia sound, or an ".mp3" of a kind other than
// SOUND_KIND_NORMAL, takes a slot without any bytes. Other sounds use `audoData` before
// `fileData`. A result of -1 means there was nothing to load; data that fails to decode still gets
// a slot, with a null record.
int32_t CSound::Load() {
    int32_t made = -1;
    if (kind != SOUND_KIND_NORMAL && extension.compare(0, 4, ".mp3") == 0) {
        made = Sound_AddFromFile(nullptr, 0, kind);
    } else if (kind == SOUND_KIND_MULTIMEDIA) {
        made = Sound_AddFromFile(nullptr, 0, kind);
    } else if (kind >= 0) {
        if (audoData != nullptr)
            made = Sound_AddFromFile(audoData, audoLength, kind);
        else if (fileData)
            made = Sound_AddFromStream(fileData.get(), kind);
    }
    if (made < 0) return -1;
    slot = made;
    if (effects > 0) Sound_SetEffect(slot, effects);
    Sound_SetVolume(slot, volume, 0);
    Sound_SetPan(slot, pan);
    return slot;
}

// Loads on first use. When Load fails the slot stays -1, so the next call tries again.
int32_t CSound::GetSlot() {
    if (slot < 0) Load();
    return slot;
}

void CSound::Preload() {
    if (preload) Load();
}

void CSound::Discard() {
    Sound_FreeSlot(slot);
    slot = -1;
}

// ---- the table ---------------------------------------------------------------------------

bool Sound_Init(const ByteReader& chunk, std::string* error) {
    // Reads a list of offsets to 36-byte records. `error` must not be null, since it is written
    // without a test. A bad record ends the reading with the sounds before it already in the
    // table.
    g_StartupConsole->Output("Sound_Init()\n");
    std::vector<uint32_t> records;
    if (!chunk.List(&records, error)) return false;
    const auto count = static_cast<uint32_t>(records.size());
    LegacyTable& table = T();
    table.sounds.Clear();
    table.sounds.Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at, nameAt, extensionAt, fileAt;
        int32_t kind, effects, preload, audoIndex;
        float volume, pan;
        const char* name = nullptr;
        const char* extension = nullptr;
        const char* file = nullptr;
        at = records[i];
        // An offset of 0 leaves this index empty, so the sounds after it keep their numbers.
        if (at == 0) continue;
        // The ull offsets make the sums 64-bit, so a large `at` cannot wrap round to a small
        // offset and pass the checks.
        if (!chunk.Contains(at, kLegacySondRecordSize) || !chunk.U32(at, &nameAt) || !chunk.I32(at + 4ull, &kind) ||
            !chunk.U32(at + 8ull, &extensionAt) || !chunk.U32(at + 12ull, &fileAt) ||
            !chunk.I32(at + 16ull, &effects) || !chunk.F32(at + 20ull, &volume) || !chunk.F32(at + 24ull, &pan) ||
            !chunk.I32(at + 28ull, &preload) || !chunk.I32(at + 32ull, &audoIndex) || !chunk.Text(nameAt, &name) ||
            !chunk.Text(extensionAt, &extension) || !chunk.Text(fileAt, &file)) {
            *error = "sound " + std::to_string(i) + " lies outside the chunk";
            return false;
        }
        auto sound = std::make_unique<CSound>();
        sound->LoadFromRecord(kind, extension, file, effects, volume, pan, preload != 0, audoIndex);
        table.sounds.Place(static_cast<int32_t>(i), std::move(sound), name != nullptr ? name : "");
    }
    return true;
}

bool Wave_Init(const ByteReader& chunk, std::string* error) {
    g_StartupConsole->Output("Wave_Init()\n");
    uint32_t count;
    if (!chunk.Count(chunk.Begin(), 4, &count, error)) return false;
    for (int32_t i = 0; i < T().sounds.Count(); ++i) {
        CSound* sound = T().sounds.Data(i);
        if (sound == nullptr) continue;
        sound->audoData = nullptr;
        sound->audoLength = 0;
        // With a count of 3 the indexes 0 to 2 are read; -1 or 3 leaves the sound with the null
        // data just set.
        if (sound->audoIndex < 0 || static_cast<uint32_t>(sound->audoIndex) >= count) continue;
        AudioEntry_Read(chunk, static_cast<uint32_t>(sound->audoIndex), Sound_GetName(i).c_str(), &sound->audoData,
                        &sound->audoLength);
    }
    return true;
}

void SoundTable_Reset() {
    T().sounds.Clear();
}

void SoundTable_SetLength(int32_t length) {
    T().sounds.Resize(length);
}

// Belongs after Wave_Init, which supplies the data, and after Sound_CreateBackend, which empties
// the slots. A slot made without a back end has no record, and GetSlot does not load it again.
bool Sound_PreloadAll() {
    T().sounds.ForEach([](int32_t, CSound& sound) { sound.Preload(); });
    return true;
}

// The sounds go before the slots, so none is left holding the number of a slot that no longer
// exists.
void Sound_FreeAll() {
    SoundTable_Reset();
    Sound_FreeSlots();
}

int32_t Sound_Count() {
    return T().sounds.Count();
}

CSound* Sound_Get(int32_t index) {
    return T().sounds.Data(index);
}

bool Sound_Exists(int32_t index) {
    return T().sounds.Exists(index);
}

std::string Sound_GetName(int32_t index) {
    return T().sounds.Name(index);
}

int32_t Sound_FindByName(const char* name) {
    return T().sounds.Find(name);
}

// The entry is appended before the file is read, so a failed load returns -1 but still leaves an
// empty sound at the end of the table. The asset's name is `fileName` as given, path included.
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload) {
    LegacyTable& table = T();
    const int32_t index = table.sounds.Append(std::make_unique<CSound>(), fileName != nullptr ? fileName : "");
    return table.sounds.Data(index)->LoadFromFile(fileName, kind, preload) ? index : -1;
}

bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload) {
    if (!T().sounds.InRange(index)) return false;
    // A new object is needed: Clear would leave the old `audoData` in place, and Load would prefer
    // it to the new file. The old sound is gone even if the file cannot be read.
    T().sounds.Replace(index, std::make_unique<CSound>());
    return T().sounds.Data(index)->LoadFromFile(fileName, kind, preload);
}

bool Sound_Delete(int32_t index) {
    return T().sounds.Delete(index);
}

// ---- slots -------------------------------------------------------------------------------

int32_t Sound_AllocSlot(int32_t kind) {
    // Takes the lowest slot not in use, or adds one at the end. Multimedia is stored as
    // SOUND_KIND_MUSIC, so later code has one kind to test for music.
    auto& slots = T().slots;
    size_t index = 0;
    while (index < slots.size() && slots[index].inUse) ++index;
    if (index == slots.size()) slots.emplace_back();
    SoundSlot& slot = slots[index];
    slot.inUse = true;
    slot.kind = kind == SOUND_KIND_MULTIMEDIA ? SOUND_KIND_MUSIC : kind;
    slot.record.reset();
    return static_cast<int32_t>(index);
}

int32_t Sound_AddFromFile(const uint8_t* bytes, uint32_t length, int32_t kind) {
    const int32_t index = Sound_AllocSlot(kind);
    // Fetched after the allocation, which may have moved the slots. The index is returned whether
    // or not a record could be made.
    SoundSlot& slot = T().slots[static_cast<size_t>(index)];
    if (slot.kind != SOUND_KIND_MUSIC && bytes != nullptr && Sound_Backend() != nullptr)
        slot.record = Sound_Backend()->Load(bytes, length);
    return index;
}

int32_t Sound_AddFromStream(CStream* stream, int32_t kind) {
    const int32_t index = Sound_AllocSlot(kind);
    SoundSlot& slot = T().slots[static_cast<size_t>(index)];
    if (stream != nullptr && stream->GetBuffer() != nullptr && Sound_Backend() != nullptr)
        slot.record = Sound_Backend()->Load(stream->GetBuffer(), static_cast<uint32_t>(stream->GetSize()));
    return index;
}

int32_t Sound_SlotCount() {
    return static_cast<int32_t>(T().slots.size());
}

HardwareSound* Sound_SlotRecord(int32_t slot) {
    // The range test also takes the -1 of a sound that did not load; the back end ignores the null
    // this gives for playing and stopping.
    return slot >= 0 && slot < Sound_SlotCount() ? T().slots[static_cast<size_t>(slot)].record.get() : nullptr;
}

int32_t Sound_SlotKind(int32_t slot) {
    return slot >= 0 && slot < Sound_SlotCount() ? T().slots[static_cast<size_t>(slot)].kind : SOUND_KIND_EMPTY;
}

void Sound_FreeSlots() {
    T().slots.clear();
}

// Drops the records but keeps the slots with their numbers and kinds. SoundHardware::Quit calls
// this while the device is still open, as the records' destructors need it.
void Sound_ReleaseSlotRecords() {
    for (SoundSlot& slot : T().slots) slot.record.reset();
}

// `visit` must not add or free slots, since that would invalidate the loop over the vector.
void Sound_ForEachSlotRecord(const std::function<void(HardwareSound&)>& visit) {
    for (SoundSlot& slot : T().slots)
        if (slot.inUse && slot.record) visit(*slot.record);
}

// ---- wrappers ----------------------------------------------------------------------------

void Sound_Play(const char* fileName, int32_t slot, bool loop) {
    SoundHardware* backend = Sound_Backend();
    if (Silent() || backend == nullptr) return;
    const char* name = fileName != nullptr ? fileName : "";
    // The name decides here, not the slot's kind, so a sound with a music ending goes to the
    // player even if its slot has a record.
    if (EndsWith(name, ".mp3")) {
        T().lastMusic = name;
        backend->PlayMP3(name, loop);
    } else if (EndsWith(name, ".mid") || EndsWith(name, ".midi")) {
        T().lastMusic = name;
        backend->PlayMIDI(name, loop);
    } else {
        backend->Play(Sound_SlotRecord(slot), loop);
    }
}

void Sound_Stop(const char* fileName, int32_t slot) {
    SoundHardware* backend = Sound_Backend();
    if (Silent() || backend == nullptr) return;
    // Only the name last handed to the player reaches the music. Stopping an earlier piece falls
    // through to its slot and leaves the current music playing.
    if (!T().lastMusic.empty() && fileName != nullptr && T().lastMusic == fileName) {
        backend->StopMusic();
        T().lastMusic.clear();
        return;
    }
    backend->Stop(Sound_SlotRecord(slot));
}

bool Sound_IsPlaying(const char* fileName, int32_t slot) {
    SoundHardware* backend = Sound_Backend();
    if (Silent() || backend == nullptr) return false;
    if (!T().lastMusic.empty() && fileName != nullptr && T().lastMusic == fileName) return backend->PlayingMP3();
    return backend->Playing(Sound_SlotRecord(slot));
}

void Sound_StopAll() {
    SoundHardware* backend = Sound_Backend();
    if (Silent() || backend == nullptr) return;
    // Slots without a record pass null, which Stop ignores.
    for (SoundSlot& slot : T().slots) backend->Stop(slot.record.get());
    backend->StopMusic();
}

// To the back end a null record means the music, so a music slot changes the one volume that all
// music shares.
void Sound_SetVolume(int32_t slot, double volume, int32_t milliseconds) {
    SoundHardware* backend = Sound_Backend();
    if (Silent() || backend == nullptr || slot < 0 || slot >= Sound_SlotCount()) return;
    HardwareSound* record = Sound_SlotKind(slot) == SOUND_KIND_MUSIC ? nullptr : Sound_SlotRecord(slot);
    // A sound slot without a record has nothing to fade.
    if (record == nullptr && Sound_SlotKind(slot) != SOUND_KIND_MUSIC) return;
    backend->SetVolume(record, static_cast<float>(volume), milliseconds);
}

// Stores a factor for the legacy records only. It is multiplied in when a source starts or a fade
// moves, so a sound already playing steadily keeps its gain.
void Sound_SetGlobalVolume(double volume) {
    if (Silent() || Sound_Backend() == nullptr) return;
    Sound_Backend()->SetMasterVolume(static_cast<float>(volume));
}

void Sound_FreeSlot(int32_t) {}
void Sound_SetSearchDirectory(const char*) {}
void Sound_SetBackgroundTempo(double) {}
void Sound_SetPan(int32_t, double) {}
void Sound_SetEffect(int32_t, int32_t) {}
