// The object table: every object by index, built from the object chunk ("OBJT").
//
// Indices are handed out in order (the chunk's record count, then one per object_add) and a
// slot may be empty (an absent record or a deleted object), so the table is an AssetTable (which
// holds the objects' names) walked in ascending index. Parent chains are kept free of loops: the
// loader refuses a file whose parents loop and Object_SetParent refuses a parent that would close
// a loop, and every walk up a chain stops after as many steps as there are indices.
#pragma once

#include "world/Object_Class.h"

#include <cstdint>
#include <string>

struct ChunkInput;

// Empties the table (deleting every object) and sets the count to 0.
void Object_Init();
// The object chunk reader: reads the chunk into checked records kept in the game data
// (input.game), keeps the chunk, and builds the table from the records; false (with a message
// naming the object) for a record that does not fit the image, a parent chain that loops or a
// handler naming a code entry that does not exist.
bool Object_Load(const ChunkInput& input, std::string* error);
// Links every object to its parent object (an index within 0..99999 naming an existing object).
void Object_LinkParents();
// Logs each object and checks its handlers; stops with false at the first failure.
bool Object_Prepare();

CObject* Object_Lookup(int32_t index);
bool Object_Exists(int32_t index);
// Its name, or "<undefined>" for a missing object.
const char* Object_Name(int32_t index);
// Index of the first object (ascending index) with exactly this name, or -1.
int32_t Object_Find(const char* name);
// Number of indices handed out (the highest index + 1 when nothing was deleted).
int32_t Object_Count();

// object_add: a new empty object "__newobject<index>" at the next index; returns the index.
int32_t Object_Add();
// object_delete: takes the object out of the table and frees it; true. Its instances stay,
// with no object (Instance_ForgetObject), and leave the lists of its ancestors.
bool Object_Delete(int32_t index);
// object_set_parent: -1 (or any index outside 0..99999) for none. False, with nothing changed,
// for a missing object or a parent that is the object itself or one of its descendants. The
// instances of the object and its descendants move from the old ancestors' lists to the new ones'.
bool Object_SetParent(int32_t index, int32_t parent);
// The parent object of `object` or null (the index is checked against the table).
CObject* Object_ParentOf(const CObject* object);

// Empties both instance lists of every object (before a saved game is read).
void Object_ClearInstanceLists();
// Deletes every object and the table (shutdown); count 0.
void Object_Free();
