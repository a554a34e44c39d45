// Finding and reading the game file, and the entry points of the two chunk passes.
//
// With a compiled game half linked in, the game file is embedded in the executable and handed
// over through the link record; otherwise the file named on the command line is read whole.
// Every failure returns false with a message on the error console, so that the caller ends the
// process with a non-zero exit code.
#pragma once

#include "gamefile/Game_Data.h"

#include <string>

struct GameLoadSettings {
    std::string game_file_name{};  // "-game" or "data.win" beside the executable; empty when none
    bool headless = false;
    bool in_a_window = false;
};

// Installed by the compiled game half: fills the link record (the embedded image and the
// variable and function references).
extern void (*g_GameCodeFillLink)(CodeLinkRecord* link);

// The process-wide game data of the running game.
GameData& Game_Data();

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

// "game.win" -> "game.zodebug": the extension of the file name (not of a folder) is replaced,
// and a name without one gets ".zodebug" appended.
std::string Game_DebugFileName(const std::string& game_file_name);

// The options.ini beside the game file.
std::string Game_OptionsIniName(const std::string& game_file_name);

// Reads a debug-information image (a FORM of "DBGI", "SCPT" and "INST" chunks) that `data`
// takes over; an image whose length field does not match is ignored.
bool DebugFile_Load(GameData& data, uint8_t* image, size_t size);
// The name the debug-information file gives the creation code of the k-th placed instance (the
// "INST" chunk: after its count, one word per instance holding the position of its name's text
// in that file); null when it gives none.
const char* DebugFile_InstanceName(const GameData& data, uint32_t k);
