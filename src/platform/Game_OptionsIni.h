// options.ini beside the game file: read once at load and kept for the run.
//
// The "Windows" section sets the graphics options below (read by the graphics start-up) and
// the frame loop's sleep margin; the "DEFAULT" section gives the allowed screen orientations
// (handed to a platform hook) and the "Debug" and "Trace" switches of the command line.
#pragma once

#include "platform/Main_Settings.h"
#include "platform/Platform_Ini.h"

#include <string>

// The options.ini beside the game file.
std::string Game_OptionsIniName(const std::string& game_file_name);

// The graphics options options.ini can set; the graphics start-up reads them.
struct WindowsOptions {
    bool create_textures_on_demand = false;
    VertexBufferMethod vertex_buffer_method = VertexBufferMethod::SharedBuffer;
    bool alternate_sync = false; // "-manualvsync" also switches it on
};

WindowsOptions& Options_Windows();

// The options file of the run (empty when there was none).
IniFile& Options_IniFile();

// One orientation entry of "DEFAULT": "True" is 1, "False" 0, else the value read as a
// number; -1 when the key is missing.
struct OrientationOptions {
    int landscape = -1;
    int landscape_flipped = -1;
    int portrait = -1;
    int portrait_flipped = -1;
};

// What receives the orientations read from the file; this platform has nothing to set, so the
// program's own does nothing. Tests put a recorder there; null puts the program's own back.
// Gives the one it replaces.
using OptionsOrientationHook = void (*)(const OrientationOptions& orientations);
OptionsOrientationHook Options_SetOrientationHook(OptionsOrientationHook hook);

// Reads the "Windows" section: "CreateTexturesOnDemand" always; "VertexBufferMethod" (0, 1 or 2)
// unless the command line chose a method (which is then copied here); "AlternateSyncMethod" only switches the setting
// on; "SleepMargin" (negative gives 0) goes to the frame timer unless the command line gave one. A missing key leaves
// its setting alone.
void Options_ReadIni(const IniFile& ini, const MainSettings& settings, WindowsOptions& windows);

// Reads the "DEFAULT" section: the orientations to the hook, "Debug" non-zero acts as "-debug"
// (debug display 2 and the physics failure hook) and "Trace" non-zero sets the trace flag.
void Options_ReadDefaults(const IniFile& ini, MainSettings& settings);

// When the options.ini beside `game_file_name` exists: logs "INIFile %s Exists, loading....",
// reads it into Options_IniFile() and applies both sections. False when there is none.
bool Options_LoadBeside(const std::string& game_file_name, MainSettings& settings);
