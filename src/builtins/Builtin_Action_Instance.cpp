// The action library's instance, sprite, sound, room, alarm, timeline, message, game-control,
// resource-replacement, condition and code actions.
#include "builtins/Builtin_Action_Internal.h"
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"

#include "builtins/Builtins_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Script_Table.h"
#include "core/Support_Random.h"
#include "core/Support_Timer.h"
#include "core/Value_Convert.h"
#include "resources/Sprite_Main.h"
#include "world/Game_Save.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Objects.h"
#include "world/Instance_Queries.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns the drag-and-drop actions on instances, sounds, rooms, timelines, dialogs, resources and
// conditions into calls on the world commands, on fields of the calling instance, or on services
// installed as hooks. A routine usually checks its argument count and self first, then its
// service, and then converts the arguments and acts. Condition actions write their answer into the
// result as 1 or 0. Creating, killing, playing a sound and comparing variables go through the
// Direct_ functions at the end, so the built-ins and the fast entries share one behaviour.
constexpr int32_t EVENT_CREATE = 0;
// The event numbers CreateForAction performs on a new instance; pre-create runs first despite its
// higher number.
constexpr int32_t EVENT_PRE_CREATE = 14;
// The script gets exactly this many arguments, after the script index, so action_execute_script
// needs six in all.
constexpr int32_t EXECUTE_SCRIPT_ARGUMENTS = 5;

// Negative numbers are turned down before the object table is asked.
bool ObjectExists(int32_t object) {
    return object >= 0 && Instance_Objects()->Lookup(object) != nullptr;
}

// Most conditions store 0 before their checks and call this only at the end, so an early return
// leaves the answer false.
void SetTruth(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

// ---- instances and sprites -----------------------------------------------------------------------

BUILTIN_ROUTINE(F_KillObject) {
    Direct_action_kill_object(self);
}

BUILTIN_ROUTINE(F_CreateObject) {
    if (argc < 3) return;
    // Converted in a statement of its own because C++ does not fix the order in which a call's
    // arguments are evaluated; this way the object is read before the coordinates.
    const int32_t object = ZOGetInt32(args, 0);
    Direct_action_create_object(self, object, ZOGetFloat(args, 1), ZOGetFloat(args, 2));
}

BUILTIN_ROUTINE(F_CreateObjectMotion) {
    if (argc < 5) return;
    const int32_t object = ZOGetInt32(args, 0);
    const float x = ZOGetFloat(args, 1), y = ZOGetFloat(args, 2);
    Direct_action_create_object_motion(self, object, x, y, ZOGetFloat(args, 3), ZOGetFloat(args, 4));
}

// One of four objects drawn at random until an existing one comes up; none existing: nothing.
BUILTIN_ROUTINE(F_CreateObjectRandom) {
    if (argc < 6) return;
    int32_t objects[4];
    bool any = false;
    // All four are read before drawing so that `any` is known; without one existing object the
    // loop below would never end.
    for (int i = 0; i < 4; ++i) {
        objects[i] = ZOGetInt32(args, i);
        any = any || ObjectExists(objects[i]);
    }
    if (!any) return;
    int32_t chosen;
    do {
        // Each draw picks an index from 0 to 3, and missing objects are drawn again, so the
        // existing entries stay equally likely. An object listed twice counts twice: with 5, 5, 7
        // and a missing one, 5 comes up two times in three.
        chosen = objects[Random_Int(4)];
    } while (!ObjectExists(chosen));
    Direct_action_create_object(self, chosen, ZOGetFloat(args, 4), ZOGetFloat(args, 5));
}

BUILTIN_ROUTINE(F_ChangeObject) {
    if (argc < 2) return;
    const int32_t object = ZOGetInt32(args, 0);
    Command_InstanceChange(self, object, ZOGetBool(args, 1));
}

BUILTIN_ROUTINE(F_KillPosition) {
    if (argc < 2) return;
    // Each coordinate is offset separately by self's place when the relative flag is set.
    Command_PositionDestroy(Action_RelativeX(self, ZOGetFloat(args, 0)), Action_RelativeY(self, ZOGetFloat(args, 1)));
}

BUILTIN_ROUTINE(F_SetSprite) {
    if (argc < 2 || self == nullptr) return;
    Command_InstanceSetSprite(self, ZOGetInt32(args, 0));
    const float scale = ZOGetFloat(args, 1);
    // One value scales both axes. Zero or less leaves the present scales alone, so it cannot be
    // used to mirror the sprite.
    if (scale > 0.0f) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

BUILTIN_ROUTINE(F_SpriteSet) {
    if (argc < 3 || self == nullptr) return;
    Command_InstanceSetSprite(self, ZOGetInt32(args, 0));
    const int32_t subimage = ZOGetInt32(args, 1);
    // A negative subimage keeps the current frame, while the speed below is set regardless.
    if (subimage >= 0) self->image_index = static_cast<float>(subimage);
    self->image_speed = ZOGetFloat(args, 2);
}

// Mirror 1 or 3 negates the x scale, 2 or 3 the y scale.
BUILTIN_ROUTINE(F_SpriteTransform) {
    if (argc < 4 || self == nullptr) return;
    self->SetImageXScale(ZOGetFloat(args, 0));
    self->SetImageYScale(ZOGetFloat(args, 1));
    self->SetImageAngle(ZOGetFloat(args, 2));
    const int32_t mirror = ZOGetInt32(args, 3);
    // The scales are stored first and then negated, so the mirror acts on the new values: scales 2
    // and 1 with mirror 3 end as -2 and -1, and an x scale of -2 with mirror 1 becomes 2.
    if (mirror == 1 || mirror == 3) self->SetImageXScale(-self->image_xscale);
    if (mirror == 2 || mirror == 3) self->SetImageYScale(-self->image_yscale);
}

BUILTIN_ROUTINE(F_SpriteColour) {
    if (argc < 2 || self == nullptr) return;
    // The cast keeps the bit pattern, so -1 becomes 0xFFFFFFFF.
    self->image_blend = static_cast<uint32_t>(ZOGetInt32(args, 0));
    self->image_alpha = ZOGetFloat(args, 1);
}

// ---- sounds --------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_Sound) {
    if (argc < 2) return;
    const int32_t sound = ZOGetInt32(args, 0);
    Direct_action_sound(sound, ZOGetBool(args, 1));
}

BUILTIN_ROUTINE(F_EndSound) {
    if (argc < 1) return;
    if (Builtins_Hooks().actions.soundStop == nullptr) return Action_NotImplemented();
    if (Builtins_Hooks().actions.soundStop(ZOGetInt32(args, 0)) == ActionSound::Missing) {
        Error_ReportRuntime("Trying to stop non-existing sound.", false);
    }
}

BUILTIN_ROUTINE(F_IfSound) {
    // Stored before any check, so too few arguments or a missing service still leave a proper
    // false.
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    if (Builtins_Hooks().actions.soundIsPlaying == nullptr) return Action_NotImplemented();
    SetTruth(result, Builtins_Hooks().actions.soundIsPlaying(ZOGetInt32(args, 0)));
}

// ---- rooms, alarms and timing --------------------------------------------------------------------

BUILTIN_ROUTINE(F_AnotherRoom) {
    if (argc >= 1) Command_RoomGoto(ZOGetInt32(args, 0));
}
BUILTIN_ROUTINE(F_CurrentRoom) {
    Command_RoomRestart();
}
BUILTIN_ROUTINE(F_PreviousRoom) {
    // No check for the first room is made here; F_IfPreviousRoom answers that question for the
    // game.
    Command_RoomGotoPrevious();
}
BUILTIN_ROUTINE(F_NextRoom) {
    Command_RoomGotoNext();
}

BUILTIN_ROUTINE(F_IfPreviousRoom) {
    // Compares with the first room in room order, so it is true everywhere except there.
    SetTruth(result, Run_CurrentRoomIndex() != Room_First());
}

BUILTIN_ROUTINE(F_IfNextRoom) {
    SetTruth(result, Run_CurrentRoomIndex() != Room_Last());
}

// Relative: added to the alarm when it is running (0 or more).
BUILTIN_ROUTINE(F_SetAlarm) {
    if (argc < 2 || self == nullptr) return;
    int32_t steps = ZOGetInt32(args, 0);
    const int32_t alarm = ZOGetInt32(args, 1);
    const int32_t current = self->GetAlarm(alarm);
    // An alarm at 10 set relatively to 5 becomes 15, while one at -1 simply becomes 5. The sum is
    // formed in 64 bits because overflow in signed 32-bit addition is undefined.
    if (Event_ActionRelative() && current >= 0) steps = static_cast<int32_t>(static_cast<int64_t>(steps) + current);
    self->SetAlarm(alarm, steps);
}

BUILTIN_ROUTINE(F_Sleep) {
    if (argc < 2) return;
    const double milliseconds = ZOGetReal(args, 0);
    if (ZOGetBool(args, 1)) {
        // All three services are tested before the first is called, so the redraw never stops
        // halfway with a frame left ended and no new one begun. If one is missing, the wait is
        // skipped too.
        if (Builtins_Hooks().actions.drawRoom == nullptr || Builtins_Hooks().actions.endFrame == nullptr ||
            Builtins_Hooks().actions.beginFrame == nullptr)
            return Action_NotImplemented();
        Builtins_Hooks().actions.drawRoom();
        // The frame is ended before the wait so that the room just drawn is presented during it;
        // beginFrame then opens a frame for whatever is drawn next.
        Builtins_Hooks().actions.endFrame(true);
        Builtins_Hooks().actions.beginFrame();
    }
    // Milliseconds become whole microseconds, so 2.5 gives 2500. The bounds of -1 and 1e15 in the
    // next statement are applied before the cast, because converting a double too large for
    // int64_t is undefined.
    const double microseconds = std::nearbyint(milliseconds * 1000.0);
    // Timing_Sleep returns at once for 0 or less and waits at most three seconds.
    Timing_Sleep(microseconds > 1e15 ? static_cast<int64_t>(1e15) : static_cast<int64_t>(std::max(microseconds, -1.0)));
}

BUILTIN_ROUTINE(F_SetTimeline) {
    if (argc < 2 || self == nullptr) return;
    self->timeline_index = ZOGetInt32(args, 0);
    self->timeline_position = ZOGetFloat(args, 1);
    // Starts the timeline at once, unlike F_TimelineSet, and leaves its speed and looping as they
    // were.
    self->timeline_running = 1;
}

BUILTIN_ROUTINE(F_SetTimelinePosition) {
    // With the relative flag the argument is added to the current position: 5 at position 20 gives
    // 25.
    if (argc >= 1 && self != nullptr)
        self->timeline_position = Action_Relative(ZOGetFloat(args, 0), self->timeline_position);
}

BUILTIN_ROUTINE(F_SetTimelineSpeed) {
    if (argc >= 1 && self != nullptr) self->timeline_speed = Action_Relative(ZOGetFloat(args, 0), self->timeline_speed);
}

// Running when `start` is 0 (start immediately), looping when `loop` is 1.
BUILTIN_ROUTINE(F_TimelineSet) {
    if (argc < 4 || self == nullptr) return;
    self->timeline_index = ZOGetInt32(args, 0);
    self->timeline_position = ZOGetFloat(args, 1);
    // The argument is inverted: 0 sets the running flag and any other value clears it.
    self->timeline_running = ZOGetInt32(args, 2) == 0 ? 1 : 0;
    self->timeline_loop = ZOGetInt32(args, 3) == 1 ? 1 : 0;
}

BUILTIN_ROUTINE(F_TimelineStart) {
    if (self != nullptr) self->timeline_running = 1;
}
// Keeps the position, so F_TimelineStart goes on from the same place.
BUILTIN_ROUTINE(F_TimelinePause) {
    if (self != nullptr) self->timeline_running = 0;
}
// Rewinds as well as halting, but keeps the timeline index, so a later start plays the same
// timeline from 0.
BUILTIN_ROUTINE(F_TimelineStop) {
    if (self == nullptr) return;
    self->timeline_position = 0.0f;
    self->timeline_running = 0;
}

// ---- messages and game control -------------------------------------------------------------------

void ClearInput() {
    if (World_Hooks().run.inputClear != nullptr) World_Hooks().run.inputClear();
}

BUILTIN_ROUTINE(F_Message) {
    if (argc < 1) return;
    if (Builtins_Hooks().actions.showMessage == nullptr) return Action_NotImplemented();
    // The text is a temporary that lives until the call returns, so the service must not keep the
    // pointer.
    Builtins_Hooks().actions.showMessage(Action_Text(args[0], true).c_str());
    ClearInput();
}

// Shows nothing; clearing the input is its whole effect.
BUILTIN_ROUTINE(F_ShowInfo) {
    ClearInput();
}

BUILTIN_ROUTINE(F_ActionShowVideo) {
    if (argc < 3) return;
    if (Builtins_Hooks().actions.showVideo == nullptr) return Action_NotImplemented();
    const char* file = ZOGetString(args, 0);
    const bool full = ZOGetBool(args, 1), loop = ZOGetBool(args, 2);
    // A null name is passed as an empty string, so the service need not expect null here.
    if (!Builtins_Hooks().actions.showVideo(file != nullptr ? file : "", full, loop)) {
        Error_ReportRuntime("Video file not found (or name too long).", false);
    }
}

BUILTIN_ROUTINE(F_EndGame) {
    Direct_game_end();
}
BUILTIN_ROUTINE(F_RestartGame) {
    Direct_game_restart();
}

BUILTIN_ROUTINE(F_SaveGame) {
    if (argc >= 1) GameSave_File(ZOGetString(args, 0));
}

BUILTIN_ROUTINE(F_LoadGame) {
    if (argc >= 1) GameLoad_File(ZOGetString(args, 0));
}

// The checks every replacement makes: the resource exists, the file exists.
bool ReplaceChecks(bool exists, const char* file) {
    // The resource is checked first, so when both are missing only this report appears.
    if (!exists) {
        Error_ReportRuntime("Trying to replace non-existing resource.", false);
        return false;
    }
    // Calls fileExists without testing the hook, so each caller must have done that already. The
    // null test comes first and keeps a null name from the service.
    if (file == nullptr || !Builtins_Hooks().actions.fileExists(file)) {
        Error_ReportRuntime("File does not exist.", false);
        return false;
    }
    return true;
}

BUILTIN_ROUTINE(F_ReplaceSprite) {
    if (argc < 3) return;
    // Both hooks are tested first because ReplaceChecks calls fileExists unguarded.
    if (Builtins_Hooks().actions.fileExists == nullptr || Builtins_Hooks().actions.spriteReplace == nullptr)
        return Action_NotImplemented();
    const int32_t sprite = ZOGetInt32(args, 0);
    const char* file = ZOGetString(args, 1);
    // Sprites are asked for directly from their table, while sounds and backgrounds go through a
    // service.
    if (ReplaceChecks(Sprite_Exists(sprite), file))
        Builtins_Hooks().actions.spriteReplace(sprite, file, ZOGetInt32(args, 2));
}

BUILTIN_ROUTINE(F_ReplaceSound) {
    if (argc < 2) return;
    if (Builtins_Hooks().actions.fileExists == nullptr || Builtins_Hooks().actions.soundExists == nullptr ||
        Builtins_Hooks().actions.soundReplace == nullptr) {
        return Action_NotImplemented();
    }
    const int32_t sound = ZOGetInt32(args, 0);
    const char* file = ZOGetString(args, 1);
    // The existence call is evaluated before ReplaceChecks runs, which is why soundExists must be
    // tested above along with the others.
    if (ReplaceChecks(Builtins_Hooks().actions.soundExists(sound), file))
        Builtins_Hooks().actions.soundReplace(sound, file);
}

BUILTIN_ROUTINE(F_ReplaceBackground) {
    if (argc < 2) return;
    if (Builtins_Hooks().actions.fileExists == nullptr || Builtins_Hooks().actions.backgroundExists == nullptr ||
        Builtins_Hooks().actions.backgroundReplace == nullptr) {
        return Action_NotImplemented();
    }
    const int32_t background = ZOGetInt32(args, 0);
    const char* file = ZOGetString(args, 1);
    if (ReplaceChecks(Builtins_Hooks().actions.backgroundExists(background), file))
        Builtins_Hooks().actions.backgroundReplace(background, file);
}

// ---- conditions ----------------------------------------------------------------------------------

// The result is the argument itself, of whatever kind.
BUILTIN_ROUTINE(F_If) {
    if (argc >= 1) RValue_Assign(result, args[0]);
}

template <bool Collision>
BUILTIN_ROUTINE(F_IfPlace) {
    // Too few arguments or no self leave both forms false: the collision form does not turn that
    // into true.
    RValue_SetReal(result, 0.0);
    if (argc < 3 || self == nullptr) return;
    const float x = Action_RelativeX(self, ZOGetFloat(args, 0)), y = Action_RelativeY(self, ZOGetFloat(args, 1));
    // Argument 2 picks the test, PlaceEmpty when true and PlaceFree when false. The collision form
    // then negates whichever answer came back, so at one place and with one flag the two actions
    // always disagree.
    const bool free = ZOGetBool(args, 2) ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y);
    SetTruth(result, Collision ? !free : free);
}

BUILTIN_ROUTINE(F_IfObject) {
    RValue_SetReal(result, 0.0);
    if (argc < 3 || self == nullptr) return;
    const int32_t object = ZOGetInt32(args, 0);
    // Only the position can be relative; the object number is used as given.
    const float x = Action_RelativeX(self, ZOGetFloat(args, 1)), y = Action_RelativeY(self, ZOGetFloat(args, 2));
    SetTruth(result, Command_PlaceMeeting(self, object, x, y));
}

// Operation 1: less, 2: more, anything else: equal.
bool CompareNumber(double value, double number, int32_t operation) {
    if (operation == 1) return value < number;
    if (operation == 2) return value > number;
    return value == number;
}

BUILTIN_ROUTINE(F_IfNumber) {
    RValue_SetReal(result, 0.0);
    if (argc < 3) return;
    // The count is a whole number, so comparing it for equality with 2.5 is always false, while
    // 'more' with 2.5 holds from three instances up.
    const int32_t count = Command_InstanceNumber(ZOGetInt32(args, 0));
    const double number = ZOGetReal(args, 1);
    SetTruth(result, CompareNumber(count, number, ZOGetInt32(args, 2)));
}

BUILTIN_ROUTINE(F_IfQuestion) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    if (Builtins_Hooks().actions.showQuestion == nullptr) return Action_NotImplemented();
    SetTruth(result, Builtins_Hooks().actions.showQuestion(Action_Text(args[0], true).c_str()));
    ClearInput();
}

// A die of `sides` sides shows 1: always for one side or fewer.
BUILTIN_ROUTINE(F_IfDice) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const double sides = ZOGetReal(args, 0);
    // Written as a negation so that a NaN, for which every comparison is false, also ends here.
    if (!(sides > 1.0)) {
        // Setting the field alone is enough because the result was made a real at the top.
        result.real = 1.0;
        return;
    }
    // Works in thousandths so that fractional sides count: 6 sides draw from 6000 and pass up to
    // 1000, about one in six, and 2.5 sides draw from 2500, about two in five.
    const double range = std::nearbyint(sides * 1000.0);
    // Capped before the cast, since converting a double beyond the int32_t range is undefined.
    const int32_t n = range >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(range);
    SetTruth(result, Random_Int(n) <= 1000);
}

BUILTIN_ROUTINE(F_IfMouse) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    if (Builtins_Hooks().actions.mouseDown == nullptr || Builtins_Hooks().actions.mouseReleased == nullptr ||
        Builtins_Hooks().actions.mouseButton == nullptr) {
        return Action_NotImplemented();
    }
    const int32_t button = ZOGetInt32(args, 0);
    if (button >= 1 && button <= 3) {
        // The release counts as well as the hold, so the condition is still true in the step in
        // which the button goes up.
        SetTruth(result, Builtins_Hooks().actions.mouseDown(button) || Builtins_Hooks().actions.mouseReleased(button));
    } else {
        // Any number outside 1..3 asks the opposite question: true when no button is held.
        SetTruth(result, Builtins_Hooks().actions.mouseButton() == 0);
    }
}

BUILTIN_ROUTINE(F_IfAligned) {
    RValue_SetReal(result, 0.0);
    if (argc < 2 || self == nullptr) return;
    // Both axes have to lie on their own grid step: argument 0 is for x, argument 1 for y.
    SetTruth(result, Builtin_OnGrid(self->x, ZOGetReal(args, 0)) && Builtin_OnGrid(self->y, ZOGetReal(args, 1)));
}

BUILTIN_ROUTINE(F_IfVariable) {
    RValue_SetReal(result, 0.0);
    if (argc < 3) return;
    SetTruth(result, Direct_action_if_variable(args[0], args[1], ZOGetInt32(args, 2)));
}

// ---- code ----------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_ExecuteScript) {
    if (argc < 1 + EXECUTE_SCRIPT_ARGUMENTS) return;
    const int32_t script = ZOGetInt32(args, 0);
    // A script that does not exist is skipped without a report; only a failing run is reported.
    if (!Script_Exists(script)) return;
    RValue copies[EXECUTE_SCRIPT_ARGUMENTS];
    // Copies are made because the script uses up what it is given, while args still belongs to
    // this routine's caller.
    for (int i = 0; i < EXECUTE_SCRIPT_ARGUMENTS; ++i) copies[i] = RValue_Copy(args[1 + i]);
    // The script consumes the copies.
    if (!Script_Perform(script, self, other, EXECUTE_SCRIPT_ARGUMENTS, result, copies)) {
        // Passes on the text of the error that stopped the script.
        Error_ReportRuntime(Error_LastText(), false);
    }
}

// The running event again, as the parent of the object it belongs to.
BUILTIN_ROUTINE(F_Inherited) {
    const CurrentEvent event = Event_Current();
    // The parent is that of the object whose event is running, not of self's own object. With a
    // child of B and B a child of A, the action inside B's event goes on to A; starting from self
    // would come back to B for ever.
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || objects->Lookup(event.object) == nullptr) return;
    const int32_t parent = objects->ParentOf(event.object);
    // A negative parent means there is none, and then the action does nothing.
    if (parent < 0 || objects->Lookup(parent) == nullptr) return;
    Event_PerformObject(self, other, parent, event.type, event.number);
}

// Names to routines; both spellings of colour share one, and action_if_empty and
// action_if_collision are the two instances of F_IfPlace.
const BuiltinImpl kActionInstanceBuiltins[] = {
    {"action_set_sprite", F_SetSprite},
    {"action_kill_object", F_KillObject},
    {"action_create_object", F_CreateObject},
    {"action_create_object_motion", F_CreateObjectMotion},
    {"action_create_object_random", F_CreateObjectRandom},
    {"action_change_object", F_ChangeObject},
    {"action_kill_position", F_KillPosition},
    {"action_sprite_set", F_SpriteSet},
    {"action_sprite_transform", F_SpriteTransform},
    {"action_sprite_color", F_SpriteColour},
    {"action_sprite_colour", F_SpriteColour},
    {"action_sound", F_Sound},
    {"action_end_sound", F_EndSound},
    {"action_if_sound", F_IfSound},
    {"action_another_room", F_AnotherRoom},
    {"action_current_room", F_CurrentRoom},
    {"action_previous_room", F_PreviousRoom},
    {"action_next_room", F_NextRoom},
    {"action_if_previous_room", F_IfPreviousRoom},
    {"action_if_next_room", F_IfNextRoom},
    {"action_set_alarm", F_SetAlarm},
    {"action_sleep", F_Sleep},
    {"action_set_timeline", F_SetTimeline},
    {"action_set_timeline_position", F_SetTimelinePosition},
    {"action_set_timeline_speed", F_SetTimelineSpeed},
    {"action_timeline_set", F_TimelineSet},
    {"action_timeline_start", F_TimelineStart},
    {"action_timeline_pause", F_TimelinePause},
    {"action_timeline_stop", F_TimelineStop},
    {"action_message", F_Message},
    {"action_show_info", F_ShowInfo},
    {"action_show_video", F_ActionShowVideo},
    {"action_end_game", F_EndGame},
    {"action_restart_game", F_RestartGame},
    {"action_save_game", F_SaveGame},
    {"action_load_game", F_LoadGame},
    {"action_replace_sprite", F_ReplaceSprite},
    {"action_replace_sound", F_ReplaceSound},
    {"action_replace_background", F_ReplaceBackground},
    {"action_if_empty", F_IfPlace<false>},
    {"action_if_collision", F_IfPlace<true>},
    {"action_if", F_If},
    {"action_if_number", F_IfNumber},
    {"action_if_object", F_IfObject},
    {"action_if_question", F_IfQuestion},
    {"action_if_dice", F_IfDice},
    {"action_if_mouse", F_IfMouse},
    {"action_if_aligned", F_IfAligned},
    {"action_execute_script", F_ExecuteScript},
    {"action_inherited", F_Inherited},
    {"action_if_variable", F_IfVariable},
};

} // namespace

BuiltinImplList ActionInstance_Builtins() {
    return MakeBuiltinImplList(kActionInstanceBuiltins);
}

// ---- fast entries --------------------------------------------------------------------------------

void Direct_action_kill_object(CInstance* self) {
    // The destroy_done test keeps a kill action inside the instance's own destruction from
    // starting it a second time.
    if (self != nullptr && !self->destroy_done) Command_InstanceDestroy(self);
}

namespace {
// The shared part of the two creations: the place (relative to self), the instance, and an
// extra set-up before its events.
template <typename Prepare>
CInstance* CreateForAction(CInstance* self, int32_t object, float x, float y, Prepare prepare) {
    // Checked before the room, so a bad object number is reported even when no room is current.
    if (!ObjectExists(object)) {
        char message[256];
        std::snprintf(message, sizeof message, "Creating instance for non-existing object: %d",
                      static_cast<int>(object));
        Error_ReportRuntime(message, false);
        return nullptr;
    }
    CRunningRoom* room = Room_Current();
    // Without a current room there is nowhere to create the instance; the answer is null with no
    // report.
    if (room == nullptr) return nullptr;
    // The offset comes from self, the calling instance, and is worked out before the new one
    // exists.
    CInstance* made = room->CreateInstance(Action_RelativeX(self, x), Action_RelativeY(self, y), object);
    // Runs before the events so that the Create code already sees the speed and direction, and may
    // replace them.
    prepare(made);
    // Pre-create must come before Create. The new instance is passed as both self and other, not
    // the instance that ran the action.
    Event_Perform(made, made, EVENT_PRE_CREATE, 0);
    Event_Perform(made, made, EVENT_CREATE, 0);
    // Set only after both events have returned, so during them the instance still counts as
    // unfinished.
    made->create_done = 1;
    return made;
}
} // namespace

CInstance* Direct_action_create_object(CInstance* self, int32_t object, float x, float y) {
    // Needs no extra set-up, hence the empty function.
    return CreateForAction(self, object, x, y, [](CInstance*) {});
}

CInstance* Direct_action_create_object_motion(CInstance* self, int32_t object, float x, float y, float speed,
                                              float direction) {
    return CreateForAction(self, object, x, y, [speed, direction](CInstance* made) {
        // Speed and direction are taken as given even when the relative flag is set; that flag
        // affects only the position.
        made->SetSpeed(speed);
        made->SetDirection(direction);
    });
}

void Direct_action_sound(int32_t sound, bool loop) {
    // action_sound goes through here as well, so both entries give the same reports.
    if (Builtins_Hooks().actions.soundPlay == nullptr) return Action_NotImplemented();
    if (Builtins_Hooks().actions.soundPlay(sound, loop) == ActionSound::Missing)
        Error_ReportRuntime("Trying to play non-existing sound.", false);
}

bool Direct_action_if_variable(const RValue& a, const RValue& b, int32_t operation) {
    // One comparison serves all operations, with values within the epsilon meant to count as
    // equal. For 3 and 5, c is below 0, so operations 1 and 3 hold and 2, 4 and the default do
    // not.
    const int c = RValue_Compare(a, b, g_MathEpsilon);
    switch (operation) {
    case 1:
        return c < 0;
    case 2:
        return c > 0;
    case 3:
        return c <= 0;
    case 4:
        return c >= 0;
    // Takes 0 and any number outside 1..4 as a test for equality.
    default:
        return c == 0;
    }
}
