// Global built-in variables: the variables that describe the game as a whole (the running
// script's arguments, the room and its settings, score, lives and health, input, the clock,
// the event being performed, the last error).
//
// The state these variables own lives in one record (Variable_GlobalState). The rest belongs
// to the parts of the world that keep it, which the variables call directly: the running room
// (whose size, caption, speed, persistence, colour and backgrounds they read and write), the
// room command for room switches, the room order, the run's version-2 game-speed timer, the
// event dispatcher (no-more-lives and no-more-health for every instance) and the background
// resources. Views, input and window position, the clock and the platform's os_ variables
// belong to higher subsystems and are reached through world's hooks (GlobalVariableHooks); a
// hook left null gives the neutral answer stated beside it.
#pragma once

#include "core/Value_RValue.h"
#include "world/Object_Class.h"
#include "world/World_Hooks.h"

#include <cstdint>
#include <ctime>
#include <string>

class CRoom;
class ZOObjectBase;
struct GameHeader;

constexpr int32_t ARGUMENT_VARIABLE_COUNT = 16;
constexpr int32_t INSTANCE_ID_NONE = -4;

// Other events (type EVENT_OTHER) performed for every instance when lives or health run out.
constexpr int32_t EVENT_OTHER_NO_MORE_LIVES = 6;
constexpr int32_t EVENT_OTHER_NO_MORE_HEALTH = 9;

// The view variables in registration order; the view code answers for them.
enum class ViewVariable : int32_t {
    Enabled,
    Current,
    Visible,
    XView,
    YView,
    WView,
    HView,
    XPort,
    YPort,
    WPort,
    HPort,
    Angle,
    HBorder,
    VBorder,
    HSpeed,
    VSpeed,
    Object,
    SurfaceId,
    Camera,
};

struct GlobalVariableState {
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100;
    uint8_t show_score = 0, show_lives = 0, show_health = 0;
    uint8_t show_score_set = 0; // the program wrote show_score
    // Counted references (null: no text).
    RefString* caption_score = nullptr;
    RefString* caption_lives = nullptr;
    RefString* caption_health = nullptr;
    int32_t cursor_sprite = -1;
    int32_t transition_kind = 0;
    int32_t font_texture_page_size = 2048;
    // Game identity, from the game header.
    uint8_t debug_mode = 0;
    int32_t game_id = 0;
    std::string display_name;
    std::string project_name;
    std::string working_directory;
    bool working_directory_made = false;
    int32_t application_surface = -1;
    // Kept by the frame loop.
    int32_t fps = 0;
    float fps_real = 0;
};

GlobalVariableState& Variable_GlobalState();
// Releases the caption references and resets every field.
void Variable_GlobalState_Reset();

// The running room (null when none runs).
CRoom* Variable_Global_CurrentRoom();

// Takes the game id, names and debug flag of the header.
void Variable_Global_SetGameIdentity(const GameHeader& header);
// Makes the working directory from the game file's path once: the path up to and including
// its last '/' (else its last '\'), logged between two rules of '#'; empty without either.
void Run_InitWorkingDirectory(const char* gamePath);
// The directory part of an executable's path without a trailing separator.
std::string Variable_Global_ProgramDirectory(const std::string& executablePath);

// Registers the global variables in their fixed order (after the instance variables).
void BuiltinVars_RegisterGlobal();
// The id of the first global variable: the number of instance variables registered before it.
int32_t BuiltinVars_GlobalBoundary();
