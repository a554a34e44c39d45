// The name resolution of the second chunk pass, and what ties the loaded game to its code.
//
// Compiled game code and bytecode reach variables and built-ins by id; the game file and the
// link record carry names. After the chunks are walked every name is turned into an id: the
// variable and function records of the file (and the occurrence chains that carry their ids
// into the bytecode), and the link record's variable and function reference lists (the latter
// also form the compiled code's call table). A name that cannot be resolved is a fatal load
// error: "Error on load\nUnable to find variable %s\n" or "... function %s\n".
#pragma once

#include "core/Code_Entry.h"
#include "gamefile/Game_Data.h"

#include <cstdint>
#include <vector>

class CInstance;

// Most variable slots of one scope (global or instance) a game may have.
constexpr int32_t GAME_VARIABLE_SLOT_LIMIT = 1 << 20;

// Before the walk: hands the link record's compiled function table to the code objects (compiled-
// code mode), names the compiled code's variable slots, gives every built-in variable reference
// its built-in id, and creates the global-scope instance with room for every slot. False (with a
// chunk failure) when a slot count is above GAME_VARIABLE_SLOT_LIMIT.
bool Code_PrepareCompiledCode(GameData& data);

// After the walk: describes the file's code table to the code objects (bytecode hooks), loads the
// script table from the kept script chunk (function names find
// scripts first), then resolves every name (file records, then the link record). False when the game cannot
// run: a missing name outside a child run (after its fatal report), a corrupt chain or script chunk.
bool Code_ResolveAll(GameData& data);

// The fatal report of a name that cannot be resolved; `kind` is "variable" or "function".
// True when loading goes on (a child run: the game is ended instead of the process).
bool Code_ReportMissingName(const char* kind, const char* name);

// The global start-up code list of the "GLOB" chunk: {count, count code indices}. False (with a
// chunk failure) when the count runs past the chunk.
bool Code_ReadGlobalCodeList(GameData& data, const ChunkRange& chunk, std::vector<int32_t>* codes);

// Runs code entry `code_index` for (self, other) through its code object, made on first use and
// kept until GameCode_Free. False for an index outside the compiled table and the code table.
bool GameCode_RunEvent(int32_t code_index, CInstance* self, CInstance* other);
// The compiled event function GameCode_RunEvent would call for code entry `code_index` (making
// its code object as that does), or null when the entry runs another way or does not exist.
CompiledEvent GameCode_EventFunction(int32_t code_index);

// Deletes the event code objects and releases the global-scope instance (end of a game).
void GameCode_Free();
