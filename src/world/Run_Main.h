// The game's run: starting the game and its first room, one paced frame per turn of the main
// loop, and acting on the new-room code after the frame's step (switch room, restart, end,
// load a saved game). Owns the running-room table (one slot per room index, holding the
// running copy while it is current or while a persistent room is kept) and the carried list
// of persistent instances moving to the next room. Main thread only.
#pragma once

#include "world/World_Hooks.h"

#include <cstdint>
#include <vector>

class GameTimer;

class CInstance;
class CRunningRoom;

// New-room codes besides -1 (nothing) and room indices.
constexpr int32_t RUN_CODE_END_GAME = -100;
constexpr int32_t RUN_CODE_RESTART_GAME = -200;
constexpr int32_t RUN_CODE_LOAD_GAME = -300;
constexpr int32_t RUN_CODE_END_FATAL = -400;

// Window cursors the run asks for (the cursor built-ins' values).
constexpr int32_t RUN_CURSOR_DEFAULT = 0;
constexpr int32_t RUN_CURSOR_NONE = -1;
constexpr int32_t RUN_CURSOR_ARROW = -2;

// The frame wait's debug timing bar and profiler marker (the runner's own marker group).
constexpr uint32_t RUN_TIMING_WAIT_BAR_COLOUR = 0xFF804040;
constexpr const char RUN_TIMING_WAIT_BAR_NAME[] = "TimingWait";
constexpr int32_t RUN_PROFILER_ROOM_SPEED_SYNC = 20;
constexpr const char RUN_PROFILER_ROOM_SPEED_SYNC_NAME[] = "RoomSpeedSync";
// Debugger tag kind of a room switch.
constexpr int32_t RUN_DEBUG_TAG_ROOM_SWITCH = 2;

// What the run reads of the loaded game; the program sets it before Run_Start.
struct RunGameInfo {
    bool version2 = false;     // version-2 mode of the header
    uint8_t debug = 0;         // the header's debug byte
    bool hasGameSpeed = false; // the header sets a game speed
    double gameSpeed = 0.0;    // frames per second
    uint32_t drawColour = 0;   // the game's start draw colour
    bool showCursor = true;    // the options show the window cursor
};
void Run_SetGameInfo(const RunGameInfo& info);
const RunGameInfo& Run_GameInfo();

// The running flag: 1 while the main loop runs.
int Run_GetRunning();
void Run_SetRunning(int running);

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
// Makes the running copy of table slot `index` current (null when the slot is empty).
void Run_SetCurrentRoom(int32_t index);
// A loaded game's rooms: every running room held now is cleared and deleted, the table takes
// `rooms` (owned from now on; null slots stay empty) and slot `current` becomes current.
void Run_ReplaceRooms(std::vector<CRunningRoom*> rooms, int32_t current);
void Run_FreeCarried();

// Frame pacing (on by default) and "-manualvsync" (no wait at all).
void Run_SetFramePacing(bool on);
void Run_SetManualVSync(bool on);
bool Run_ManualVSync();
// "-profiledump": the profiler's dump file and seconds between reports (none and 0 by default).
void Run_SetProfileDump(const char* file, int32_t seconds);
// The debugger link holds the game: frames skip the step while it is set.
void Run_SetDebuggerPaused(bool paused);
bool Run_DebuggerPaused();
// Frames left before the device is reset after a display change (0: none pending): the
// display's countdown when the services name it, else the run's own.
void Run_SetDeviceResetCountdown(int32_t frames);
int32_t Run_DeviceResetCountdown();
// A fatal report's end of the game: sets the new-room code the frame acts on.
void Run_EndGameRequest(int32_t newRoomCode);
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

// Forgets the whole run state, the services and game info included (tests; the program starts
// with it empty).
void Run_Reset();
// Deletes every running room copy still held (with its instances), as the game's end does; the
// shutdown of a pass whose game never ended calls it.
void Run_FreeRooms();
// The run's part of a pass's final clean-up: rooms and carried instances gone, not running, no
// room change pending, the step counter, frame clock and game-speed timer back to their start.
// The services, the settings of the command line and the game info stay.
void Run_FinalCleanup();
