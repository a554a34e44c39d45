// The path table and the reader of the "PATH" chunk.
//
// Path ids are indices into the table; an id is never reused or renumbered, and deleting a
// path leaves an empty slot. Each slot has an optional name held by the table.
//
// The chunk body is a count followed by that many record offsets measured from the start of
// the game file image (0 for an empty slot). A record is {name offset, kind, closed,
// precision, point count} as u32 words followed by the points, three f32 each. Every offset
// and count is checked before use: records must lie inside the chunk, names inside the image.
// A bad chunk leaves the table empty and says what is wrong.
#pragma once

#include "resources/Path_Class.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ChunkInput;

// At program start: an empty table (nothing to free yet).
void Path_Reset();
// Empties the table before the chunks are read.
void Path_Init();
// Fills the table from the chunk. On failure the table is left empty and `error` (when not
// null) holds the message.
bool Path_Load(const ChunkInput& input, std::string* error);
// Destroys every path and empties the table.
void Path_Free();

int32_t Path_Count();
bool Path_Exists(int32_t id);
// The path of a live slot, else null.
CPath* Path_Data(int32_t id);
// The name of a live slot ("" for a live slot without a name), else "<undefined>".
const char* Path_GetName(int32_t id);
// The first live slot whose name equals `name` byte for byte; -1 when none. Slots without a
// name never match.
int32_t Path_Find(const char* name);

// Appends a slot named "__newpath<id>" holding a new empty path; returns its id.
int32_t Path_Add();
// Appends a slot named "__newpath<id>" holding a copy of path `id`; -1 when `id` is not live.
int32_t Path_Duplicate(int32_t id);
// Makes path `target` a copy of `source`. False unless the source is live and the target is
// in range; a target equal to the source reports a runtime error. An empty target slot gets a
// new path (and keeps its missing name).
bool Path_Assign(int32_t target, int32_t source);
// Destroys a live path and its name, leaving the slot empty.
bool Path_Delete(int32_t id);
