// How resources read the files game code names (font files, images added at run time): from the
// save area when the file is there, else from the game's folder: resources' hook
// Resources_Hooks().readFile; without one the name is read as a path.
#pragma once

#include <cstdint>
#include <vector>

// Reads the whole file; false when it exists nowhere or cannot be read.
bool Resource_ReadFile(const char* name, std::vector<uint8_t>* data);
