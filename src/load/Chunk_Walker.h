// The chunk walker: the two passes over the game file's chunks.
//
// The first pass (`Code_Load`) runs at start-up and reads the header, the strings, the code
// records and the variables; the second (`Code_LoadChunks`) hands every chunk to the reader
// that owns it, through one table of tags. Every reader has the one shape ChunkReader
// (gamefile/Chunk_Input.h). Every offset, count and length read from the file is checked against
// the image; a corrupt chunk ends the load with the reader's message, naming the chunk.
#pragma once

#include "gamefile/Chunk_Readers.h"

// First pass. False (with the message on the error console and in data.error) when the file is
// not a game file or a chunk it reads is corrupt.
bool Code_Load(GameData& data, uint8_t* image, size_t size);

// Second pass. False for a corrupt chunk or an unknown tag.
bool Code_LoadChunks(GameData& data);
