// Global built-in variables: the variables that describe the game as a whole (the running
// script's arguments, the room and its settings, score, lives and health, input, the clock,
// the event being performed, the last error).
//
// The state these variables own lives in one record (Variable_GlobalState). What belongs to
// subsystems that keep it themselves is reached through hooks those subsystems install:
// - the room runtime hands out the running room (a CRoom whose size, caption, speed,
//   persistence, colour and backgrounds the variables read and write) and takes room switches;
// - the event dispatcher performs the no-more-lives and no-more-health events for every
//   instance (Event_PerformAll unless performAll replaces it);
// - the game-speed timer, views, input and window position, background resources, the clock
//   and the platform's os_ variables have their own hooks.
// A hook left null gives the neutral answer stated beside it.
#pragma once

#include "core/Value_RValue.h"
#include "world/Object_Class.h"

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

struct GlobalVariableHooks {
    // The running room (null hook or result: none; getters give 0, setters refuse).
    CRoom* (*currentRoom)();
    int32_t (*roomIndex)();          // null: -1
    void (*roomGoto)(int32_t index); // the room command: the switch happens at frame end
    int32_t (*roomFirst)();          // null: Room_First of the room table
    int32_t (*roomLast)();           // null: Room_Last of the room table
    // Version-2 game-speed timer: while gameSpeedActive answers true, room_speed is its rate.
    bool (*gameSpeedActive)();
    double (*gameSpeedGet)();
    void (*gameSpeedSet)(double framesPerSecond);
    // Performs an event for every instance (null: Event_PerformAll).
    void (*performAll)(int32_t type, int32_t number);
    // Size of a background resource; false when it does not exist (null: g_RoomBackgroundSize).
    bool (*backgroundSize)(int32_t index, int32_t* width, int32_t* height);
    // The view variables (null: they read 0 and take writes without effect).
    bool (*viewGet)(ViewVariable which, int32_t index, RValue& out);
    bool (*viewSet)(ViewVariable which, int32_t index, const RValue& value);
    // Mouse position in the room through the views (null: 0).
    double (*mouseX)();
    double (*mouseY)();
    // Input state of mouse device 0 and the keyboard (null getters: 0; null setters: nothing).
    int32_t (*mouseButton)();
    int32_t (*mouseLastButton)();
    void (*setMouseButton)(int32_t button);
    void (*setMouseLastButton)(int32_t button);
    int32_t (*key)();
    int32_t (*lastKey)();
    void (*setKey)(int32_t key);
    void (*setLastKey)(int32_t key);
    uint16_t (*lastChar)();
    void (*setLastChar)(int32_t byte);
    const char* (*keyboardString)();             // UTF-8; null result: ""
    void (*setKeyboardString)(const char* text); // null text: no text
    // The calendar time the current_ variables read (null: the local time of the system clock).
    void (*currentTime)(std::tm* out);
    // The relative flag of the action being performed (null: the dispatcher's flag).
    bool (*argumentRelative)();
    // Registers the platform's os_ and browser_ variables after the globals (null: none).
    void (*registerPlatform)();
    // The running game's save area, which game_save_id reads (null: "").
    std::string (*saveId)();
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

void Variable_Global_SetHooks(const GlobalVariableHooks& hooks);
const GlobalVariableHooks& Variable_Global_Hooks();
// The running room through the hooks (null without the hook or a room).
inline CRoom* Variable_Global_CurrentRoom() {
    const GlobalVariableHooks& hooks = Variable_Global_Hooks();
    return hooks.currentRoom != nullptr ? hooks.currentRoom() : nullptr;
}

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
