/*
 * Turns names given by the game into full paths it may read or write, and does the file work on
 * them. A name is made absolute, then placed in the save area or the game folder by
 * LoadSave_SavePath or LoadSave_BundlePath, or let through unchanged when it lies outside and a
 * picked-path list holds it; an empty path means refused. The save-file and bundle-file functions
 * build on these two, while LoadSave_ReadFile, LoadSave_FileExists and LoadSave_fopen take their
 * path as it stands. The folders and lists are shared state, so LoadSave_SetFolders or
 * LoadSave_SetUp has to run before names can land in an area.
 */
#include "platform/File_SaveArea.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/Support_Utf8.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"
#include "platform/File_Replace.h"
#include "platform/File_System.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An entry of a picked-path list. With `prefix` set it covers whatever path begins with `path`;
// otherwise it stands for that one path.
struct PickedPath {
    std::string path;
    bool prefix;
};

// Folders in their plain form: absolute, "/" between components, no trailing separator ("/"
// for the root); "" when unset.
struct Areas {
    std::string save;
    std::string game;
    // Second starting point for re-rooting, tried by IntoArea after the process's current folder.
    std::string working;
    std::vector<PickedPath> saveList;
    std::vector<PickedPath> bundleList;
};

// Built on first use, so it is ready even when another file's static initialiser calls in here.
Areas& A() {
    static Areas areas;
    return areas;
}

std::vector<PickedPath>& ListOf(PickedPathList list) {
    return list == PickedPathList::Save ? A().saveList : A().bundleList;
}

// Joins the components of an absolute path (either separator) into the plain form. False for a
// ".." component, which could climb out of any folder; "." and empty components are dropped.
bool PlainAbsolute(const std::string& path, std::string* plain) {
    // On false `plain` may hold the components read so far, so callers must drop it. Example:
    // "/a//./b\c" gives "/a/b/c".
    plain->clear();
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            plain->push_back('/');
            plain->append(part);
        }
        start = end + 1;
    }
    // A path made of separators and "." alone leaves nothing behind and stands for the root.
    if (plain->empty()) *plain = "/";
    return plain->size() <= LOADSAVE_PATH_MAX;
}

bool IsAbsolute(const char* path) {
    return path[0] == '/' || path[0] == '\\';
}

// A relative folder counts as unset: the result is "", which no path lies in.
std::string PlainFolder(const char* folder) {
    std::string plain;
    if (folder == nullptr || !IsAbsolute(folder) || !PlainAbsolute(folder, &plain)) return "";
    return plain;
}

std::string CurrentFolder() {
    std::string plain;
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr || !PlainAbsolute(buffer, &plain)) return "";
    return plain;
}

// The full path of a name: made absolute against the current folder. False for names that are
// refused whatever the areas: empty, a drive letter, "..", too long.
bool FullPath(const char* name, std::string* full) {
    if (name == nullptr || name[0] == '\0') return false;
    // Tested before the path is made absolute, since "C:x" would otherwise pass as an ordinary
    // relative name.
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    if (IsAbsolute(name)) return PlainAbsolute(name, full);
    const std::string current = CurrentFolder();
    if (current.empty()) return false;
    return PlainAbsolute(current + "/" + name, full);
}

// Whether `path` is `folder` or lies below it (whole components only).
bool InsideOrEqual(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return false;
    if (folder == "/") return path[0] == '/';
    // The character after the prefix decides: "/data/game" holds "/data/game/a" but not
    // "/data/game2".
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// `path` (inside `from`) moved under `to`.
std::string Reroot(const std::string& path, const std::string& from, const std::string& to) {
    // The rest keeps its leading "/", or is empty when `path` equals `from`. Example:
    // "/opt/g/a.txt" from "/opt/g" to "/save" leaves "/a.txt" and gives "/save/a.txt".
    const std::string rest = from == "/" ? path : path.substr(from.size());
    if (to == "/") return rest.empty() ? "/" : rest;
    return to + (rest == "/" ? "" : rest);
}

// `full` when it lies in `area` itself, else re-rooted into the area from the current folder or
// the working directory; "" when it lies in none of them. A path already in the area is taken
// first: the area may lie under the current folder (a home folder), and re-rooting it again
// would nest it in itself.
std::string IntoArea(const std::string& full, const std::string& area) {
    if (area.empty()) return "";
    if (InsideOrEqual(full, area)) return full;
    const std::string current = CurrentFolder();
    // The current folder goes before the working directory, so it decides when both hold the path.
    // With current "/opt", working "/opt/g" and area "/save", "/opt/g/a.txt" becomes
    // "/save/g/a.txt".
    if (InsideOrEqual(full, current)) return Reroot(full, current, area);
    if (InsideOrEqual(full, A().working)) return Reroot(full, A().working, area);
    return "";
}

std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Whether every symbolic link on the part of `path` that exists keeps it inside `root`.
bool StaysInside(const std::string& path, const std::string& root) {
    // lstat looks at a link itself, so a link whose target is gone still counts as existing and
    // ends the climb below.
    struct stat info {};
    if (::lstat(root.c_str(), &info) != 0) return true; // nothing below a missing root exists
    char resolved[PATH_MAX];
    if (::realpath(root.c_str(), resolved) == nullptr) return false;
    // The root is resolved too, so a save folder that is itself reached through a link compares
    // equal with what lies in it.
    const std::string realRoot = resolved;
    std::string existing = path;
    // A file about to be created does not exist yet, so the nearest existing parent is checked in
    // its place.
    while (::lstat(existing.c_str(), &info) != 0) {
        if (existing == "/") return true;
        existing = Parent(existing);
    }
    // A dangling link could still be created through: refused.
    if (::realpath(existing.c_str(), resolved) == nullptr) return false;
    return InsideOrEqual(resolved, realRoot);
}

bool MatchesEntry(const PickedPath& entry, const std::string& path, bool prefixOnly) {
    // Prefix entries compare byte for byte, with case; whole entries ignore case and are skipped
    // when `prefixOnly` is set.
    if (entry.prefix) return path.compare(0, entry.path.size(), entry.path) == 0;
    return !prefixOnly && UTF8_CompareNoCase(entry.path.c_str(), path.c_str()) == 0;
}

bool ListContains(PickedPathList list, const char* path, bool prefixOnly) {
    if (path == nullptr) return false;
    // PickedPaths_Add stores entries with "/" only, so the path asked for gets the same change
    // before comparing.
    std::string normal = path;
    for (char& c : normal) {
        if (c == '\\') c = '/';
    }
    for (const PickedPath& entry : ListOf(list)) {
        if (MatchesEntry(entry, normal, prefixOnly)) return true;
    }
    return false;
}

void RefuseSave(const std::string& what) {
    g_DebugConsole->Output("Error! not allowing save with filename '%s'\n", what.c_str());
}

// An unset folder stays "", so that it does not turn into "/", the root.
std::string WithSlash(const std::string& folder) {
    if (folder.empty()) return folder;
    return folder == "/" ? folder : folder + "/";
}

// The table the data-structure layer reads files through. It hands out 32-bit sizes only.
const DsFileAccess kDsFiles = {
    &LoadSave_SaveFileExists, &LoadSave_ReadSaveFile,  &LoadSave_BundleFileExists,
    &LoadSave_ReadBundleFile, &LoadSave_WriteSaveFile,
};

void AcceptPickedSavePrefix(const char* prefix) {
    PickedPaths_Add(PickedPathList::Save, prefix, true);
}

} // namespace

std::string LoadSave_SaveFolderFor(const char* gameName) {
    // The name must be a single component: a separator, "." or ".." would lead to some folder
    // other than its own below the data folder.
    if (gameName == nullptr || gameName[0] == '\0' || std::strpbrk(gameName, "/\\") != nullptr ||
        std::strcmp(gameName, ".") == 0 || std::strcmp(gameName, "..") == 0) {
        return "";
    }
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored as if unset. With HOME "/home/u" and game "G" the result
    // is then "/home/u/.local/share/G/".
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return "";
        base = std::string(home) + "/.local/share";
    }
    const std::string folder = PlainFolder((base + "/" + gameName).c_str());
    return folder.empty() ? folder : WithSlash(folder);
}

void LoadSave_SetFolders(const char* savePrefix, const char* gameFolder, const char* workingDirectory) {
    A().save = PlainFolder(savePrefix);
    A().game = PlainFolder(gameFolder);
    A().working = PlainFolder(workingDirectory);
}

bool LoadSave_SetUp(const char* savePrefix, const char* gameFolder, const char* workingDirectory) {
    LoadSave_SetFolders(savePrefix, gameFolder, workingDirectory);
    // An unset save folder returns false without a line. A folder that cannot be created is
    // cleared as well, so later saves are refused unless their path was picked.
    if (A().save.empty() || Directory_CreateTree(A().save.c_str())) return !A().save.empty();
    g_DebugConsole->Output("Unable to create the save folder %s\n", A().save.c_str());
    A().save.clear();
    return false;
}

std::string LoadSave_SavePrefix() {
    return WithSlash(A().save);
}

std::string LoadSave_GameFolder() {
    return WithSlash(A().game);
}

std::string LoadSave_WorkingDirectory() {
    return WithSlash(A().working);
}

// The area is tried before the picked list, so a picked path that can be re-rooted is redirected,
// with a warning, and is used unchanged only when it lies outside the area, the current folder and
// the working directory.
std::string LoadSave_SavePath(const char* name) {
    if (name == nullptr) return "";
    std::string full;
    if (!FullPath(name, &full)) {
        RefuseSave(name);
        return "";
    }
    const bool picked = PickedPaths_Contains(PickedPathList::Save, full.c_str());
    const Areas& areas = A();
    const std::string result = IntoArea(full, areas.save);
    if (!result.empty()) {
        // Checked again because re-rooting can lengthen a path that FullPath found short enough.
        if (result.size() > LOADSAVE_PATH_MAX || !StaysInside(result, areas.save)) {
            RefuseSave(full);
            return "";
        }
        if (picked) g_DebugConsole->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
        return result;
    }
    if (picked) return full;
    RefuseSave(full);
    return "";
}

// Follows the same steps as LoadSave_SavePath with the game folder and the bundle list, but
// refuses without a line on the console.
std::string LoadSave_BundlePath(const char* name) {
    std::string full;
    if (name == nullptr || !FullPath(name, &full)) return "";
    const Areas& areas = A();
    const std::string result = IntoArea(full, areas.game);
    if (!result.empty()) {
        if (result.size() > LOADSAVE_PATH_MAX || !StaysInside(result, areas.game)) return "";
        return result;
    }
    return PickedPaths_Contains(PickedPathList::Bundle, full.c_str()) ? full : "";
}

std::string LoadSave_ResolveExisting(const char* name) {
    // The save area comes first, so a saved file hides a bundled one of the same name.
    if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(name);
    return "";
}

bool LoadSave_SaveFileExists(const char* name) {
    const std::string path = LoadSave_SavePath(name);
    return !path.empty() && LoadSave_FileExists(path.c_str());
}

bool LoadSave_BundleFileExists(const char* name) {
    const std::string path = LoadSave_BundlePath(name);
    return !path.empty() && LoadSave_FileExists(path.c_str());
}

void* LoadSave_ReadSaveFile(const char* name, int* size) {
    const std::string path = LoadSave_SavePath(name);
    // Set before the path is tested, so a refused name also leaves the size at 0.
    if (size != nullptr) *size = 0;
    return path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), size);
}

void* LoadSave_ReadBundleFile(const char* name, int* size) {
    const std::string path = LoadSave_BundlePath(name);
    if (size != nullptr) *size = 0;
    return path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), size);
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, int size) {
    // Null data is accepted with size 0, which writes an empty file.
    if (size < 0 || (data == nullptr && size > 0)) return false;
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) return false;
    // File_WriteReplacing needs the folder to exist.
    File_CreateParentFolders(path.c_str());
    return File_WriteReplacing(path.c_str(), data, static_cast<size_t>(size));
}

bool LoadSave_WriteSaveFilePieces(const char* name, const FilePieceSource& next) {
    // For a refused name `next` is not called at all.
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) return false;
    File_CreateParentFolders(path.c_str());
    return File_WriteReplacingPieces(path.c_str(), next);
}

bool LoadSave_DeleteFile(const char* name) {
    const std::string path = LoadSave_SavePath(name);
    // The check for a regular file keeps folders out; a file that is not there gives false.
    return !path.empty() && LoadSave_FileExists(path.c_str()) && ::unlink(path.c_str()) == 0;
}

void* LoadSave_ReadFile(const char* path, int* size) {
    if (size != nullptr) *size = 0;
    if (path == nullptr) return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    struct stat info {};
    void* block = nullptr;
    // Opening a folder for reading can succeed, so the type is checked on the open file. Sizes
    // must fit the `int` handed back.
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size < INT_MAX) {
        const size_t length = static_cast<size_t>(info.st_size);
        // At least one byte is reserved, so an empty file gives a block with size 0 and null is
        // left to mean failure. The caller owns the block, which comes from the memory manager.
        block = MEM_ALLOC_CLEAR(length > 0 ? length : 1);
        // A short read, as when the file shrinks meanwhile, fails as a whole: the block is freed
        // and `size` stays 0.
        if (block != nullptr && std::fread(block, 1, length, file) != length) {
            MEM_FREE(block);
            block = nullptr;
        }
        if (block != nullptr && size != nullptr) *size = static_cast<int>(length);
    }
    std::fclose(file);
    return block;
}

bool LoadSave_FileExists(const char* path) {
    // stat follows links, so a link to a readable regular file counts as a file.
    struct stat info {};
    if (path == nullptr || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::access(path, R_OK) == 0;
}

std::FILE* LoadSave_fopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}

void PickedPaths_Add(PickedPathList list, const char* path, bool prefix) {
    if (path == nullptr) return;
    // Only separators are changed. LoadSave_SavePath looks up plain absolute paths, so an entry
    // with "//" in it matches none of them.
    std::string normal = path;
    for (char& c : normal) {
        if (c == '\\') c = '/';
    }
    std::vector<PickedPath>& entries = ListOf(list);
    entries.insert(entries.begin(), PickedPath{normal, prefix});
}

bool PickedPaths_Contains(PickedPathList list, const char* path) {
    return ListContains(list, path, false);
}

bool PickedPaths_ContainsPrefix(PickedPathList list, const char* path) {
    return ListContains(list, path, true);
}

void PickedPaths_Clear() {
    A().saveList.clear();
    A().bundleList.clear();
}

void LoadSave_InstallDsFiles() {
    // Starts from the hooks now set and replaces two of them, so the others are kept.
    DsHooks ds = Ds_Hooks();
    ds.files = &kDsFiles;
    ds.acceptSavePrefix = &AcceptPickedSavePrefix;
    Ds_SetHooks(ds);
}
