/*
 * Holds the one game data object, built on the first call, finds kept chunks by tag and bundles
 * what a chunk reader needs.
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

ChunkInput GameData::Input(const ChunkRange& chunk) {
    ChunkInput input;
    input.image = Image();
    input.chunk = chunk;
    // Without a header the version is 0, which selects the shortest record layouts.
    input.header_version = has_header ? header.version : 0;
    input.version2 = header.Version2Mode();
    input.in_a_window = in_a_window;
    input.new_audio = options.Has(OPTION_NEW_AUDIO);
    input.game = this;
    return input;
}
