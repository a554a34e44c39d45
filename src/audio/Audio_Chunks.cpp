#include "audio/Audio_Chunks.h"

#include "audio/Audio_Group.h"
#include "audio/Audio_Sound.h"
#include "audio/Sound_Legacy.h"
#include "gamefile/Chunk_Input.h"

bool Audio_LoadSoundChunk(const ChunkInput& input, std::string* error) {
    const ChunkRange& chunk = input.chunk;
    return input.new_audio ? Audio_Load(input.image, chunk.offset, chunk.length, error)
                           : Sound_Init(input.image, chunk.offset, chunk.length, error);
}

bool Audio_LoadGroupChunk(const ChunkInput& input, std::string* error) {
    if (!input.new_audio) return true;
    return AudioGroup_Load(input.image, input.chunk.offset, input.chunk.length, error);
}

bool Audio_LoadDataChunk(const ChunkInput& input, std::string* error) {
    const ChunkRange& chunk = input.chunk;
    return input.new_audio ? Audio_WAVs(input.image, chunk.offset, chunk.length, 0, error)
                           : Wave_Init(input.image, chunk.offset, chunk.length, error);
}
