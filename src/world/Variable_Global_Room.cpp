// The room variables: the current room, its size, caption, speed and persistence, the
// instances of its active list, and the transition settings that have no effect.
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Support_Timer.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Chunk.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Global_Tables.h"

// Answers the room variables from the running room, the room order, the active instance list and
// the game-speed timer. Accessors that need the room fetch it afresh each time, as it is null when
// none runs: getters then give 0 or an empty string, and setters return false and change nothing.
// Writing room goes through the room command and leaves the current CRoom alone. room_speed has
// two possible sources, and GameSpeedActive chooses between them for both reading and writing.
CRoom* Variable_Global_CurrentRoom() {
    return Room_Current();
}

namespace {

bool GetRoom(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Run_CurrentRoomIndex());
    return true;
}

// The room command: the switch happens at the end of the frame.
bool SetRoom(ZOObjectBase*, int32_t, const RValue& value) {
    // The rounded number is passed on without a check that such a room exists.
    Command_RoomGoto(BuiltIn_Round(BuiltIn_Number(value)));
    return true;
}

bool GetRoomFirst(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Room_First());
    return true;
}

bool GetRoomLast(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Room_Last());
    return true;
}

// In version-2 game-speed mode room_speed is the game timer's rate.
bool GameSpeedActive() {
    return Run_GameInfo().version2 && Run_HasGameSpeed();
}

bool GetTransitionKind(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Variable_GlobalState().transition_kind);
    return true;
}

// Room transitions are not drawn: whatever is written, the kind stays 0.
bool SetTransitionKind(ZOObjectBase*, int32_t, const RValue& value) {
    (void)BuiltIn_Number(value); // a value with no number is still reported
    // Logged on each write, even a write of 0.
    g_DebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    Variable_GlobalState().transition_kind = 0;
    return true;
}

bool GetTransitionSteps(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, 0);
    return true;
}

// The value is ignored without being converted, so one with no number is not reported here, unlike
// in SetTransitionKind.
bool SetTransitionSteps(ZOObjectBase*, int32_t, const RValue&) {
    return true;
}

bool GetInstanceCount(ZOObjectBase*, int32_t, RValue& out) {
    const InstanceList* active = Instance_RoomLists().active;
    RValue_SetReal(out, active != nullptr ? active->count : 0);
    return true;
}

// The i-th instance of the active list from its head; no index or one past the list is none.
bool GetInstanceId(ZOObjectBase*, int32_t index, RValue& out) {
    const InstanceList* active = Instance_RoomLists().active;
    int32_t id = INSTANCE_ID_NONE;
    // With 3 active instances, indexes 0 to 2 are looked up, while 3 or a negative index leaves
    // the answer at -4.
    if (active != nullptr && index >= 0 && index < active->count) {
        const CInstance* instance = active->first;
        // The list has links but no random access, so index i costs i steps; a script reading all
        // of 1000 instances this way takes 499500 steps in total. The null test ends the walk if
        // the chain is shorter than count says.
        for (int32_t i = 0; i < index && instance != nullptr; ++i) instance = instance->next;
        if (instance != nullptr) id = instance->id;
    }
    RValue_SetReal(out, id);
    return true;
}

template <int32_t CRoom::*Field>
bool GetRoomInteger(ZOObjectBase*, int32_t, RValue& out) {
    CRoom* room = Variable_Global_CurrentRoom();
    RValue_SetReal(out, room != nullptr ? room->*Field : 0);
    return true;
}

template <int32_t CRoom::*Field>
bool SetRoomInteger(ZOObjectBase*, int32_t, const RValue& value) {
    // Converted before the room is fetched, so a value with no number is reported even when no
    // room runs.
    int32_t number = BuiltIn_Round(BuiltIn_Number(value));
    CRoom* room = Variable_Global_CurrentRoom();
    if (room == nullptr) return false;
    room->*Field = number;
    return true;
}

bool GetRoomCaption(ZOObjectBase*, int32_t, RValue& out) {
    CRoom* room = Variable_Global_CurrentRoom();
    RValue_SetString(out, room != nullptr ? room->caption.c_str() : "");
    return true;
}

bool SetRoomCaption(ZOObjectBase*, int32_t, const RValue& value) {
    CRoom* room = Variable_Global_CurrentRoom();
    if (room == nullptr) return false;
    const char* text = (value.kind & KIND_MASK) == VALUE_STRING ? RValue_GetText(value) : nullptr;
    // The caption takes its own copy of the text, so it does not depend on the script's value
    // living on. Writing a number clears the caption.
    room->caption = text != nullptr ? text : "";
    return true;
}

bool GetRoomSpeed(ZOObjectBase*, int32_t, RValue& out) {
    if (GameSpeedActive()) {
        RValue_SetReal(out, Run_GameSpeedTimer().GetFPS());
        return true;
    }
    CRoom* room = Variable_Global_CurrentRoom();
    RValue_SetReal(out, room != nullptr ? room->speed : 0);
    return true;
}

bool SetRoomSpeed(ZOObjectBase*, int32_t, const RValue& value) {
    double number = BuiltIn_Number(value);
    int32_t rounded = BuiltIn_Round(number);
    // The rounded value is tested in both speed modes: 0.5 rounds to 0 and is refused, 0.6 rounds
    // to 1 and is accepted. A refused write leaves the speed as it was.
    if (rounded < 1) {
        Error_ReportRuntime("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (GameSpeedActive()) {
        // The timer gets the unrounded number, so 59.94 stays 59.94 here, while the room's integer
        // field below would take 60.
        Run_GameSpeedTimer().SetFPS(number);
        return true;
    }
    CRoom* room = Variable_Global_CurrentRoom();
    if (room == nullptr) return false;
    room->speed = rounded;
    return true;
}

bool GetRoomPersistent(ZOObjectBase*, int32_t, RValue& out) {
    CRoom* room = Variable_Global_CurrentRoom();
    RValue_SetReal(out, room != nullptr && room->persistent ? 1.0 : 0.0);
    return true;
}

bool SetRoomPersistent(ZOObjectBase*, int32_t, const RValue& value) {
    // Follows the plain flag rule, so 0.5 rounds to 0 and makes the room not persistent.
    bool flag = BuiltIn_Flag(BuiltIn_Number(value));
    CRoom* room = Variable_Global_CurrentRoom();
    if (room == nullptr) return false;
    room->persistent = flag;
    return true;
}

// Width and height share one pair of accessor templates, told apart by the member pointer; a
// further integer field of CRoom can be added the same way.
const BuiltInVariableEntry kRoomEntries[] = {
    {"room", &GetRoom, &SetRoom},
    {"room_first", &GetRoomFirst, nullptr},
    {"room_last", &GetRoomLast, nullptr},
    {"transition_kind", &GetTransitionKind, &SetTransitionKind},
    {"transition_steps", &GetTransitionSteps, &SetTransitionSteps},
    {"instance_count", &GetInstanceCount, nullptr},
    {"instance_id", &GetInstanceId, nullptr},
    {"room_width", &GetRoomInteger<&CRoom::width>, &SetRoomInteger<&CRoom::width>},
    {"room_height", &GetRoomInteger<&CRoom::height>, &SetRoomInteger<&CRoom::height>},
    {"room_caption", &GetRoomCaption, &SetRoomCaption},
    {"room_speed", &GetRoomSpeed, &SetRoomSpeed},
    {"room_persistent", &GetRoomPersistent, &SetRoomPersistent},
};

} // namespace

BuiltInVariableTable VariableGlobal_RoomTable() {
    return BuiltIn_Table(kRoomEntries);
}
