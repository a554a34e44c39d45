// The background table and the reader of the "BGND" chunk.
//
// The chunk body is a count followed by that many record offsets measured from the start of the
// game file image (0 for an empty slot). A record is {name, transparent, smooth, preload, page
// entry} as u32 words; in version-2 mode it goes on with a tile-set data version and, from
// version 2, the tile set: tile width and height, borders, columns, frames per tile, tile count,
// an unread word, the frame length (i64, microseconds) and the tile-frame table (tile count x
// frames per tile words). Every offset, count and size is checked before use: records and their
// tables must lie inside the chunk, names and page entries inside the image. A bad chunk leaves
// the table empty and says what is wrong.
#pragma once

#include "resources/Background_Class.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct ChunkInput;
struct HTTP_REQ_CONTEXT;

// Empties the table; run before the chunks are read.
void Background_Reset();
// The records' page entries and tile tables are used in place in the image; version-2 mode
// (input.version2) reads the tile sets.
bool Background_LoadChunk(const ChunkInput& input, std::string* error);
// Textures and page entries of every background (graphics start-up).
void Background_InitTextures();
void Background_Shutdown();

int32_t Background_Count();
bool Background_Exists(int32_t index);
CBackground* Background_Data(int32_t index);
// The background's size in pixels; false when there is no such background.
bool Background_Size(int32_t index, int32_t* width, int32_t* height);
const char* Background_GetName(int32_t index);
int32_t Background_Find(const char* name);

// A new empty slot named "__newbackground<index>".
int32_t Background_AddEmpty();
// From a file (save area first, then the game's folder) or a URL; -1 for a null name or a file
// that exists nowhere. A URL gives the new slot at once; its image arrives later.
int32_t Background_Add(const char* name, bool removeBack, bool smooth, bool preload);
bool Background_Replace(int32_t index, const char* name, bool removeBack, bool smooth, bool preload);
// Loaded keeping the image's alpha, with its bottom-left colour made transparent as well.
int32_t Background_AddAlpha(const char* name, bool preload);
bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload);
bool Background_Delete(int32_t index);
// A copy with its own pixels; -1 when the index names no background.
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);

// The completion of a URL load: the result map {"filename", "id", "http_status", "status"},
// the image loaded when the answer is good; returns 60 (image loaded).
int32_t Background_HttpDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId);
void Background_HttpFree(HTTP_REQ_CONTEXT* request);
