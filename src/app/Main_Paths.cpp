/*
 * Works out the program's paths through file-system calls and keeps the game's save prefix in the
 * program state.
 */
#include "app/Main_Paths.h"

#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "core/Console_Output.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

std::string Main_GetExecutablePath() {
    return File_ExecutablePath();
}

std::string Main_GetGameDirectory(const std::string& path) {
    size_t separator = path.rfind('/');
    // A backslash counts only when there is no slash at all: "a/b\c" gives "a/", and "a\b" also
    // gives "a/".
    if (separator == std::string::npos) separator = path.rfind('\\');
    if (separator == std::string::npos) return "./";
    return path.substr(0, separator) + "/";
}

std::string Main_AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    // This overload reports failure through the error code; the path then comes back unchanged.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    return absolute.lexically_normal().string();
}

std::string Main_SaveAreaFor(const char* gameName) {
    return LoadSave_SaveFolderFor(gameName);
}

std::string Main_GetSavePrefix() {
    MainProgramState& program = Main_ProgramState();
    if (program.savePrefix.empty()) {
        const RunnerServices& services = Main_Services();
        const char* name = services.Header_GetGameName ? services.Header_GetGameName() : "";
        std::string prefix = Main_SaveAreaFor(name);
        // An empty result is not stored, so the next call tries again, for example once a game
        // name is available.
        if (!prefix.empty()) {
            program.savePrefix = prefix;
            g_StartupConsole->Output("SavePrePend = %s\n", prefix.c_str());
        }
    }
    return program.savePrefix;
}
