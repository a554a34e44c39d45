// Shared helpers of the game-file tests: build a file with the writer, run the passes.
#pragma once

#include "gamefile/GameFile_Writer.h"
#include "gamefile/Game_Data.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Owns the bytes that `data` is loaded from. Members are destroyed after the destructor's body, so
// `image` still exists while GameData_Free runs.
struct LoadedGame {
    std::vector<uint8_t> image;
    GameData data;
    bool first = false;
    bool second = false;

    explicit LoadedGame(std::vector<uint8_t> bytes, bool in_a_window = false) : image(std::move(bytes)) {
        data.in_a_window = in_a_window;
    }
    ~LoadedGame() { GameData_Free(data); }
    bool Load() {
        first = Code_Load(data, image.data(), image.size());
        // The chunk pass runs only after the first one succeeded; `first` true with `second` false
        // means that the chunk pass failed.
        second = first && Code_LoadChunks(data);
        return second;
    }
};

// Copied with memcpy because `at` need not be a multiple of 4. Nothing checks the range: at + 4
// must not exceed the image's size.
inline uint32_t ImageU32(const std::vector<uint8_t>& image, size_t at) {
    uint32_t value;
    std::memcpy(&value, image.data() + at, 4);
    return value;
}

inline void SetImageU32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    std::memcpy(image.data() + at, &value, 4);
}

inline std::vector<uint8_t> Bytecode(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t i = 0;
    for (uint32_t word : words) {
        std::memcpy(bytes.data() + i, &word, 4);
        i += 4;
    }
    return bytes;
}
