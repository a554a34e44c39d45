// The game file's chunk readers below the walk: the container check, the header, the strings,
// code records, variables and functions with their occurrence chains, and the texture pages.
// Every offset, count and length read from the file is checked against the image; a corrupt
// chunk fails with a message saying what is wrong, which the walk reports (Chunk_Fail).
#pragma once

#include "gamefile/Chunk_Records.h"
#include "gamefile/Game_Data.h"

#include <functional>
#include <string>
#include <vector>

// Checks the container: "FORM" magic (either byte order) and a length field equal to the size
// less 8. False with a message in `error` otherwise.
bool Game_CheckContainer(const uint8_t* image, size_t size, std::string* error);

// The largest window side a header may ask for: what a graphics device can make a back buffer
// and a render target of.
constexpr int32_t GAME_HEADER_MAX_WINDOW_SIDE = 16384;
// True for a window size of 1..GAME_HEADER_MAX_WINDOW_SIDE on both sides.
bool GameHeader_WindowSizeFits(int32_t width, int32_t height);

// Reads a header chunk body into the game's header and marks it read; "-inawindow" clears the
// full-screen info flag. A header of version 8 or later whose window size does not fit is
// refused.
bool Code_ReadHeader(const ChunkInput& input, std::string* error);

// The readers of the chunks that the passes read into the game data (input.game): false for a
// chunk that does not fit its image.
bool VARI_Load(const ChunkInput& input, std::string* error);
bool FUNC_Load(const ChunkInput& input, std::string* error);
bool STRG_Load(const ChunkInput& input, std::string* error);
bool CODE_Load(const ChunkInput& input, std::string* error);
bool TPAG_Load(const ChunkInput& input, std::string* error);
// Reads the TXTR page records; each page's texture comes from the hooks' createTexturePage.
bool Texture_LoadPages(const ChunkInput& input, std::string* error);

// Occurrence chains: the uses of one variable or function in the bytecode. Each use at image
// offset o has its operand word at o + 4, which in the file holds the distance to the next use.
enum class ChainKind {
    VariableOld, // distance in the low 29 bits, sign-extended
    VariableNew, // distance in the low 28 bits, sign-extended
    Function,    // distance is the whole word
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
