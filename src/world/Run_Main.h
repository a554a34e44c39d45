// The game's run: starting the game and its first room, one paced frame per turn of the main
// loop, and acting on the new-room code after the frame's step (switch room, restart, end,
// load a saved game). Owns the running-room table (one slot per room index, holding the
// running copy while it is current or while a persistent room is kept) and the carried list
// of persistent instances moving to the next room. Main thread only.
#pragma once

#include <cstdint>

class GameTimer;

class CInstance;
class CRunningRoom;

// New-room codes besides -1 (nothing) and room indices.
constexpr int32_t RUN_CODE_END_GAME = -100;
constexpr int32_t RUN_CODE_RESTART_GAME = -200;
constexpr int32_t RUN_CODE_LOAD_GAME = -300;
constexpr int32_t RUN_CODE_END_FATAL = -400;

// The running flag: 1 while the main loop runs.
int Run_GetRunning();
void Run_SetRunning(int running);
// Frame begin and end around each step (the graphics layer installs them).
void Run_SetFrameHooks(void (*begin)(), void (*end)(bool present));

void Run_Start();
void Run_StartGame();
void Run_StartRoom(int32_t room, bool first);
void SwitchRoom(int32_t room);
void Run_EndRoom(bool game_end);
void Run_EndGame();
// One frame; returns the target rate in frames per second.
double Run_Frame();
// Acts on -300: the saved-game load is a hook until game saving exists.
void Run_LoadGameRequest();
void Run_SetLoadGameHook(void (*load)());
// Makes the running copy of table slot `index` current (null when the slot is empty).
void Run_SetCurrentRoom(int32_t index);
void Run_FreeCarried();

// Frame pacing (on by default) and "-manualvsync" (no wait at all).
void Run_SetFramePacing(bool on);
void Run_SetManualVSync(bool on);
// The target rate of the last frame and the frame rate of the last whole second.
double Run_TargetRate();
int32_t Run_FrameRate();
// The start time of the current frame, in clock microseconds.
int64_t Run_FrameStart();

// "-headless": the run ends once the first room is set up (before its Room Start events).
void Run_SetHeadless(bool on);

// Inspection of the run state.
int32_t Run_CurrentRoomIndex();
int32_t Run_RoomTableSize();
CRunningRoom* Run_RoomSlot(int32_t index);
int32_t Run_CarriedCount();

// The game-speed timer (version-2 games): its rate is the game speed in frames per second when
// the game sets one; frames and animations read it.
GameTimer& Run_GameSpeedTimer();
bool Run_HasGameSpeed();
void Run_SetHasGameSpeed(bool set);

// Forgets the whole run state (tests; the program starts with it empty).
void Run_Reset();
