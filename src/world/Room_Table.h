// The room resource tables: rooms by index, their names, the room order of the game header
// and the instance and tile id counters.
//
// Rooms come from the room chunk; room_add and room_duplicate append rooms at run time (they
// never join the room order) and room_assign replaces one. Every index from a script is checked:
// a missing room answers -1, "<undefined>" or false.
#pragma once

#include "world/Room_Chunk.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChunkInput;

// Empties the room, name and order tables (start of the second chunk pass).
void Room_InitTables();
// The room chunk reader: reads the chunk into checked records kept in the game data
// (input.game), keeps the chunk, and builds a room per present record (an absent record leaves
// its slot and name empty). False with a message for a record that does not fit the image or a
// creation code naming a code entry that does not exist.
bool Room_LoadChunk(const ChunkInput& input, std::string* error);
// Copies the room order out of the game header.
void Room_LoadOrder(const std::vector<int32_t>& order);
const std::vector<int32_t>& Room_Order();

void Room_SetLastInstanceID(int32_t id);
void Room_SetLastTileID(int32_t id);
int32_t Room_LastInstanceID();
int32_t Room_LastTileID();
// ++ the counter: the id of a new instance (tile).
int32_t Room_NextInstanceID();
int32_t Room_NextTileID();

int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_Data(int32_t index);
// The room's name, or "<undefined>" for a missing room.
const char* Room_GetName(int32_t index);
// First used slot with exactly this name, or -1.
int32_t Room_Find(const char* name);

// First and last entries of the room order; -1 when it is empty.
int32_t Room_First();
int32_t Room_Last();
// The entry before (after) `room` in the room order; -1 when `room` is the first (last), when
// it is not in the order (rooms added at run time) or when the order has fewer than two entries.
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);

// room_add: appends an empty room named "__newroom<index>"; returns its index.
int32_t Room_Add();
// room_duplicate: appends a copy of the room named "__newroom<index>"; -1 for a missing room.
int32_t Room_Duplicate(int32_t index);
// room_assign: slot `index` becomes a copy of room `source`; false unless both exist. A room
// assigned to itself stays as it is.
bool Room_Assign(int32_t index, int32_t source);

// Frees every room, the names and the order (shutdown).
void Room_FreeAll();
