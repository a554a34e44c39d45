// The chunk walker: the two passes over the game file's chunks.
//
// The first pass (`Code_Load`) runs at start-up and reads the header, the strings, the code
// records and the variables; the second (`Code_LoadChunks`) hands every chunk to the loader
// that owns it, through one table of tags. Every offset, count and length read from the file is
// checked against the image; a corrupt chunk ends the load with a message naming it.
#pragma once

#include "gamefile/Chunk_Records.h"
#include "gamefile/Game_Data.h"

#include <functional>

// A chunk loader of the second pass: true when the chunk was taken.
using ChunkLoader = bool (*)(GameData& data, const ChunkRange& chunk);

// Called by the first pass after the header is read, to register the built-in function families
// (the version-2 flag is known by then); false when they could not be registered, which fails
// the pass. Installed by the start-up.
extern bool (*g_InitVTLFunctions)(GameData& data);

// Creates the texture of one TXTR page from its PNG bytes; returns its texture id. Installed by
// the graphics layer; without it each page's texture id is its page index.
extern int32_t (*g_CreateTexturePage)(const uint8_t* png, uint32_t limit, const TexturePageRecord& page);

// Checks the container: "FORM" magic (either byte order) and a length field equal to the size
// less 8. False with a message in `error` otherwise.
bool Game_CheckContainer(const uint8_t* image, size_t size, std::string* error);

// First pass. False (with the message on the error console and in data.error) when the file is
// not a game file or a chunk it reads is corrupt.
bool Code_Load(GameData& data, uint8_t* image, size_t size);

// Second pass. False for a corrupt chunk or an unknown tag.
bool Code_LoadChunks(GameData& data);

// The largest window side a header may ask for: what a graphics device can make a back buffer
// and a render target of.
constexpr int32_t GAME_HEADER_MAX_WINDOW_SIDE = 16384;
// True for a window size of 1..GAME_HEADER_MAX_WINDOW_SIDE on both sides.
bool GameHeader_WindowSizeFits(int32_t width, int32_t height);

// Reads a header chunk body into `header`; `in_a_window` clears the full-screen info flag. A
// header of version 8 or later whose window size does not fit is refused.
bool Code_ReadHeader(const GameImage& image, const ChunkRange& chunk, bool in_a_window, GameHeader* header,
                     std::string* error);

bool VARI_Load(GameData& data, const ChunkRange& chunk);
bool FUNC_Load(GameData& data, const ChunkRange& chunk);
bool STRG_Load(GameData& data, const ChunkRange& chunk);
bool CODE_Load(GameData& data, const ChunkRange& chunk);
bool TPAG_Load(GameData& data, const ChunkRange& chunk);
bool Texture_LoadPages(GameData& data, const ChunkRange& chunk);

// Occurrence chains: the uses of one variable or function in the bytecode. Each use at image
// offset o has its operand word at o + 4, which in the file holds the distance to the next use.
enum class ChainKind {
    VariableOld,  // distance in the low 29 bits, sign-extended
    VariableNew,  // distance in the low 28 bits, sign-extended
    Function,     // distance is the whole word
};

// Collects the image offsets of the `count` uses starting at `first`, checking each against the
// image. False with a message when the chain leaves the image or does not advance.
bool OccurrenceChain_Walk(const GameImage& image, uint32_t first, uint32_t count, ChainKind kind,
                          std::vector<uint32_t>* sites, std::string* error);

// Writes `id` into every use of a chain: a variable's operand keeps its top four bits and takes
// the id in its low 28 bits; a function's operand becomes the id. Nothing is written when the
// chain is bad.
bool OccurrenceChain_Patch(GameImage& image, uint32_t first, uint32_t count, ChainKind kind, int32_t id,
                           std::string* error);

// Patches the chains of every variable (function) record with the id `resolve` gives for it.
// Stops with false at the first record `resolve` refuses (the caller reports the missing name)
// or the first bad chain.
bool VARI_PatchChains(GameData& data, const std::function<bool(const VariableRecord&, int32_t*)>& resolve);
bool FUNC_PatchChains(GameData& data, const std::function<bool(const FunctionRecord&, int32_t*)>& resolve);

// Records the first load failure, in the form "<tag> chunk: <detail>", on the error console.
bool Chunk_Fail(GameData& data, const char* tag, const std::string& detail);

// Replaces each texture-page entry's page index by its page's texture id; an index outside the
// pages writes "what!!!!" on the debug console and stays.
void Texture_RewritePageEntries(GameData& data);
