// The program's sprite table: one slot per sprite index, a name per slot and a name index.
// Indices are never renumbered or reused: deleting a sprite leaves its slot empty.
// Main thread only.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstdint>
#include <string>

struct Sprite_ChunkSource;

int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// Null for an index out of range or an empty slot.
CSprite* Sprite_Data(int32_t index);
// "<undefined>" for an index out of range or an empty slot.
const char* Sprite_GetName(int32_t index);
// The index the name index holds for the name, or -1.
int32_t Sprite_Find(const char* name);

// Deletes every sprite and name and empties the name index; run before the chunk pass.
void Sprite_Init();
// Builds the table from the "SPRT" chunk. A malformed chunk leaves the table empty and
// returns false with a message naming the chunk and the sprite.
bool Sprite_Load(const Sprite_ChunkSource& source, std::string* error);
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
