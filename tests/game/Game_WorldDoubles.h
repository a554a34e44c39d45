// Doubles for the world and drawing built-ins the control and item code calls: they take the
// place of the runner's built-ins of those names (HarnessOptions::builtins). The instance
// ones answer from the running world through its own commands; the surface ones keep a small
// table of made surfaces and record every call into Harness_CallLog() as the recording doubles
// do, so that a test sees the order of the drawing calls around them.
#pragma once

#include "game/Game_Harness.h"

#include <initializer_list>
#include <vector>

// instance_number, instance_find, instance_create, instance_exists, instance_destroy,
// collision_rectangle, room_goto, and the surface built-ins.
// instance_find answers from the attached harness.
std::vector<BuiltinImpl> WorldDoubles();
void WorldDoubles_Attach(GameHarness* game);
// The collision stage's pair table while the world leaves it unset: each item object with the
// collection box (object 35), by the instances' masks. Uninstall puts the empty table back.
void WorldDoubles_InstallItemCollisions();
void WorldDoubles_UninstallCollisions();
// View 0's region and the view being drawn, answered through the global variable hooks while
// the views family leaves them unanswered (installed over the running game's hooks; Uninstall
// puts those back).
struct ViewDouble {
    double x = 0, y = 0, w = 640, h = 480;
    double current = 0;
    bool operator==(const ViewDouble&) const = default;
};
ViewDouble& WorldDoubles_View();
void WorldDoubles_InstallViews();
void WorldDoubles_UninstallViews();
// The sound calls the control code makes (audio_play_sound, audio_stop_all, audio_group_load)
// go into the call log as the recording doubles write them, whether or not the audio family
// answers them (its answer is kept). Call after Start().
void WorldDoubles_RecordSounds();
// The same for any built-ins by name.
void WorldDoubles_Record(std::initializer_list<const char*> names);
// Every surface made so far is lost (as a graphics device may lose them).
void WorldDoubles_LoseSurfaces();
// How many surfaces exist now.
int WorldDoubles_LiveSurfaces();
