// Saved games: a snapshot of the running game written into a buffer (the global game state,
// every global variable, the cameras, every running room with its tiles, layers and instances,
// and the virtual buttons), written to a file of the save area or into a buffer the game owns;
// and the queued load that the next step's first stage applies, so that no event code runs
// while the world is replaced.
//
// A saved game is outside data. The whole snapshot is read and checked before anything
// changes: a snapshot that is cut short, names an object or room the game does not have, holds
// a duplicate instance id or is otherwise damaged is refused with a console line and the
// running game stays exactly as it was.
//
// The sections owned by other subsystems (cameras, virtual buttons, room layers) go through
// installable hooks that read into a staged record first and apply it only when the whole load
// succeeds. Without a hook a section is written empty and read back only when empty (the
// virtual buttons' fixed-size records are skipped).
#pragma once

#include "world/World_Hooks.h"

#include <cstdint>

class CInstance;
class CRunningRoom;
class IBuffer;

constexpr int32_t GAME_SAVE_TAG = 851;
// Size of the grow buffer a file save is written into.
constexpr int32_t GAME_SAVE_FILE_BUFFER_SIZE = 131072;

// game_save and action_save_game: the snapshot into a new buffer, then the bytes written to a
// file of the save area. False when the file cannot be written.
bool GameSave_File(const char* name);
// game_save_buffer: the snapshot at the buffer's position; false when no buffer has the id.
bool GameSave_Buffer(int32_t buffer);
// The snapshot at the buffer's position.
void GameSave_Write(IBuffer* buffer);

// game_load and action_load_game: reads the file (save area first, then the game's folder)
// into a new buffer and queues it. False, with a console warning, for a null name, a missing
// file or a load already queued.
bool GameLoad_File(const char* name);
// game_load_buffer: queues the buffer (replacing a buffer queued before); it is looked up again
// when the load is applied, so a buffer deleted in between only fails that load.
bool GameLoad_QueueBuffer(int32_t buffer);
// Applies the queued snapshot (the step's first stage). False when none is queued or the
// snapshot is refused; a file's buffer is deleted either way.
bool GameLoad_ProcessQueued();
// Reads a snapshot at the buffer's position and, when all of it is sound, replaces the running
// game with it. False (nothing changed) otherwise.
bool GameLoad_Apply(IBuffer* buffer);
// Whether a load is queued, and forgetting the queue (game end, tests). Forgetting deletes a
// queued file buffer.
bool GameLoad_Queued();
void GameLoad_Reset();
