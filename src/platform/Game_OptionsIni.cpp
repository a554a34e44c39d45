/*
 * Finds options.ini in the game file's folder, parses it into one shared IniFile and turns its
 * keys into graphics options, the timer's sleep margin, screen orientations and debug switches.
 * Options_LoadBeside drives the work: it reads the text, fills the object behind Options_IniFile,
 * then runs Options_ReadIni and Options_ReadDefaults on it. Results land in the shared
 * WindowsOptions, the caller's MainSettings, the frame timer and the orientation hook. A hook has
 * to be set before the load to receive the orientations.
 */
#include "platform/Game_OptionsIni.h"

#include "core/Console_Output.h"
#include "core/Support_Timer.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void IgnoreOrientations(const OrientationOptions&) {}

// A backslash is looked for only when the name has no '/' at all; npos means a bare file name.
size_t OptionsLastSeparator(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash != std::string::npos ? slash : name.rfind('\\');
}

// The whole file as text; false when it cannot be opened or read.
bool ReadText(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
    // fread gives 0 both at the end and on an error, so ferror tells them apart; text may already
    // hold part of the file by then.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

int ReadOrientation(const IniFile& ini, const char* key) {
    const char* value = ini.ReadString("DEFAULT", key, nullptr);
    if (value == nullptr) return -1;
    // The match is case-sensitive: "true" goes on to Ini_ParseInt.
    if (std::strcmp(value, "True") == 0) return 1;
    if (std::strcmp(value, "False") == 0) return 0;
    return Ini_ParseInt(value);
}

// Never null, because the setter swaps null for IgnoreOrientations, so Options_ReadDefaults calls
// it unchecked.
OptionsOrientationHook s_orientationHook = IgnoreOrientations;

} // namespace

OptionsOrientationHook Options_SetOrientationHook(OptionsOrientationHook hook) {
    const OptionsOrientationHook previous = s_orientationHook;
    s_orientationHook = hook != nullptr ? hook : IgnoreOrientations;
    return previous;
}

std::string Game_OptionsIniName(const std::string& game_file_name) {
    size_t separator = OptionsLastSeparator(game_file_name);
    if (separator == std::string::npos) return "options.ini";
    // "games/demo/game.win" splits at index 10 and gives "games/demo/options.ini"; "/game.win"
    // splits at 0 and gives "/options.ini".
    return game_file_name.substr(0, separator) + "/options.ini";
}

WindowsOptions& Options_Windows() {
    static WindowsOptions options;
    return options;
}

IniFile& Options_IniFile() {
    static IniFile file;
    return file;
}

void Options_ReadIni(const IniFile& ini, const MainSettings& settings, WindowsOptions& windows) {
    if (ini.FindKey("Windows", "CreateTexturesOnDemand") != nullptr) {
        windows.create_textures_on_demand = ini.ReadInt("Windows", "CreateTexturesOnDemand", 0) != 0;
    }
    if (settings.vertexBufferMethodFromCommandLine) {
        windows.vertex_buffer_method = settings.vertexBufferMethod;
    } else if (ini.FindKey("Windows", "VertexBufferMethod") != nullptr) {
        const int method = ini.ReadInt("Windows", "VertexBufferMethod", 0);
        // A value such as 3 keeps the current method; the cast would otherwise make an enum value
        // with no name.
        if (method >= 0 && method <= 2) windows.vertex_buffer_method = static_cast<VertexBufferMethod>(method);
    }
    if (!windows.alternate_sync && ini.ReadInt("Windows", "AlternateSyncMethod", 0) != 0) {
        windows.alternate_sync = true;
    }
    if (!settings.sleepMarginFromCommandLine && ini.FindKey("Windows", "SleepMargin") != nullptr) {
        Timing_SetSleepMargin(ini.ReadInt("Windows", "SleepMargin", 0));
    }
}

void Options_ReadDefaults(const IniFile& ini, MainSettings& settings) {
    OrientationOptions orientations;
    orientations.landscape = ReadOrientation(ini, "OrientLandscape");
    orientations.landscape_flipped = ReadOrientation(ini, "OrientLandscapeFlipped");
    orientations.portrait = ReadOrientation(ini, "OrientPortrait");
    orientations.portrait_flipped = ReadOrientation(ini, "OrientPortraitFlipped");
    s_orientationHook(orientations);
    if (ini.ReadInt("DEFAULT", "Debug", 0) != 0) {
        settings.debugDisplay = 2;
        settings.physicsFailureHook = true;
    }
    if (ini.ReadInt("DEFAULT", "Trace", 0) != 0) settings.trace = true;
}

bool Options_LoadBeside(const std::string& game_file_name, MainSettings& settings) {
    const std::string name = Game_OptionsIniName(game_file_name);
    if (access(name.c_str(), R_OK) != 0) return false;
    g_StartupConsole->Output("INIFile %s Exists, loading....\n", name.c_str());
    std::string text;
    IniFile& ini = Options_IniFile();
    // A file that passes the access test but fails to read counts as empty, so no half-read
    // options apply and the load still returns true.
    if (!ReadText(name, &text)) text.clear();
    ini.OpenPreloaded(name.c_str(), text);
    // The virtual-button sections ("IO_VIRTUAL_BUTTONS" and "IO_BUTTON_%d") are read from
    // Options_IniFile() by the input layer's virtual buttons when it creates them.
    WindowsOptions& windows = Options_Windows();
    if (settings.manualVsync) windows.alternate_sync = true;
    // This may set the timer's margin, so it must come before the margin is read back below.
    Options_ReadIni(ini, settings, windows);
    // The settings record follows, so that applying the settings again keeps the file's margin.
    if (!settings.sleepMarginFromCommandLine) settings.sleepMargin = Timing_GetSleepMargin();
    Options_ReadDefaults(ini, settings);
    return true;
}
