// The program's sprite table (an AssetTable): one slot per sprite index, a name per slot and a
// name index. Indices are never renumbered or reused: deleting a sprite leaves its slot empty.
// Main thread only.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstdint>
#include <string>

struct ChunkInput;
struct HTTP_REQ_CONTEXT;

int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// Null for an index out of range or an empty slot.
CSprite* Sprite_Data(int32_t index);
// "<undefined>" for an index out of range or an empty slot.
const char* Sprite_GetName(int32_t index);
// Of the sprites that hold the name, the one that took it last; -1 when none does.
int32_t Sprite_Find(const char* name);

// Deletes every sprite and name and empties the name index; run before the chunk pass.
void Sprite_Init();
// Builds the table from the "SPRT" chunk; frame offsets name entries of the page-entry table
// (GR_PageEntry_AtOffset). A malformed chunk leaves the table empty and returns false with a
// message naming the sprite.
bool Sprite_Load(const ChunkInput& input, std::string* error);
// Frees every name, then every sprite.
void Sprite_Shutdown();
// Deletes every sprite and empties the table.
void Sprite_FreeAll();

// False for an index out of range or an empty slot; the slot stays empty for good.
bool Sprite_Delete(int32_t index);
// Adds a slot named "__newsprite<index>" holding an empty sprite; returns its index.
int32_t Sprite_AddEmpty();
// A new slot holding a copy of a bitmap sprite (an empty sprite for a vector or skeleton
// source); -1 unless the index names a sprite.
int32_t Sprite_Duplicate(int32_t index);
// Makes the destination a copy of the source; false unless the source names a sprite and the
// destination lies in the table.
bool Sprite_Assign(int32_t destination, int32_t source);

// From an image file (save area first, then the game's folder) cut into `frames` frames; the
// new index, or -1 (slot given back) for a null name or a file that cannot be read or decoded.
// A name beginning "http://" or "https://" gives a new empty sprite at once; its image arrives
// with the image-loaded asynchronous event. The image's alpha is kept unless transparent.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t x_origin, int32_t y_origin);
// Loads into an existing slot (an empty slot gets a sprite); true when the file was loaded,
// false for an index outside the table, a failure or a URL (whose image arrives later).
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t x_origin, int32_t y_origin);
// Loaded keeping the image's alpha, with the bottom-left colour not keyed out.
int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t x_origin,
                        int32_t y_origin);
bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload, int32_t x_origin,
                         int32_t y_origin);

// The completion of a URL load: the result map {"filename", "id", "http_status", "status"},
// the image loaded when the answer is good; returns 60 (image loaded).
int32_t Sprite_HttpDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId);
void Sprite_HttpFree(HTTP_REQ_CONTEXT* request);
