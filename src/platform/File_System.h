// File-name texts, folders, file searches and attributes: the back ends of the filename_*,
// directory_* and file_find_* built-ins. Paths use either separator; the operations on the
// disk take paths that the save-area mappings have made already.
#pragma once

#include <string>
#include <vector>

// Attribute bits as the file built-ins report them.
constexpr int FILE_ATTR_READONLY = 0x01;
constexpr int FILE_ATTR_HIDDEN = 0x02; // names that begin with "."
constexpr int FILE_ATTR_SYSTEM = 0x04; // never set here
constexpr int FILE_ATTR_DIRECTORY = 0x10;
constexpr int FILE_ATTR_ARCHIVE = 0x20; // every plain file
constexpr int FILE_ATTR_MASK = 0x37;

// The part before the last separator, without it; "" when there is none or it is the first
// character ("C:\a\b.txt" gives "C:\a"; "b.txt" and "\b.txt" give "").
std::string Filename_Dir(const char* path);
// The part after the last separator, or the whole path.
std::string Filename_Name(const char* path);
// From the last '.' on, the dot included (also a dot in a folder name), or "".
std::string Filename_Ext(const char* path);
// A drive such as "C:" at the start, or "".
std::string Filename_Drive(const char* path);
// Drops one trailing separator when the text has at least 2 characters.
void Path_StripTrailingSlash(std::string& path);
// "." and "..".
bool Path_IsDotEntry(const char* name);

// The current folder, or "" when it cannot be read.
std::string Directory_GetCurrent();
// The running executable's path (UTF-8), or "" when it cannot be read.
std::string File_ExecutablePath();
// A plain file (not a folder or a device).
bool File_Exists(const char* path);
bool Directory_Exists(const char* path);
bool Directory_CreateOne(const char* path);
// Creates the folder and its missing parents; true when it exists afterwards. A relative path
// without any separator fails (its parent is the empty text).
bool Directory_CreateTree(const char* path);
// Deletes the folder with everything in it; symbolic links are removed, never followed. Stops
// at the first entry that cannot be deleted (what went before stays deleted). False for a
// null path or when anything was left.
bool Directory_Delete(const char* path);
// Creates every missing folder on the path of a file name: cuts at the last backslash, else at
// the last slash. False when the name has no separator or the folders cannot be made.
bool File_CreateParentFolders(const char* path);

// The attribute bits of a path (FILE_ATTR_*), 0 when nothing is there.
int File_Attributes(const char* path);

// The file search of file_find_first: the entries matching the save-area mask and then those
// matching the game-folder mask ("*" and "?" wildcards, "*.*" as "*") are added to `names`,
// each name once (the save area's turn wins), never "." or "..". Within one folder the names
// come in byte order. A folder is taken when `attributes` holds FILE_ATTR_DIRECTORY; another
// entry when `attributes` holds no other bit, or shares a bit with the entry's bits.
void File_FindFirst(std::vector<std::string>& names, const std::string& saveMask, const std::string& bundleMask,
                    int attributes);
// Adds a found name unless it is "." or ".." or already listed (exact comparison).
void FileFind_AddName(std::vector<std::string>& names, const char* name);

// The value of an environment variable; false when it is not set.
bool Platform_GetEnv(const char* name, std::string* value);
