// How resources read the files game code names (font files, images added at run time): from the
// save area when the file is there, else from the game's folder. The platform layer installs the
// reader; without one the name is read as a path.
#pragma once

#include <cstdint>
#include <vector>

// Reads the whole file; false when it exists nowhere or cannot be read.
using ResourceFileReader = bool (*)(const char* name, std::vector<uint8_t>* data);
void Resource_SetFileReader(ResourceFileReader reader);
bool Resource_ReadFile(const char* name, std::vector<uint8_t>* data);
