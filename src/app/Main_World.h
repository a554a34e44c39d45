// The world's services in the program: the queued game load of the step's first stage and of
// the new-room code -300, the path table's start-up reset, the motion-planning grids and the
// sprite table freed at shutdown, and the asset names of the resource tables.
#pragma once

#include "app/Main_Services.h"

// The step's queued game load, the run's load hook and the asset finders of the constants,
// installed once for the process.
void Main_InstallWorldHooks();
// The sections of a saved game other subsystems own: the cameras and the virtual buttons. Room
// layers have no section owner in this runner, so rooms are saved with no layers.
void Main_InstallGameSaveHooks();
// The built-in constants (and the platform's) for a game of that mode, replacing the table.
void Main_InitConstants(bool version2);
// The start-up step: the table for the mode of the game run last (version 1 before any).
bool Main_InitConstantsStep();
// Once a game file's header is read: the table is made again when the game's mode differs, so a
// version-2 game finds its version-2 names.
void Main_ConstantsForGame(bool version2);
// The mode the table was made for.
bool Main_ConstantsVersion2();

// The run globals of a new pass: the score, lives and health captions, score shown, lives and
// health hidden, score 0, lives -1, health 100, no cursor sprite, automatic drawing on, no room
// change pending, the application surface absent. Always true.
bool Run_InitCaptions();
// The end of a pass: the globals and the application surface as a new pass finds them, the
// global-scope instance released and the run state cleared.
void Main_FinalCleanup();
// The shutdown step of the instances: rooms still held and the instances of the id hash.
void Main_FreeInstances();

// The shutdown step of the timeline table: the timelines, then the paths.
void Main_FreeTimelinesAndPaths();
