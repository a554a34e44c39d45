// What the menu tests share: a started game with doubles in place of the runner's built-ins for
// room changes, activation and the program's end, released keys, and readings of the call log.
#pragma once

#include "game/Game_Harness.h"

#include "Game_Assets.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CInstance;

// Harness options with the instance doubles, room_goto through the room command, activation
// by the instance's flag, and recording doubles in place of the sound built-ins the menus call.
HarnessOptions MenuHarnessOptions();

// From now on the drawing calls the menu tests check are written into the call log before they
// run (the drawing family is real, so its calls leave no other trace the tests can read).
void FollowMenuDrawing();

// The game started (its drawing followed, FollowMenuDrawing) and moved to `room` (the intro that
// would lead there belongs to the controllers); null when it did not start.
std::unique_ptr<GameHarness> StartInRoom(int32_t room, HarnessOptions options = MenuHarnessOptions());

// Sets `mode`. For "read" the game is also given what a replay under way holds: a loaded input of
// empty frames reaching well past the current frame, and the current frame's controls (none held),
// so that the playback neither runs out of input nor reads controls that were never loaded.
void SetMode(const char* mode);

// Holds the keys for one step and lets them go in the next, so that they read as released in
// that second step; the call log is cleared first.
void ReleaseKeys(GameHarness& game, std::initializer_list<int> keys);

// Calls in the log that start with the text.
std::vector<std::string> CallsStartingWith(const std::string& prefix);
int CountCalls(const std::string& call);

double Number(CInstance* instance, InstanceSlot slot);
bool Alive(GameHarness& game, CInstance* instance);
// The only instance of the object; null (and a test failure) when there is not exactly one.
CInstance* Only(GameHarness& game, int32_t object);

// The transitions the menus start (to the title and into the game room) and removes them.
size_t MenuTransitions(GameHarness& game);
void RemoveMenuTransitions(GameHarness& game);

// The sound starts of sfx_play for a sound (audio_play_sound(sound, 10, 0)).
int SoundStarts(int sound);
