/*
 * Main_MoveAtSignFiles lists the folder once, keeps names that contain "@" and pass IsMovable and
 * HasValidParts, and only then hands each to MoveOne. MoveOne turns each "@" into one folder
 * level, creating the folders from the outside in, and renames the file unless the target already
 * exists. Any failure is written to the debug console and that file is skipped, so the returned
 * count holds only files actually moved.
 */
#include "app/Main_AtSignFiles.h"

#include "core/Console_Output.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Plain files only; hidden (leading ".") and read-only files stay where they are.
bool IsMovable(const std::string& path, const char* name) {
    if (name[0] == '.') return false;
    struct stat info;
    // lstat does not follow links, so a symbolic link is not S_ISREG and is skipped; a file that
    // cannot be examined is skipped too.
    if (lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return false;
    return (info.st_mode & S_IWUSR) != 0;
}

// Every part between at-signs must be a real folder or file name.
bool HasValidParts(const std::string& name) {
    size_t start = 0;
    for (;;) {
        size_t end = name.find('@', start);
        // For "a@b" the parts are "a" and then "b", so it passes; "a@@b" yields an empty part and
        // fails.
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool MoveOne(const std::string& folder, const std::string& name) {
    std::string relative = name;
    for (size_t i = 0; i < relative.size(); ++i) {
        if (relative[i] != '@') continue;
        // Earlier "@"s are already turned into "/", so "a@b@c" creates "a" and then "a/b" before
        // the move.
        const std::string directory = folder + "/" + relative.substr(0, i);
        // EEXIST is accepted so that several files sharing a prefix can reuse the folder made for
        // the first one.
        if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
            g_DebugConsole->Output("Unable to create folder %s\n", directory.c_str());
            return false;
        }
        relative[i] = '/';
    }
    const std::string from = folder + "/" + name;
    const std::string to = folder + "/" + relative;
    struct stat existing;
    // rename would silently replace an existing target, so the target is checked first.
    if (lstat(to.c_str(), &existing) == 0) {
        g_DebugConsole->Output("Not moving %s: %s exists\n", name.c_str(), relative.c_str());
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        g_DebugConsole->Output("Unable to move %s to %s\n", name.c_str(), relative.c_str());
        return false;
    }
    return true;
}

} // namespace

int Main_MoveAtSignFiles(const char* folder) {
    // A null or empty folder moves nothing and returns 0.
    if (folder == nullptr || folder[0] == '\0') return 0;
    const std::string base = folder;
    DIR* directory = opendir(folder);
    if (directory == nullptr) return 0;
    // Collect first: renaming while reading the folder may show or hide entries.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.find('@') == std::string::npos) continue;
        if (!IsMovable(base + "/" + name, entry->d_name)) continue;
        if (!HasValidParts(name)) continue;
        names.push_back(name);
    }
    closedir(directory);

    int moved = 0;
    for (const std::string& name : names) {
        if (MoveOne(base, name)) ++moved;
    }
    return moved;
}
