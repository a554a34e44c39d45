#include "app/Main_World.h"

#include "core/Constant_Table.h"
#include "physics/MotionPlanning_Grid.h"
#include "platform/VirtualButton_Table.h"
#include "resources/Camera_Class.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Game_Save.h"
#include "world/Instance_Commands.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"

namespace {

void LoadQueuedGame() { GameLoad_ProcessQueued(); }

// The room variables (room, room_speed, room_width, ...) read and write the running room.
CRoom* RunningRoom() {
    return Room_Current();
}

// ---- the saved game's sections of other subsystems --------------------------------------------

void WriteCameras(IBuffer* buffer) { Camera_Manager().Write(buffer); }

// The camera block goes into a table of its own; the running cameras change only when the
// whole saved game was read.
void* ReadCameras(IBuffer* buffer, bool* ok) {
    auto* staged = new CCameraManager();
    *ok = staged->Read(buffer);
    return staged;
}

void DiscardCameras(void* staged) {
    auto* cameras = static_cast<CCameraManager*>(staged);
    cameras->Free();
    delete cameras;
}

void ApplyCameras(void* staged) {
    Camera_Manager().Adopt(*static_cast<CCameraManager*>(staged));
    DiscardCameras(staged);
}

void WriteVirtualButtons(IBuffer* buffer) { VirtualButton_Save(buffer); }

// The collision stage walks the pair table that the per-event lists derive from the objects'
// collision handlers (inherited ones included), testing masks precisely where they ask for it.
int32_t CollisionPairCount() {
    return static_cast<int32_t>(ObjectLists_CollisionPairs().size());
}

bool CollisionPairAt(int32_t index, int32_t* first, int32_t* second, bool* enabled) {
    const std::vector<CollisionPair>& pairs = ObjectLists_CollisionPairs();
    if (index < 0 || static_cast<size_t>(index) >= pairs.size()) return false;
    const CollisionPair& pair = pairs[static_cast<size_t>(index)];
    *first = pair.first_index;
    *second = pair.second_index;
    *enabled = pair.enabled;
    return true;
}

bool CollideInstances(CInstance* a, CInstance* b) {
    return Collision_Instance(a, b, true);
}

} // namespace

void Main_InstallGameSaveHooks() {
    GameSaveHooks hooks = GameSave_Hooks();
    hooks.cameras = {WriteCameras, ReadCameras, ApplyCameras, DiscardCameras};
    hooks.virtualButtons = {WriteVirtualButtons, VirtualButton_ReadSaved, VirtualButton_ApplySaved,
                            VirtualButton_DiscardSaved};
    GameSave_SetHooks(hooks);
}

void Main_FreeTimelinesAndPaths() {
    TimeLine_Free();
    Path_Free();
}

void Main_InstallWorldHooks() {
    GlobalVariableHooks globals = Variable_Global_Hooks();
    if (globals.currentRoom == nullptr) globals.currentRoom = RunningRoom;
    if (globals.roomIndex == nullptr) globals.roomIndex = Run_CurrentRoomIndex;
    if (globals.roomGoto == nullptr) globals.roomGoto = Command_RoomGoto;
    Variable_Global_SetHooks(globals);

    StepHooks hooks = Step_Hooks();
    hooks.loadQueuedGame = LoadQueuedGame;
    Step_SetHooks(hooks);
    Run_SetLoadGameHook(LoadQueuedGame);
    Main_InstallGameSaveHooks();
    Event_SetCollisionHooks({CollisionPairCount, CollisionPairAt, CollideInstances});

    Code_Constant_SetAssetFinder(AssetKind::Sprite, Sprite_Find);
    Code_Constant_SetAssetFinder(AssetKind::Object, Object_Find);
    Code_Constant_SetAssetFinder(AssetKind::Path, Path_Find);
    Code_Constant_SetAssetFinder(AssetKind::Timeline, TimeLine_Find);
    Code_Constant_SetAssetFinder(AssetKind::Room, Room_Find);
}
