// File system and program built-ins: testing, deleting, renaming and copying files, folders,
// file searches, file-name texts, starting programs, the command line and the environment.
// Everything that changes the disk happens in the save area only.
#include "platform/File_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Value_Convert.h"
#include "platform/File_Replace.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "platform/Platform_Hooks.h"
#include "platform/Shell_Process.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The one search that the file_find_* built-ins share. The names are gathered whole when it
// starts, so later changes on the disk do not show in it, and a second file_find_first replaces
// the first.
struct FileSearch {
    bool active = false;
    // The name handed out last; names.size() once the search has run out.
    size_t index = 0;
    std::vector<std::string> names;
};

FileSearch s_search;

void SetText(RValue& result, const std::string& text) {
    RValue_SetString(result, text.c_str());
}

// Argument 0 as a name, or null (after the getter's report for a value that is no string).
const char* NameArg(int argc, const RValue* args, int index = 0) {
    // A missing argument gives null without calling the getter, so args is not read past its end.
    return argc > index ? ZOGetString(args, index) : nullptr;
}

BUILTIN_ROUTINE(F_FileExists) {
    const char* name = NameArg(argc, args);
    RValue_SetReal(result,
                   name != nullptr && (LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name)) ? 1 : 0);
}

BUILTIN_ROUTINE(F_FileDelete) {
    const char* name = NameArg(argc, args);
    // Only the save area's file can go. When the game folder has a file of the same name,
    // file_exists still answers 1 afterwards.
    RValue_SetReal(result, name != nullptr && LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name) ? 1 : 0);
}

// An existing target is not replaced (the rename fails, as it does on Windows).
BUILTIN_ROUTINE(F_FileRename) {
    // Set first, so every early return below reports failure.
    RValue_SetReal(result, 0);
    const char* from = NameArg(argc, args, 0);
    const char* to = NameArg(argc, args, 1);
    // The source must be in the save area; a file that only the game folder has cannot be renamed.
    if (from == nullptr || to == nullptr || !LoadSave_SaveFileExists(from)) return;
    const std::string source = LoadSave_SavePath(from);
    const std::string target = LoadSave_SavePath(to);
    struct stat info {};
    // The POSIX rename would silently replace an existing file, so the target is tested first.
    // lstat also notices a link whose own target is missing.
    if (source.empty() || target.empty() || ::lstat(target.c_str(), &info) == 0) return;
    RValue_SetReal(result, std::rename(source.c_str(), target.c_str()) == 0 ? 1 : 0);
}

BUILTIN_ROUTINE(F_FileCopy) {
    // -1 stands for failure and 0 for success here, unlike file_rename, where 1 is success.
    RValue_SetReal(result, -1);
    const char* from = NameArg(argc, args, 0);
    const char* to = NameArg(argc, args, 1);
    if (from == nullptr || to == nullptr) return;
    // The source may come from either area, so a game-folder file can be copied into the save area
    // under its own name.
    const std::string source = LoadSave_ResolveExisting(from);
    const std::string target = LoadSave_SavePath(to);
    if (!target.empty()) File_CreateParentFolders(target.c_str());
    int size = 0;
    void* bytes = source.empty() ? nullptr : LoadSave_ReadFile(source.c_str(), &size);
    if (bytes == nullptr) {
        g_DebugConsole->Output("Unable to open source file %s\n", from);
        return;
    }
    // The source has been read in full by now, so copying a file onto itself writes back the same
    // bytes. ReadFile refuses sizes that do not fit an int, which keeps the cast in range.
    const bool copied = !target.empty() && File_WriteReplacing(target.c_str(), bytes, static_cast<size_t>(size));
    // Freed before the outcome is tested, so both ways out release the block.
    MEM_FREE(bytes);
    if (!copied) {
        g_DebugConsole->Output("Unable to open destination file %s\n", to);
        return;
    }
    RValue_SetReal(result, 0);
}

BUILTIN_ROUTINE(F_DirectoryExists) {
    const char* name = NameArg(argc, args);
    bool exists = false;
    if (name != nullptr) {
        const std::string saved = LoadSave_SavePath(name);
        const std::string shipped = LoadSave_BundlePath(name);
        // A refused name is the empty text here, and stat fails on that, so no separate test is
        // needed.
        exists = Directory_Exists(saved.c_str()) || Directory_Exists(shipped.c_str());
    }
    RValue_SetReal(result, exists ? 1 : 0);
}

BUILTIN_ROUTINE(F_DirectoryCreate) {
    const char* name = NameArg(argc, args);
    const std::string path = name != nullptr ? LoadSave_SavePath(name) : "";
    // Also 1 when the folder was there already, since Directory_CreateTree answers whether it
    // exists afterwards.
    RValue_SetReal(result, !path.empty() && Directory_CreateTree(path.c_str()) ? 1 : 0);
}

BUILTIN_ROUTINE(F_DirectoryDestroy) {
    const char* name = NameArg(argc, args);
    if (name == nullptr) return;
    const std::string path = LoadSave_SavePath(name);
    // Only the save area's folder is deleted, and the script is not told whether everything went.
    if (!path.empty()) Directory_Delete(path.c_str());
}

// Replacing the whole struct drops the names, the index and the active flag together, so no
// half-reset search can remain.
void EndSearch() {
    s_search = FileSearch{};
}

BUILTIN_ROUTINE(F_FileFindFirst) {
    SetText(result, "");
    // The earlier search ends before the arguments are looked at, so a call that fails or finds
    // nothing ends it too.
    EndSearch();
    if (argc < 2) return;
    const char* mask = ZOGetString(args, 0);
    const double filter = ZOGetReal(args, 1);
    if (mask == nullptr) return;
    // Both masks are mapped separately; where one is refused, the search still covers the other
    // area.
    File_FindFirst(s_search.names, LoadSave_SavePath(mask), LoadSave_BundlePath(mask), RValue_TruncateInt32(filter));
    if (s_search.names.empty()) return;
    s_search.active = true;
    SetText(result, s_search.names.front());
}

BUILTIN_ROUTINE(F_FileFindNext) {
    SetText(result, "");
    // With the names a and b, file_find_first gives a at index 0, the next call moves to 1 and
    // gives b, and the one after moves to 2 and gives "". Later calls stop here, so the index
    // stays at 2.
    if (!s_search.active || s_search.index >= s_search.names.size()) return;
    ++s_search.index;
    if (s_search.index < s_search.names.size()) SetText(result, s_search.names[s_search.index]);
}

BUILTIN_ROUTINE(F_FileFindClose) {
    EndSearch();
}

BUILTIN_ROUTINE(F_FileAttributes) {
    const char* name = NameArg(argc, args);
    const std::string path = name != nullptr ? LoadSave_ResolveExisting(name) : "";
    // 0 answers both for a name that resolves nowhere and for a missing argument.
    RValue_SetReal(result, path.empty() ? 0 : File_Attributes(path.c_str()) & FILE_ATTR_MASK);
}

BUILTIN_ROUTINE(F_FilenameName) {
    // A null name is fine here, as the Filename_* functions turn it into "".
    SetText(result, Filename_Name(NameArg(argc, args)));
}

// The folder part of a name; for a bare name, the folder of the file it resolves to.
std::string FolderPart(const char* name) {
    const std::string folder = Filename_Dir(name);
    // Filename_Dir is also empty for a name like "\b.txt", so that is resolved as well. The
    // callers rule out null before they come here.
    if (!folder.empty()) return folder;
    return Filename_Dir(LoadSave_ResolveExisting(name).c_str());
}

BUILTIN_ROUTINE(F_FilenamePath) {
    SetText(result, "");
    const char* name = NameArg(argc, args);
    if (name == nullptr) {
        Error_ReportRuntime("null string passed to filename_path", true);
        return;
    }
    const std::string folder = FolderPart(name);
    if (folder.empty()) return;
    // The separator the name itself uses (resolved paths use "/").
    const std::string given = name;
    const size_t last = given.find_last_of("/\\");
    // The name's own separator counts only when the folder was cut from the name: "data\a.txt"
    // gives "data\". If "b.txt" resolves to "/g/b.txt", the folder "/g" is not from the name and
    // gets "/".
    const char separator = last != std::string::npos && Filename_Dir(name) == folder ? given[last] : '/';
    SetText(result, folder + separator);
}

BUILTIN_ROUTINE(F_FilenameDir) {
    SetText(result, "");
    const char* name = NameArg(argc, args);
    if (name == nullptr) {
        Error_ReportRuntime("null string passed to filename_dir", true);
        return;
    }
    std::string folder = FolderPart(name);
    // Matters for doubled separators: "a//b" leaves "a/" as the folder, which becomes "a".
    Path_StripTrailingSlash(folder);
    SetText(result, folder);
}

BUILTIN_ROUTINE(F_FilenameDrive) {
    SetText(result, Filename_Drive(NameArg(argc, args)));
}

BUILTIN_ROUTINE(F_FilenameExt) {
    SetText(result, Filename_Ext(NameArg(argc, args)));
}

BUILTIN_ROUTINE(F_FilenameChangeExt) {
    SetText(result, "");
    const char* name = NameArg(argc, args, 0);
    if (name == nullptr) return;
    const char* given = argc > 1 ? ZOGetString(args, 1) : nullptr;
    const std::string extension = given != nullptr ? given : "";
    std::string text = name;
    const size_t dot = text.rfind('.');
    // An old extension goes together with its dot, and the new one is appended as given: "a.txt"
    // with ".bak" gives "a.bak", and with "" gives "a". Only a name without any dot has one
    // supplied, so "a" with "bak" gives "a.bak".
    if (dot != std::string::npos) {
        text.resize(dot);
    } else if (!extension.empty() && extension[0] != '.') {
        text.push_back('.');
    }
    SetText(result, text + extension);
}

void CannotExecute(const char* what) {
    g_DebugConsole->Output("Cannot execute %s\n", what != nullptr ? what : "");
}

BUILTIN_ROUTINE(F_ExecuteProgram) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    const char* program = ZOGetString(args, 0);
    const char* arguments = ZOGetString(args, 1);
    const bool wait = ZOGetBool(args, 2);
    // The program starts in the current folder of this process. A failed start turns the result
    // into -1; too few arguments leave it at 0.
    if (!Shell_RunProgram(program, arguments, Directory_GetCurrent().c_str(), wait)) {
        CannotExecute(program);
        RValue_SetReal(result, -1);
    }
}

BUILTIN_ROUTINE(F_ExecuteShell) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    const char* file = ZOGetString(args, 0);
    const char* arguments = ZOGetString(args, 1);
    // Returns 0 without a console line; -1 is kept for a file that Shell_Open could not open.
    if (file == nullptr) return;
    if (!Shell_Open(file, arguments, Directory_GetCurrent().c_str())) {
        CannotExecute(file);
        RValue_SetReal(result, -1);
    }
}

// Null when no hook is installed; the two callers then act as if there were no parameters.
const std::vector<std::string>* Parameters() {
    const PlatformHooks& hooks = Platform_Hooks();
    return hooks.parameters != nullptr ? hooks.parameters() : nullptr;
}

BUILTIN_ROUTINE(F_ParameterCount) {
    const std::vector<std::string>* tokens = Parameters();
    RValue_SetReal(result, tokens != nullptr ? static_cast<double>(tokens->size()) : 0);
}

BUILTIN_ROUTINE(F_ParameterString) {
    SetText(result, "");
    const std::vector<std::string>* tokens = Parameters();
    if (argc < 1 || tokens == nullptr) return;
    const int32_t index = ZOGetInt32(args, 0);
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. With 3
    // tokens the indexes 0 to 2 give a text and anything else leaves "".
    if (index >= 0 && static_cast<size_t>(index) < tokens->size())
        SetText(result, (*tokens)[static_cast<size_t>(index)]);
}

BUILTIN_ROUTINE(F_EnvironmentGetVariable) {
    std::string value;
    const char* name = NameArg(argc, args);
    // A script cannot tell an unset variable from one set to the empty text; both give "".
    SetText(result, name != nullptr && Platform_GetEnv(name, &value) ? value : "");
}

// Ties the name a script calls to its routine; a new routine needs a row here to be handed out by
// FileSystem_Builtins.
const BuiltinImpl kFileSystemBuiltins[] = {
    {"file_exists", F_FileExists},
    {"file_delete", F_FileDelete},
    {"file_rename", F_FileRename},
    {"file_copy", F_FileCopy},
    {"directory_exists", F_DirectoryExists},
    {"directory_create", F_DirectoryCreate},
    {"directory_destroy", F_DirectoryDestroy},
    {"file_find_first", F_FileFindFirst},
    {"file_find_next", F_FileFindNext},
    {"file_find_close", F_FileFindClose},
    {"file_attributes", F_FileAttributes},
    {"filename_name", F_FilenameName},
    {"filename_path", F_FilenamePath},
    {"filename_dir", F_FilenameDir},
    {"filename_drive", F_FilenameDrive},
    {"filename_ext", F_FilenameExt},
    {"filename_change_ext", F_FilenameChangeExt},
    {"execute_program", F_ExecuteProgram},
    {"execute_shell", F_ExecuteShell},
    {"parameter_count", F_ParameterCount},
    {"parameter_string", F_ParameterString},
    {"environment_get_variable", F_EnvironmentGetVariable},
};

} // namespace

BuiltinImplList FileSystem_Builtins() {
    return MakeBuiltinImplList(kFileSystemBuiltins);
}

// Lets code outside this file drop the search, whose state is local to it.
void FileSystem_EndSearch() {
    EndSearch();
}
