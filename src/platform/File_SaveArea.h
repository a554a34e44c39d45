// Where the file names of game code really live.
//
// Two areas exist: the save area, a per-user folder named after the game
// ($XDG_DATA_HOME/<game>/, by default ~/.local/share/<game>/), which receives everything the
// program writes for a script; and the game folder (the folder of the game file), which is
// only read. Every file operation of the file, ini, buffer, stream and image code passes its
// names through the two mappings below. Names use either separator ("data\levels.txt" and
// "data/levels.txt" are one name).
//
// A relative name is taken against the current folder. A name under the current folder or
// under the working directory (the folder of the game file, as `working_directory` gives it)
// is re-rooted into the area; a name already inside the area stays as it is. Anything else is
// refused (the empty text), unless the player picked that path in a file dialog (the two
// whitelists). Refused outright, picked or not: a name with a ".." component, a drive-letter
// name, an empty name, and a mapped path longer than LOADSAVE_PATH_MAX. A mapped path that
// reaches outside its area through a symbolic link is refused too.
//
// Writing replaces files through File_WriteReplacing, so a player's file is never left cut
// short. Failures are results (false, null, the empty text), never exceptions.
#pragma once

#include "platform/File_Replace.h"

#include <cstdio>
#include <string>

// The longest mapped path; longer results refuse the name.
constexpr size_t LOADSAVE_PATH_MAX = 4095;

// The save area of a game: $XDG_DATA_HOME/<game>/ when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/<game>/ (with its trailing separator). "" when neither variable gives a
// folder or the game name is not a plain folder name ("", ".", "..", or holding a separator).
std::string LoadSave_SaveFolderFor(const char* gameName);

// Sets the areas: the save prefix, the game folder and the working directory, each an
// absolute folder (a trailing separator is optional); null or "" for none. Without a save
// prefix every write is refused.
void LoadSave_SetFolders(const char* savePrefix, const char* gameFolder, const char* workingDirectory);
// LoadSave_SetFolders, then creates the save folder with its missing parents. False (and the
// save area stays unset) when the folder cannot be made.
bool LoadSave_SetUp(const char* savePrefix, const char* gameFolder, const char* workingDirectory);
// The areas with a trailing "/", or "" when unset.
std::string LoadSave_SavePrefix();
std::string LoadSave_GameFolder();
std::string LoadSave_WorkingDirectory();

// The save-area path of a name for writing, or "" when writing there is refused (logged on
// the debug console as "Error! not allowing save with filename '%s'\n").
std::string LoadSave_SavePath(const char* name);
// The game-folder path of a name for reading, or "" when reading there is not allowed.
std::string LoadSave_BundlePath(const char* name);
// The same as a yes/no answer with the path written out ("" when refused).
inline bool LoadSave_MapSave(const char* name, std::string* path) {
    *path = LoadSave_SavePath(name);
    return !path->empty();
}
inline bool LoadSave_MapBundle(const char* name, std::string* path) {
    *path = LoadSave_BundlePath(name);
    return !path->empty();
}
// The path every reader uses: the save-area path when the name opens there (a file in the save
// area hides the game folder's file of the same name), else the game-folder path when it
// opens there, else "".
std::string LoadSave_ResolveExisting(const char* name);

bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// The whole file in a new memory-manager block (1 cleared byte for an empty file; the caller
// frees it), its size through `size` when given; null when it does not open.
void* LoadSave_ReadSaveFile(const char* name, int* size);
void* LoadSave_ReadBundleFile(const char* name, int* size);
// Maps the name for writing, creates the missing folders and replaces the file with the bytes.
bool LoadSave_WriteSaveFile(const char* name, const void* data, int size);
// The same for a file whose bytes arrive piece after piece (File_WriteReplacingPieces).
bool LoadSave_WriteSaveFilePieces(const char* name, const FilePieceSource& next);
// Deletes the save-area file of the name; true on success.
bool LoadSave_DeleteFile(const char* name);

// On paths already mapped (no mapping here). ReadFile refuses files of 2 GiB or more, whose
// size does not fit the 32-bit sizes the file layers use.
void* LoadSave_ReadFile(const char* path, int* size);
// True for a plain file that opens for reading (folders do not count).
bool LoadSave_FileExists(const char* path);
std::FILE* LoadSave_fopen(const char* path, const char* mode);

// The whitelists of picked paths. A prefix entry accepts every path that begins with it (byte
// for byte); an exact entry accepts the one path, ignoring case. Entries are never removed.
enum class PickedPathList { Save, Bundle };
void PickedPaths_Add(PickedPathList list, const char* path, bool prefix);
bool PickedPaths_Contains(PickedPathList list, const char* path);
bool PickedPaths_ContainsPrefix(PickedPathList list, const char* path);
// Empties both lists (tests, and a new game of a game switch).
void PickedPaths_Clear();

// Installs the save area as the file access of the data structures, buffers and byte streams.
void LoadSave_InstallDsFiles();
