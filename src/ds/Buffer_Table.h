// The buffer table: scripts name buffers by small integer ids, which are indices into one
// growable table of buffer objects. An empty slot holds null; a new buffer takes the lowest
// empty slot, so ids are reused after a delete. The table never shrinks and nothing empties
// it at game end or restart: a buffer lives until it is deleted.
//
// Every id that comes from a script goes through Buffer_Get, which checks its range; ids
// are never turned into pointers any other way.
#pragma once

#include "ds/Buffer_Object.h"

#include <cstdint>

// The first empty slot from 0 upward; when every slot is taken the table doubles (32 slots
// when it has none) and the first new slot is returned. The slot is not marked taken.
int Buffer_AllocIndex();
// A Buffer_Fast for kind 3, a Buffer_Standard for kinds 0, 1, 2 and 4, in a new slot. Any
// other kind raises the fatal "Unknown buffer type" error and gives -1 (no slot taken).
int Buffer_Create(int size, int kind, int alignment);
// A fixed buffer of alignment 1 over the given memory, in a new slot.
int Buffer_CreateFromMemory(void* data, int size, bool ownsMemory);
// Puts a buffer made elsewhere (a load, a decode) into a new slot; the table owns it.
int Buffer_Adopt(IBuffer* buffer);
// The buffer of the id, or null for a negative id, an id past the table, or an empty slot.
IBuffer* Buffer_Get(int id);
// Destroys the buffer of the id (if any) and empties its slot. Ids out of range do nothing.
// Does not look at the in-use count: the built-in does.
void Buffer_Delete(int id);
// The serial of the id's buffer: every buffer put into the table gets a new one, never given
// again in the process, so whoever keeps an id for later (a request that will write its answer
// into the buffer) can tell its own buffer from a newer one in the same slot. 0 for an empty slot
// or a bad id.
uint64_t Buffer_Serial(int id);
// IBuffer::Write on the buffer of the id; "Illegal Buffer Index" and -1 for a bad id.
int Buffer_WriteValue(int id, int type, const BufferValueIn& value);

// Number of slots (taken or empty).
int Buffer_TableLength();
// Destroys every buffer and drops the table: process shutdown and tests only.
void Buffer_FreeTable();

// Reports a buffer built-in's recoverable error (non-fatal runtime error; the built-in
// returns its default result).
void Buffer_ReportError(const char* message);
