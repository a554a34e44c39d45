// The Game family's room and game-control built-ins: room changes, game end and restart, saving
// and loading the game, and the transition stand-ins. None acts at once: they set the new-room
// code the frame acts on after its step, or queue a saved game for the next step's first stage.
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"

#include "core/Function_Table.h"
#include "world/Event_Dispatch.h"
#include "world/Game_Save.h"
#include "world/Instance_Commands.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"

namespace {

constexpr int32_t DEBUG_TAG_KIND = 2;

BUILTIN_ROUTINE(F_RoomGoto) {
    if (argc >= 1) Command_RoomGoto(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_RoomGotoPrevious) {
    Command_RoomGotoPrevious();
}
BUILTIN_ROUTINE(F_RoomGotoNext) {
    Command_RoomGotoNext();
}
BUILTIN_ROUTINE(F_RoomRestart) {
    Command_RoomRestart();
}

template <int32_t (*Neighbour)(int32_t)>
BUILTIN_ROUTINE(F_RoomNeighbour) {
    RValue_SetReal(result, -1.0);
    if (argc >= 1) result.real = Neighbour(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_GameEnd) {
    Direct_game_end();
}
BUILTIN_ROUTINE(F_GameRestart) {
    Direct_game_restart();
}

BUILTIN_ROUTINE(F_GameSave) {
    if (argc >= 1) GameSave_File(ZOGetString(args, 0));
}

BUILTIN_ROUTINE(F_GameLoad) {
    if (argc >= 1) GameLoad_File(ZOGetString(args, 0));
}

BUILTIN_ROUTINE(F_GameSaveBuffer) {
    if (argc >= 1) GameSave_Buffer(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_GameLoadBuffer) {
    if (argc >= 1) GameLoad_QueueBuffer(ZOGetInt32(args, 0));
}

// Transitions do not exist: both answer -1 whatever they are given.
BUILTIN_ROUTINE(F_TransitionStandIn) {
    RValue_SetReal(result, -1.0);
}

const BuiltinImpl kRoomBuiltins[] = {
    {"room_goto", F_RoomGoto},
    {"room_goto_previous", F_RoomGotoPrevious},
    {"room_goto_next", F_RoomGotoNext},
    {"room_previous", F_RoomNeighbour<Room_Previous>},
    {"room_next", F_RoomNeighbour<Room_Next>},
    {"room_restart", F_RoomRestart},
    {"game_end", F_GameEnd},
    {"game_restart", F_GameRestart},
    {"game_load", F_GameLoad},
    {"game_save", F_GameSave},
    {"game_save_buffer", F_GameSaveBuffer},
    {"game_load_buffer", F_GameLoadBuffer},
    {"transition_define", F_TransitionStandIn},
    {"transition_exists", F_TransitionStandIn},
};

} // namespace

BuiltinImplList Room_Builtins() {
    return MakeBuiltinImplList(kRoomBuiltins);
}

void Direct_game_end() {
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

void Direct_game_restart() {
    Event_SetNewRoom(RUN_CODE_RESTART_GAME);
    const RunGameInfo& game = Run_GameInfo();
    if (game.version2 && game.debug == 0 && World_Hooks().run.debuggerAddTag != nullptr) {
        World_Hooks().run.debuggerAddTag(DEBUG_TAG_KIND, "Game restarted");
    }
}
