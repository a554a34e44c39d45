// The interim save-area layer: maps the file names of game code into two folders, the
// per-user save area ($XDG_DATA_HOME/<game>/, by default ~/.local/share/<game>/) and the
// game folder (where the game file lies). Everything that writes goes to the save area;
// reads look in the save area first and then in the game folder.
//
// Names use either separator. A name is taken relative to its folder; an absolute name is
// accepted only when it lies inside that folder (or, for saving, under a path the player
// picked). A name with a ".." component, an empty name, or a drive-letter path is refused,
// so no file outside the two folders is ever opened.
//
// This is the smallest layer the data structures and buffers need; the platform services
// (ini files, file built-ins, bundle look-ups) will grow from it.
#pragma once

#include <string>

// The save area of the game: $XDG_DATA_HOME/<game> when XDG_DATA_HOME is an absolute path,
// else $HOME/.local/share/<game>. False when neither variable gives a folder or the game
// name is not a plain folder name.
bool SaveArea_Init(const char* gameName);
// Sets the two folders directly (tests, and a start-up that knows them). Trailing
// separators are dropped; an empty game folder means none.
void SaveArea_SetFolders(const char* saveFolder, const char* gameFolder);
const std::string& SaveArea_Folder();
const std::string& SaveArea_GameFolder();

// A path the player picked: every absolute path that begins with it is accepted for saving.
void SaveArea_AcceptSavePrefix(const char* prefix);

// The full path of a name in the save area (or the game folder); false when refused.
bool SaveArea_MapName(const char* name, std::string* path);
bool SaveArea_MapGameName(const char* name, std::string* path);

bool SaveArea_FileExists(const char* name);
// The whole file in a new memory-manager block (caller frees), or null.
void* SaveArea_ReadFile(const char* name, int* size);
bool SaveArea_GameFileExists(const char* name);
void* SaveArea_ReadGameFile(const char* name, int* size);
// Writes the whole file, creating missing folders; false when refused or not written.
bool SaveArea_WriteFile(const char* name, const void* bytes, int length);

// Installs the layer as the file access of the data structures and buffers.
void SaveArea_InstallDsFiles();
