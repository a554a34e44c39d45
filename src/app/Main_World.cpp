#include "app/Main_World.h"

#include "core/Constant_Table.h"
#include "physics/MotionPlanning_Grid.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Game_Save.h"
#include "world/Object_Table.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {

void LoadQueuedGame() { GameLoad_ProcessQueued(); }

// room_speed, room_width, room_height and the other room variables read and write the running room.
CRoom* RunningRoom() { return Room_Current(); }

} // namespace

void Main_FreeTimelinesAndPaths() {
    TimeLine_Free();
    Path_Free();
}

void Main_InstallWorldHooks() {
    StepHooks hooks = Step_Hooks();
    hooks.loadQueuedGame = LoadQueuedGame;
    Step_SetHooks(hooks);
    Run_SetLoadGameHook(LoadQueuedGame);

    GlobalVariableHooks globals = Variable_Global_Hooks();
    globals.currentRoom = RunningRoom;
    Variable_Global_SetHooks(globals);

    Code_Constant_SetAssetFinder(AssetKind::Sprite, Sprite_Find);
    Code_Constant_SetAssetFinder(AssetKind::Object, Object_Find);
    Code_Constant_SetAssetFinder(AssetKind::Path, Path_Find);
    Code_Constant_SetAssetFinder(AssetKind::Timeline, TimeLine_Find);
    Code_Constant_SetAssetFinder(AssetKind::Room, Room_Find);
}
