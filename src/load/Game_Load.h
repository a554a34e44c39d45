// Finding and reading the game file, and the entry points of the two chunk passes.
//
// With a compiled game half linked in, the game file is embedded in the executable and handed
// over through the link record; otherwise the file named on the command line is read whole.
// Every failure returns false with a message on the error console, so that the caller ends the
// process with a non-zero exit code.
#pragma once

#include "gamefile/Game_Data.h"
#include "gamefile/Game_DebugFile.h"

#include <string>

struct GameLoadSettings {
    std::string game_file_name{}; // "-game" or "data.win" beside the executable; empty when none
    bool headless = false;
    bool in_a_window = false;
};

// Finds and reads the game file (and its debug-information file) into `data`.
bool RunnerLoadGame(GameData& data, const GameLoadSettings& settings);

// The compiled code's variables and the global-scope instance, the second chunk pass (logged as
// "LoadGameData()"), the resolution of every variable and function name (Code_ResolveAll), then
// Game_LoadPageResources. Installs the texture-page hook so that TXTR pages become textures.
// False when a chunk is corrupt or unknown, or a name cannot be resolved outside a child run.
bool LoadGameData(GameData& data);

// After the chunk pass: lists the TPAG entries as page-entry ids, reads the embedded images and
// builds the sprite table with its frames resolved to those entries. False (with the chunk
// named in data.error) for a malformed sprite chunk.
bool Game_LoadPageResources(GameData& data);

// Frees what the game data owns (the image when read from a file, the debug file, the link
// record) and resets it to empty.
void GameData_Free(GameData& data);
