// The debug-information file beside the game file: its name, its image and the names it gives
// the placed instances' creation code (the debugger shows them).
#pragma once

#include "gamefile/Game_Data.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "game.win" -> "game.zodebug": the extension of the file name (not of a folder) is replaced,
// and a name without one gets ".zodebug" appended.
std::string Game_DebugFileName(const std::string& game_file_name);

// Reads a debug-information image (a FORM of "DBGI", "SCPT" and "INST" chunks) that `data`
// takes over; an image whose length field does not match is ignored.
bool DebugFile_Load(GameData& data, uint8_t* image, size_t size);
// The name the debug-information file gives the creation code of the k-th placed instance (the
// "INST" chunk: after its count, one word per instance holding the position of its name's text
// in that file); null when it gives none.
const char* DebugFile_InstanceName(const GameData& data, uint32_t k);
