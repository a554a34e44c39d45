/*
 * Holds the single process-wide GameData and finds kept chunks by their first four tag bytes,
 * returning the first match or null.
 */
#include "gamefile/Game_Data.h"

#include <cstring>

GameData& Game_Data() {
    static GameData data;
    return data;
}

const ChunkRange* GameData::FindKept(const char* tag) const {
    for (const ChunkRange& chunk : kept) {
        if (std::memcmp(chunk.tag, tag, 4) == 0) return &chunk;
    }
    return nullptr;
}
