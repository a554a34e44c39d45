/*
 * Turns game file names into paths under a save folder and a game folder held in one static
 * record, and reads and writes whole files there. SplitName and Join reduce every name to
 * '/'-joined components, and PlainFolder does the same for folders. MapInto decides whether a name
 * lands in its folder or, when saving, under a picked prefix. Every public read, test and write
 * calls MapInto first and touches the disk only with the path it returns.
 */
#include "platform/Platform_SaveArea.h"

#include "core/Memory_Manager.h"
#include "ds/Stream_FileAccess.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
// Both folders hold PlainFolder's form (absolute, no trailing separator) or are empty for none;
// pickedPrefixes only grows and is consulted only when saving.
struct Folders {
    std::string save;
    std::string game;
    std::vector<std::string> pickedPrefixes;
};

Folders& F() {
    static Folders folders;
    return folders;
}

// The components of a name with either separator; false for "..", which could climb out
// of the folder. "." and empty components are dropped.
bool SplitName(const std::string& name, std::vector<std::string>* parts) {
    parts->clear();
    size_t start = 0;
    // The loop runs once past the last separator, so a name ending in one yields a final empty
    // part, which is dropped; "a//b/./c\\" splits to a, b, c.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts->push_back(part);
        start = end + 1;
    }
    return true;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path;
}

// An absolute folder in its plain form ("/a/b"); empty when it is not one.
std::string PlainFolder(const char* folder) {
    if (folder == nullptr || (folder[0] != '/' && folder[0] != '\\')) return "";
    std::vector<std::string> parts;
    if (!SplitName(folder, &parts)) return "";
    const std::string path = Join(parts);
    return path.empty() ? "/" : path;
}

bool Inside(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    // The root holds every absolute path. Otherwise the path must be longer and continue with '/'
    // after the folder, so "/savesx/f" is not inside "/saves".
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Maps a name into `folder`; for saving, paths under the picked prefixes are accepted too.
bool MapInto(const char* name, const std::string& folder, bool saving, std::string* path) {
    if (name == nullptr || name[0] == '\0' || folder.empty()) return false;
    // A drive letter names a place outside both folders on any system.
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    std::vector<std::string> parts;
    if (!SplitName(name, &parts) || parts.empty()) return false;
    const bool absolute = name[0] == '/' || name[0] == '\\';
    if (!absolute) {
        *path = (folder == "/" ? "" : folder) + Join(parts);
        return true;
    }
    const std::string full = Join(parts);
    // An absolute name is kept in its normalised form and must lie strictly inside the folder, so
    // naming the folder itself is refused.
    bool accepted = Inside(full, folder);
    if (!accepted && saving) {
        for (const std::string& prefix : F().pickedPrefixes) accepted = accepted || Inside(full, prefix);
    }
    if (!accepted) return false;
    *path = full;
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void* ReadWhole(const std::string& path, int* size) {
    *size = 0;
    if (!IsRegularFile(path)) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    void* block = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        // Files are held whole in 31-bit sizes.
        if (length >= 0 && length < INT_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
            // The block is one byte longer than the file, and that byte is left unwritten. A short
            // read frees the block and reports no file.
            block = MEM_ALLOC(static_cast<size_t>(length) + 1);
            if (block != nullptr &&
                std::fread(block, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
                MEM_FREE(block);
                block = nullptr;
            }
            if (block != nullptr) *size = static_cast<int>(length);
        }
    }
    std::fclose(file);
    return block;
}

// The table the data-structure layer calls through once SaveArea_InstallDsFiles installs it; its
// entries follow DsFileAccess's member order.
const DsFileAccess kDsFiles = {
    &SaveArea_FileExists, &SaveArea_ReadFile, &SaveArea_GameFileExists, &SaveArea_ReadGameFile,
    &SaveArea_WriteFile,
};
} // namespace

bool SaveArea_Init(const char* gameName) {
    // The game name must be a single folder name, with no separator and not "." or "..", since it
    // becomes the last component of the save path.
    if (gameName == nullptr || gameName[0] == '\0' || std::strpbrk(gameName, "/\\") != nullptr ||
        std::strcmp(gameName, ".") == 0 || std::strcmp(gameName, "..") == 0) {
        return false;
    }
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return false;
        base = std::string(home) + "/.local/share";
    }
    // With XDG_DATA_HOME unset and HOME "/home/u", game "g" gives "/home/u/.local/share/g".
    // PlainFolder also drops "." and doubled slashes in the variables, and a ".." in them makes
    // Init fail.
    const std::string folder = PlainFolder((base + "/" + gameName).c_str());
    if (folder.empty()) return false;
    F().save = folder;
    return true;
}

void SaveArea_SetFolders(const char* saveFolder, const char* gameFolder) {
    F().save = PlainFolder(saveFolder);
    F().game = PlainFolder(gameFolder);
}

const std::string& SaveArea_Folder() { return F().save; }
const std::string& SaveArea_GameFolder() { return F().game; }

void SaveArea_AcceptSavePrefix(const char* prefix) {
    const std::string folder = PlainFolder(prefix);
    if (!folder.empty()) F().pickedPrefixes.push_back(folder);
}

bool SaveArea_MapName(const char* name, std::string* path) {
    return path != nullptr && MapInto(name, F().save, true, path);
}

bool SaveArea_MapGameName(const char* name, std::string* path) {
    return path != nullptr && MapInto(name, F().game, false, path);
}

bool SaveArea_FileExists(const char* name) {
    std::string path;
    // Existence tests and reads pass saving=false, so paths under picked prefixes count only for
    // MapName and WriteFile.
    return MapInto(name, F().save, false, &path) && IsRegularFile(path);
}

void* SaveArea_ReadFile(const char* name, int* size) {
    std::string path;
    if (size == nullptr) return nullptr;
    *size = 0;
    if (!MapInto(name, F().save, false, &path)) return nullptr;
    return ReadWhole(path, size);
}

bool SaveArea_GameFileExists(const char* name) {
    std::string path;
    return MapInto(name, F().game, false, &path) && IsRegularFile(path);
}

void* SaveArea_ReadGameFile(const char* name, int* size) {
    std::string path;
    if (size == nullptr) return nullptr;
    *size = 0;
    if (!MapInto(name, F().game, false, &path)) return nullptr;
    return ReadWhole(path, size);
}

bool SaveArea_WriteFile(const char* name, const void* bytes, int length) {
    std::string path;
    // A negative length is refused, and so are null bytes with a nonzero length; null bytes with
    // length 0 write an empty file.
    if (length < 0 || (bytes == nullptr && length > 0) || !MapInto(name, F().save, true, &path)) return false;
    std::error_code error;
    // Errors here are ignored; a parent folder that is still missing makes fopen fail instead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = length == 0 || std::fwrite(bytes, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    // fclose is checked too, since buffered bytes may fail to reach the file only when it is
    // closed.
    written = std::fclose(file) == 0 && written;
    return written;
}

void SaveArea_InstallDsFiles() {
    DsFiles_Install(&kDsFiles);
    DsFiles_InstallSavePrefixHook(&SaveArea_AcceptSavePrefix);
}
