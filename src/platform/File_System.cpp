/*
 * Cuts file-name texts apart and works on folders, searches and attributes through POSIX calls.
 * The name functions only handle strings, while the disk functions pass a path to the system as
 * given, so names must be mapped before they get here. A search scans one folder per mask and
 * gathers both scans in one list that refuses repeats. Creating a tree climbs to the first folder
 * that exists and makes the others on the way back; deleting one empties each folder before
 * removing it. No state is kept between calls, and failures come back as false, 0 or the empty
 * text.
 */
#include "platform/File_System.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// Uses lstat, so a link is described as itself: a link to a folder gets the archive bit, not the
// directory bit. Whatever exists has one of those two bits, so 0 can only mean that nothing is
// there. A plain ".cfg" without owner write permission gives 0x20 | 0x02 | 0x01 = 0x23.
int AttributesOf(const char* path, const char* name) {
    struct stat info {};
    if (::lstat(path, &info) != 0) return 0;
    int bits = 0;
    if (S_ISDIR(info.st_mode))
        bits |= FILE_ATTR_DIRECTORY;
    else
        bits |= FILE_ATTR_ARCHIVE;
    if (name[0] == '.' && !Path_IsDotEntry(name)) bits |= FILE_ATTR_HIDDEN;
    // The owner's write bit stands for the read-only attribute (access() would ask for the
    // running user, who may be allowed everything).
    if ((info.st_mode & S_IWUSR) == 0) bits |= FILE_ATTR_READONLY;
    return bits & FILE_ATTR_MASK;
}

// With 0 requested, a plain file (0x20) is taken and a folder is not. With 0x10 both are taken.
// With 0x12, ".a" (0x22) passes through the shared hidden bit, while "a" (0x20) is left out.
bool Wanted(int entryBits, int requested) {
    if ((entryBits & FILE_ATTR_DIRECTORY) != 0) return (requested & FILE_ATTR_DIRECTORY) != 0;
    return (requested & ~FILE_ATTR_DIRECTORY) == 0 || (requested & entryBits) != 0;
}

// The entries of the mask's folder that match its last component, in byte order.
void SearchMask(std::vector<std::string>& names, const std::string& mask, int attributes) {
    // A refused name is mapped to the empty text, so that area adds nothing to the search.
    if (mask.empty()) return;
    const size_t slash = LastSeparator(mask);
    // A mask such as "/a*" has its separator at 0, where the cut would give an empty folder name;
    // the root is named outright instead.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : mask.substr(0, slash));
    std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    // To fnmatch "*.*" demands a dot, so a name like "README" would be missed without this.
    if (pattern == "*.*") pattern = "*";
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(directory)) {
        // With no flags, "*" also matches a leading dot, so hidden names get this far and Wanted
        // decides on them. Matching is case-sensitive.
        if (Path_IsDotEntry(entry->d_name) || ::fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
        const std::string path = (folder == "/" ? "" : folder) + "/" + entry->d_name;
        if (Wanted(AttributesOf(path.c_str(), entry->d_name), attributes)) found.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    for (const std::string& name : found) FileFind_AddName(names, name.c_str());
}

// Deletes the entries of a folder, then the folder; a link is removed as a link.
bool DeleteTree(const std::string& path) {
    // The folder stays open while its children are deleted, so each level of nesting holds one
    // directory handle.
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) return false;
    bool whole = true;
    while (whole) {
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) break;
        if (Path_IsDotEntry(entry->d_name)) continue;
        const std::string child = path + "/" + entry->d_name;
        struct stat info {};
        // lstat does not follow links, so a link to a folder inside the tree goes to unlink and
        // its target keeps its contents.
        if (::lstat(child.c_str(), &info) != 0) {
            whole = false;
        } else if (S_ISDIR(info.st_mode)) {
            whole = DeleteTree(child);
        } else {
            whole = ::unlink(child.c_str()) == 0;
        }
    }
    ::closedir(directory);
    // rmdir accepts only an empty folder, hence the children first; after a failure it is not even
    // tried.
    return whole && ::rmdir(path.c_str()) == 0;
}

} // namespace

std::string Filename_Dir(const char* path) {
    if (path == nullptr) return "";
    const std::string text = path;
    const size_t slash = LastSeparator(text);
    if (slash == std::string::npos || slash == 0) return "";
    return text.substr(0, slash);
}

std::string Filename_Name(const char* path) {
    if (path == nullptr) return "";
    const std::string text = path;
    const size_t slash = LastSeparator(text);
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string Filename_Ext(const char* path) {
    if (path == nullptr) return "";
    const std::string text = path;
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? "" : text.substr(dot);
}

std::string Filename_Drive(const char* path) {
    // The cast keeps bytes above 127 from reaching isalpha as negative values. path[1] is read
    // only after a letter, so an empty text is not read past its end.
    if (path == nullptr || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') return "";
    return std::string(path, 2);
}

void Path_StripTrailingSlash(std::string& path) {
    // The length test keeps a lone "/" as the root. Only one separator goes: "a//" becomes "a/".
    if (path.size() >= 2 && IsSeparator(path.back())) path.pop_back();
}

bool Path_IsDotEntry(const char* name) {
    return name != nullptr && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

std::string Directory_GetCurrent() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string File_ExecutablePath() {
    char buffer[4096];
    // readlink writes no terminator, so the text is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

bool File_Exists(const char* path) {
    struct stat info {};
    // stat follows links, so a link to a plain file counts here, unlike in AttributesOf.
    return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool Directory_Exists(const char* path) {
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool Directory_CreateOne(const char* path) {
    return path != nullptr && ::mkdir(path, 0777) == 0;
}

bool Directory_CreateTree(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string folder = path;
    Path_StripTrailingSlash(folder);
    if (folder == "/" || folder == "\\" || Directory_Exists(folder.c_str())) return true;
    // Each parent is shorter than its folder, so the recursion ends. For "/a/b" with neither
    // present, the call for "/a" finds an empty parent and a leading separator, makes "/a", and
    // then "/a/b" is made.
    const std::string parent = Filename_Dir(folder.c_str());
    if (parent.empty()) {
        // Only the root stands above "/name".
        if (!IsSeparator(folder[0])) return false;
    } else if (parent == folder || !Directory_CreateTree(parent.c_str())) {
        return parent == folder;
    }
    // Another writer may have made it meanwhile.
    return Directory_CreateOne(folder.c_str()) || Directory_Exists(folder.c_str());
}

bool Directory_Delete(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string folder = path;
    Path_StripTrailingSlash(folder);
    return DeleteTree(folder);
}

bool File_CreateParentFolders(const char* path) {
    if (path == nullptr) return false;
    std::string folder = path;
    // The Windows rule: the last backslash when there is one, else the last slash.
    size_t cut = folder.rfind('\\');
    if (cut == std::string::npos) cut = folder.rfind('/');
    if (cut == std::string::npos) return false;
    folder.resize(cut);
    if (folder.empty()) return true; // a file in the root folder
    return Directory_CreateTree(folder.c_str());
}

int File_Attributes(const char* path) {
    if (path == nullptr) return 0;
    // The hidden bit depends on the last component alone: "/x/.cfg" is tested as ".cfg".
    const std::string name = Filename_Name(path);
    return AttributesOf(path, name.c_str());
}

void File_FindFirst(std::vector<std::string>& names, const std::string& saveMask, const std::string& bundleMask,
                    int attributes) {
    // The save area goes first, so its names lead and the list as a whole is not sorted: b, d
    // there and a, b in the game folder give b, d, a.
    SearchMask(names, saveMask, attributes);
    SearchMask(names, bundleMask, attributes);
}

void FileFind_AddName(std::vector<std::string>& names, const char* name) {
    if (name == nullptr || Path_IsDotEntry(name)) return;
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    names.emplace_back(name);
}

bool Platform_GetEnv(const char* name, std::string* value) {
    // A variable set to the empty text still counts as set. On false, `value` keeps what it held.
    const char* found = name != nullptr ? std::getenv(name) : nullptr;
    if (found == nullptr) return false;
    if (value != nullptr) *value = found;
    return true;
}
