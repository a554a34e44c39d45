/*
 * Builds the sound, audio-group and audio-data chunks of a game file, and separate audio-group
 * files. The three Writer methods only hand AddSection a chunk tag and a builder; the builder
 * fills a body and names pointer targets instead of computing offsets. AudioGroupFile uses neither
 * Writer nor Blob: it grows one byte vector and patches offsets and lengths into it.
 */
#include "gamefile/GameFile_Audio.h"

#include "gamefile/GameFile_Chunks.h"
#include "gamefile/GameFile_Writer.h"

#include <cstring>

namespace gamefile {
namespace {

// Overwrites four bytes that must already exist, in the host's byte order.
void SetU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

} // namespace

void BuildSounds(Blob& body, ChunkContext& context, const std::vector<SoundDef>& sounds) {
    Writer& writer = context.writer;
    const size_t slots = BeginList(body, sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundDef& sound = sounds[i];
        // An absent sound still uses up its index, so the sounds after it keep theirs.
        if (!sound.present) continue;
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(sound.name));
        body.I32(sound.kind);
        body.Pointer(writer.Text(sound.file_type));
        body.Pointer(writer.Text(sound.file_name));
        body.I32(sound.effects);
        body.F32(sound.volume);
        body.F32(sound.pitch);
        body.I32(sound.group);
        body.I32(sound.audo_index);
    }
}

void BuildAudioGroups(Blob& body, ChunkContext& context, const std::vector<std::string>& names) {
    const size_t slots = BeginList(body, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        PointListSlot(body, context, slots, i);
        body.Pointer(context.writer.Text(names[i]));
    }
}

void BuildAudioData(Blob& body, ChunkContext& context, const std::vector<AudioEntryDef>& entries) {
    const size_t slots = BeginList(body, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].present) continue;
        body.Align(4);
        PointListSlot(body, context, slots, i);
        body.U32(static_cast<uint32_t>(entries[i].bytes.size()));
        body.Raw(entries[i].bytes);
    }
}

int Writer::Sounds(const std::vector<SoundDef>& sounds) {
    // The closure holds its own copy of the list, so it does not depend on the caller's vector
    // staying alive.
    return AddSection("SOND", [sounds](Blob& body, ChunkContext& c) { BuildSounds(body, c, sounds); });
}

int Writer::AudioGroups(const std::vector<std::string>& names) {
    return AddSection("AGRP", [names](Blob& body, ChunkContext& c) { BuildAudioGroups(body, c, names); });
}

int Writer::AudioData(const std::vector<AudioEntryDef>& entries) {
    return AddSection("AUDO", [entries](Blob& body, ChunkContext& c) { BuildAudioData(body, c, entries); });
}

std::vector<uint8_t> AudioGroupFile(const std::vector<AudioEntryDef>& entries) {
    // The fixed part is 16 header bytes, the count and one offset per entry, all zero, so an
    // absent entry's offset stays 0. With entries of 5 and 3 bytes it takes 28 bytes: the first
    // entry runs from 28 to 37, padding moves the second to 40, and the file ends at 47.
    std::vector<uint8_t> file(16 + 4 + 4 * entries.size(), 0);
    std::memcpy(file.data(), "FORM", 4);
    std::memcpy(file.data() + 8, "AUDO", 4);
    SetU32(file, 16, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].present) continue;
        while (file.size() % 4 != 0) file.push_back(0);
        SetU32(file, 20 + 4 * i, static_cast<uint32_t>(file.size()));
        const uint32_t length = static_cast<uint32_t>(entries[i].bytes.size());
        const size_t at = file.size();
        file.resize(at + 4 + length);
        SetU32(file, at, length);
        if (length > 0) std::memcpy(file.data() + at + 4, entries[i].bytes.data(), length);
    }
    // Each length leaves out everything up to and including its own field: a file of 47 bytes gets
    // 39 here and 31 below.
    SetU32(file, 4, static_cast<uint32_t>(file.size() - 8));
    SetU32(file, 12, static_cast<uint32_t>(file.size() - 16));
    return file;
}

} // namespace gamefile
