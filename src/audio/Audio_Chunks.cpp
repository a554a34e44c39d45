/*
 * Takes the body of a sound chunk and hands it to the sound system that input.new_audio selects. A
 * loader that cannot get the body returns false before either system is called. AudioEntry_Read
 * serves single sounds: it finds one entry's bytes and checks their bounds before giving out the
 * pointer.
 */
#include "audio/Audio_Chunks.h"

#include "audio/Audio_Group.h"
#include "audio/Audio_Sound.h"
#include "audio/Sound_Legacy.h"
#include "core/Console_Output.h"
#include "gamefile/Chunk_Input.h"

bool Audio_LoadSoundChunk(const ChunkInput& input, std::string* error) {
    GameImage chunk;
    if (!Chunk_Body(input, &chunk, error)) return false;
    return input.new_audio ? Audio_Load(chunk, error) : Sound_Init(chunk, error);
}

bool Audio_LoadGroupChunk(const ChunkInput& input, std::string* error) {
    // Succeeds before the body is read, so a damaged group chunk does not fail a legacy load.
    if (!input.new_audio) return true;
    GameImage chunk;
    return Chunk_Body(input, &chunk, error) && AudioGroup_Load(chunk, error);
}

bool Audio_LoadDataChunk(const ChunkInput& input, std::string* error) {
    GameImage chunk;
    if (!Chunk_Body(input, &chunk, error)) return false;
    return input.new_audio ? Audio_WAVs(chunk, 0, error) : Wave_Init(chunk, error);
}

bool AudioEntry_Read(const ByteReader& chunk, uint32_t index, const char* sound, const uint8_t** data,
                     uint32_t* length) {
    uint32_t at = 0, bytes = 0;
    std::string damage;
    if (!chunk.ListEntry(chunk.Begin(), index, &at, &damage)) {
        g_DebugConsole->Output("Sound %s has no audio data: %s\n", sound, damage.c_str());
        return false;
    }
    if (at == 0) return false;
    // 4ull makes the sum 64-bit, so an offset near the 32-bit limit cannot wrap round to the
    // chunk's start.
    if (!chunk.U32(at, &bytes) || !chunk.Block(at + 4ull, bytes, data)) {
        g_DebugConsole->Output("Sound %s has no audio data: its entry runs past the chunk\n", sound);
        return false;
    }
    *length = bytes;
    return true;
}
