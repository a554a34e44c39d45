// The action library's registration side that all action files share (services, names, the
// relative arithmetic) and its motion and path actions.
#include "builtins/Builtin_Action_Internal.h"
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Support_Random.h"
#include "core/Support_Text.h"
#include "core/Value_Text.h"
#include "physics/MotionPlanning_Linear.h"
#include "world/Instance_Commands.h"
#include "world/Run_Main.h"

#include <cstring>

namespace {

// The keypad of action_move, bottom row first: a direction per position, or stop (-1).
constexpr float kMoveDirections[9] = {225, 270, 315, 180, -1, 0, 135, 90, 45};
// Passed by F_MoveRandom as the last argument of Builtin_MoveRandom, the same for every call.
constexpr int32_t MOVE_RANDOM_TRIES = 99;

// Eight action names in the table below share this empty body, so they resolve to a routine that
// ignores its arguments and leaves the result untouched.
BUILTIN_ROUTINE(F_Nothing) {}

// The flag is held by the event code, not here. Later actions read it back through
// Event_ActionRelative, so it has to be set before the action it is meant for. Without an argument
// it keeps its value.
BUILTIN_ROUTINE(F_SetRelative) {
    if (argc >= 1) Event_SetActionRelative(ZOGetBool(args, 0));
}

BUILTIN_ROUTINE(F_Move) {
    if (argc < 2) return;
    const char* directions = ZOGetString(args, 0);
    Direct_action_move(self, directions, ZOGetFloat(args, 1));
}

BUILTIN_ROUTINE(F_SetMotion) {
    if (argc < 2 || self == nullptr) return;
    const float direction = ZOGetFloat(args, 0), speed = ZOGetFloat(args, 1);
    // Relative hands direction and speed to AddMotion as one pair. Adding them one by one with
    // Action_Relative would sum the two angles, which is not the same as adding two motions.
    if (Event_ActionRelative()) {
        self->AddMotion(direction, speed);
    } else {
        self->SetDirection(direction);
        self->SetSpeed(speed);
    }
}

BUILTIN_ROUTINE(F_SetHSpeed) {
    if (argc >= 1 && self != nullptr) self->SetHSpeed(Action_Relative(ZOGetFloat(args, 0), self->hspeed));
}

BUILTIN_ROUTINE(F_SetVSpeed) {
    if (argc >= 1 && self != nullptr) self->SetVSpeed(Action_Relative(ZOGetFloat(args, 0), self->vspeed));
}

BUILTIN_ROUTINE(F_SetFriction) {
    if (argc >= 1 && self != nullptr) self->friction = Action_Relative(ZOGetFloat(args, 0), self->friction);
}

BUILTIN_ROUTINE(F_SetGravity) {
    if (argc < 2 || self == nullptr) return;
    // The sum is stored as it is, not brought back into 0 to 360: a direction of 270 with a
    // relative 180 becomes 450.
    self->gravity_direction = Action_Relative(ZOGetFloat(args, 0), self->gravity_direction);
    self->gravity = Action_Relative(ZOGetFloat(args, 1), self->gravity);
}

BUILTIN_ROUTINE(F_MovePoint) {
    if (argc < 3 || self == nullptr) return;
    const float x = Action_RelativeX(self, ZOGetFloat(args, 0)), y = Action_RelativeY(self, ZOGetFloat(args, 1));
    // Only the target point follows the relative flag; the speed is passed on as given.
    Command_MoveTowardsPoint(self, x, y, ZOGetFloat(args, 2));
}

BUILTIN_ROUTINE(F_MoveTo) {
    if (argc < 2 || self == nullptr) return;
    self->SetPosition(Action_RelativeX(self, ZOGetFloat(args, 0)), Action_RelativeY(self, ZOGetFloat(args, 1)));
}

BUILTIN_ROUTINE(F_MoveStart) {
    // Goes back to the stored start position and ignores the relative flag.
    if (self != nullptr) self->SetPosition(self->xstart, self->ystart);
}

BUILTIN_ROUTINE(F_MoveRandom) {
    if (argc >= 2) Builtin_MoveRandom(self, ZOGetInt32(args, 0), ZOGetInt32(args, 1), MOVE_RANDOM_TRIES);
}

BUILTIN_ROUTINE(F_Snap) {
    if (argc < 2) return;
    // The grid sizes are read as integers and only then turned into floats, so a fractional size
    // cannot reach the snap.
    Command_MoveSnap(self, static_cast<float>(ZOGetInt32(args, 0)), static_cast<float>(ZOGetInt32(args, 1)));
}

// Mode 0 horizontal, 1 vertical, 2 both; any other wraps neither.
BUILTIN_ROUTINE(F_Wrap) {
    if (argc < 1) return;
    const int32_t mode = ZOGetInt32(args, 0);
    Command_MoveWrap(self, mode == 0 || mode == 2, mode == 1 || mode == 2);
}

BUILTIN_ROUTINE(F_ReverseX) {
    if (self != nullptr) self->SetHSpeed(-self->hspeed);
}

BUILTIN_ROUTINE(F_ReverseY) {
    if (self != nullptr) self->SetVSpeed(-self->vspeed);
}

BUILTIN_ROUTINE(F_MoveContact) {
    if (argc < 3) return;
    Command_MoveContact(self, ZOGetFloat(args, 0), ZOGetFloat(args, 1), ZOGetBool(args, 2));
}

BUILTIN_ROUTINE(F_Bounce) {
    if (argc >= 2) Command_MoveBounce(self, ZOGetBool(args, 0), ZOGetBool(args, 1));
}

BUILTIN_ROUTINE(F_Path) {
    if (argc < 4 || self == nullptr) return;
    const int32_t path = ZOGetInt32(args, 0);
    const float speed = ZOGetFloat(args, 1);
    const int32_t end_action = ZOGetInt32(args, 2);
    // The relative choice comes from the action's own fourth argument, not from the shared flag,
    // and it is passed negated: a true argument arrives in StartPath as false.
    self->StartPath(path, speed, 1.0f, 0.0f, !ZOGetBool(args, 3), end_action);
}

BUILTIN_ROUTINE(F_PathEnd) {
    // A path is ended by starting path -1 at speed 0, so StartPath handles both cases.
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

BUILTIN_ROUTINE(F_PathPosition) {
    // While relative, a position of 0.25 with an argument of 0.5 passes 0.75 on. No range is
    // applied here, so a sum above 1 reaches SetPathPosition as it is.
    if (argc >= 1 && self != nullptr) self->SetPathPosition(Action_Relative(ZOGetFloat(args, 0), self->path_position));
}

BUILTIN_ROUTINE(F_PathSpeed) {
    if (argc >= 1 && self != nullptr) self->SetPathSpeed(Action_Relative(ZOGetFloat(args, 0), self->path_speed));
}

BUILTIN_ROUTINE(F_LinearStep) {
    // Set before the argument check, so a call with too few arguments still yields 0. It also
    // makes the result a real, which lets the last line overwrite only the number.
    RValue_SetReal(result, 0.0);
    if (argc < 4) return;
    const float x = Action_RelativeX(self, ZOGetFloat(args, 0)), y = Action_RelativeY(self, ZOGetFloat(args, 1));
    const float step = ZOGetFloat(args, 2);
    result.real = Motion_LinearStep(self, x, y, step, TARGET_ALL, ZOGetBool(args, 3)) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_PotentialStep) {
    RValue_SetReal(result, 0.0);
    if (argc < 4) return;
    const float x = Action_RelativeX(self, ZOGetFloat(args, 0)), y = Action_RelativeY(self, ZOGetFloat(args, 1));
    const float step = ZOGetFloat(args, 2);
    // The last argument counts as true when it is strictly above 0, so 0.25 is true and -1 is
    // false. F_LinearStep reads its own with ZOGetBool instead.
    result.real = Motion_PotentialStep(self, x, y, step, TARGET_ALL, ZOGetReal(args, 3) > 0.0) ? 1.0 : 0.0;
}

// Binds each action name to its routine. The routines are local to this file, so one that is
// missing from the table cannot be reached by name.
const BuiltinImpl kActionMotionBuiltins[] = {
    {"action_path_old", F_Nothing},
    {"action_draw_font", F_Nothing},
    {"action_draw_font_old", F_Nothing},
    {"action_fill_color", F_Nothing},
    {"action_fill_colour", F_Nothing},
    {"action_line_color", F_Nothing},
    {"action_line_colour", F_Nothing},
    {"action_highscore", F_Nothing},
    {"action_set_relative", F_SetRelative},
    {"action_move", F_Move},
    {"action_set_motion", F_SetMotion},
    {"action_set_hspeed", F_SetHSpeed},
    {"action_set_vspeed", F_SetVSpeed},
    {"action_set_gravity", F_SetGravity},
    {"action_set_friction", F_SetFriction},
    {"action_move_point", F_MovePoint},
    {"action_move_to", F_MoveTo},
    {"action_move_start", F_MoveStart},
    {"action_move_random", F_MoveRandom},
    {"action_snap", F_Snap},
    {"action_wrap", F_Wrap},
    {"action_reverse_xdir", F_ReverseX},
    {"action_reverse_ydir", F_ReverseY},
    {"action_move_contact", F_MoveContact},
    {"action_bounce", F_Bounce},
    {"action_path", F_Path},
    {"action_path_end", F_PathEnd},
    {"action_path_position", F_PathPosition},
    {"action_path_speed", F_PathSpeed},
    {"action_linear_step", F_LinearStep},
    {"action_potential_step", F_PotentialStep},
};

} // namespace

BuiltinImplList ActionMotion_Builtins() {
    return MakeBuiltinImplList(kActionMotionBuiltins);
}

// ---- shared by the action files ----------------------------------------------------------------

const char* Action_Name() {
    // The name comes from the builtin that is running now, so a call made outside any builtin gets
    // the fallback text.
    return g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "<unknown action>";
}

void Action_NotImplemented() {
    Error_Runtime("%s: not implemented", Action_Name());
}

// The '#' pass edits the finished text in place, so it must follow the append. The string takes
// its own copy before the buffer is freed.
std::string Action_Text(const RValue& value, bool hash_newlines) {
    TextBuffer buffer;
    TextBuffer_Init(buffer, 64);
    RValue_AppendText(buffer, value);
    if (hash_newlines) Text_ProcessHashNewlines(buffer.start, Run_GameInfo().version2);
    std::string text(buffer.start);
    TextBuffer_Free(buffer);
    return text;
}

// There is no argument count here, so callers must have checked for at least four. With self at
// (100, 50) and the flag set, 0, 0, 32, 32 becomes 100, 50, 132, 82.
ActionBox Action_ReadBox(const CInstance* self, const RValue* args) {
    return ActionBox{Action_RelativeX(self, ZOGetFloat(args, 0)), Action_RelativeY(self, ZOGetFloat(args, 1)),
                     Action_RelativeX(self, ZOGetFloat(args, 2)), Action_RelativeY(self, ZOGetFloat(args, 3))};
}

// ---- fast entries --------------------------------------------------------------------------------

void Direct_action_move(CInstance* self, const char* directions, float speed) {
    // Exactly nine characters are required because the drawn position indexes both this string and
    // kMoveDirections.
    if (directions == nullptr || std::strlen(directions) != 9) {
        Error_ReportRuntime("Wrong argument to action_move().", false);
        return;
    }
    // Without a '1' the loop below would never end, so this return must stay ahead of it. Self's
    // speed is left as it was.
    if (std::strchr(directions, '1') == nullptr || self == nullptr) return;
    self->SetSpeed(Action_Relative(speed, self->speed));
    int32_t position;
    // Draws again until a marked position comes up: "100000001" can only end at 0 or 8, giving 225
    // or 45. The number of random values used therefore varies between calls.
    do {
        position = static_cast<int32_t>(Random_Int(9));
    } while (directions[position] != '1');
    const float direction = kMoveDirections[position];
    // Only the centre, position 4, is negative. Position 5 has direction 0, a real direction, so
    // the test must not include zero. Stopping also undoes the speed set above.
    if (direction < 0.0f) {
        self->SetDirection(0.0f);
        self->SetSpeed(0.0f);
    } else {
        self->SetDirection(direction);
    }
}
