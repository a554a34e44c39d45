// What a chunk reader is handed, and the one shape every reader of a game file chunk has.
//
// A reader reads the body of `input.chunk` from `input.image` through the one checked reader:
// its records, and the lists in them, inside the body (Chunk_Body); the texts they name anywhere
// in the image. On failure it returns false and says in `error` what is wrong, without naming
// the chunk: the chunk walk names it once ("<tag> chunk: <detail>"). Readers that tie several chunks
// together (strings, code, variables and functions, texture pages and their entries, objects,
// rooms, timelines, the header and the options) keep what they read in the game being loaded,
// `input.game`; every other reader needs nothing but the input.
#pragma once

#include "gamefile/Game_Image.h"

#include <cstdint>
#include <string>
#include <utility>

struct GameData;

struct ChunkRange {
    char tag[5] = {};
    uint32_t offset = 0; // of the body, from the start of the image
    uint32_t length = 0;
};

struct ChunkInput {
    GameImage image;          // the whole game file image
    ChunkRange chunk;         // the chunk's tag and where its body lies in the image
    int header_version = 0;   // the header's bytecode version; 0 before a header was read
    bool version2 = false;    // version-2 mode: the header's major version is 2 or more
    bool in_a_window = false; // "-inawindow": the full-screen flags are cleared
    bool new_audio = false;   // the new-audio option: sounds belong to the audio system
    GameData* game = nullptr; // the game being loaded; null for a reader given one chunk alone
};

// True when the chunk was taken; false with what is wrong in `error`.
using ChunkReader = bool (*)(const ChunkInput& input, std::string* error);

// A reader's failure: `return Chunk_Refuse(error, "what is wrong");`.
inline bool Chunk_Refuse(std::string* error, std::string detail) {
    if (error != nullptr) *error = std::move(detail);
    return false;
}

// The chunk's body as a part of the image (ByteReader::Part). False, saying "runs past the end
// of the game file", when the body does not lie inside the image.
inline bool Chunk_Body(const ChunkInput& input, GameImage* body, std::string* error) {
    if (!input.image.Contains(input.chunk.offset, input.chunk.length)) {
        return Chunk_Refuse(error, "runs past the end of the game file");
    }
    *body = input.image.Part(input.chunk.offset, input.chunk.length);
    return true;
}
