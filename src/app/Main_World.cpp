#include "app/Main_World.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Startup.h"
#include "audio/Audio_Sound.h"
#include "audio/Sound_Legacy.h"
#include "core/Constant_Table.h"
#include "core/Core_Hooks.h"
#include "core/Script_Table.h"
#include "core/Support_Timer.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_Surface.h"
#include "input/VirtualButton_Table.h"
#include "load/Game_Resolve.h"
#include "physics/MotionPlanning_Grid.h"
#include "render/AppSurface_Main.h"
#include "render/Camera_Class.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Object_Table.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

namespace {

bool s_constantsVersion2 = false;

void LoadQueuedGame() {
    GameLoad_ProcessQueued();
}

// The application surface as it is before the drawing pass first makes it: absent, no size,
// drawn when it exists. The application_surface variable reads the absent id until then.
void ApplicationSurfaceAbsent() {
    g_ApplicationSurface.id = kNoApplicationSurface;
    g_ApplicationSurface.width = -1;
    g_ApplicationSurface.height = -1;
    AppSurface_Settings().draw_enabled = true;
    Variable_GlobalState().application_surface = kNoApplicationSurface;
}

RefString* NewCaption(RefString* old, const char* text) {
    RefString_Unref(old);
    return RefString::Init(text);
}

// ---- the saved game's sections of other subsystems --------------------------------------------

void WriteVirtualButtons(IBuffer* buffer) {
    VirtualButton_Save(buffer);
}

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
    WorldHooks world = World_Hooks();
    world.save.cameras = {Camera_WriteSaved, Camera_ReadSaved, Camera_ApplySaved, Camera_DiscardSaved};
    world.save.virtualButtons = {WriteVirtualButtons, VirtualButton_ReadSaved, VirtualButton_ApplySaved,
                                 VirtualButton_DiscardSaved};
    World_SetHooks(world);
}

void Main_InitConstants(bool version2) {
    Code_Constant_FreeAll();
    s_constantsVersion2 = version2;
    Code_Constant_Init(version2, Main_Settings().steam);
}

bool Main_InitConstantsStep() {
    Main_InitConstants(s_constantsVersion2);
    return true;
}

void Main_ConstantsForGame(bool version2) {
    if (version2 != s_constantsVersion2 || Code_Constant_Count() == 0) Main_InitConstants(version2);
}

bool Main_ConstantsVersion2() {
    return s_constantsVersion2;
}

bool Run_InitCaptions() {
    GlobalVariableState& globals = Variable_GlobalState();
    globals.caption_score = NewCaption(globals.caption_score, "Score: ");
    globals.caption_lives = NewCaption(globals.caption_lives, "Lives: ");
    globals.caption_health = NewCaption(globals.caption_health, "Health: ");
    Run_SetRunning(0);
    globals.score = 0;
    globals.lives = -1;
    globals.health = 100.0;
    globals.show_score_set = 0;
    globals.show_score = 1;
    globals.show_lives = 0;
    globals.show_health = 0;
    globals.cursor_sprite = -1;
    globals.transition_kind = 0;
    Step_SetAutomaticDraw(true);
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    ApplicationSurfaceAbsent();
    return true;
}

void Main_FinalCleanup() {
    // Captions, names, the working directory, the game's identity and the rest of the globals.
    Variable_GlobalState_Reset();
    ApplicationSurfaceAbsent();
    // The global-scope instance and the event code of the game just run.
    GameCode_Free();
    Run_FinalCleanup();
}

void Main_FreeInstances() {
    // A pass whose game never ended still holds its rooms; their instances go with them.
    Run_FreeRooms();
    Instance_DeleteAll();
}

void Main_FreeTimelinesAndPaths() {
    TimeLine_Free();
    Path_Free();
}

void Main_InstallWorldHooks() {
    WorldHooks world = World_Hooks();
    world.run.switchPending = Main_IsSwitchPending;
    world.step.loadQueuedGame = LoadQueuedGame;
    world.events.collisions = {CollisionPairCount, CollisionPairAt, CollideInstances};
    World_SetHooks(world);
    Main_InstallGameSaveHooks();

    // asset_get_index and the constants' value texts find the assets of every kind by name.
    CoreHooks core = Core_Hooks();
    AssetFinder* finders = core.constants.assetFinders;
    finders[static_cast<int>(AssetKind::Sprite)] = Sprite_Find;
    finders[static_cast<int>(AssetKind::Sound)] = Sound_FindByName;
    finders[static_cast<int>(AssetKind::Object)] = Object_Find;
    finders[static_cast<int>(AssetKind::AudioSound)] = Audio_FindByName;
    finders[static_cast<int>(AssetKind::Background)] = Background_Find;
    finders[static_cast<int>(AssetKind::Path)] = Path_Find;
    finders[static_cast<int>(AssetKind::Font)] = Font_Find;
    finders[static_cast<int>(AssetKind::Timeline)] = TimeLine_Find;
    finders[static_cast<int>(AssetKind::Script)] = Script_Find;
    finders[static_cast<int>(AssetKind::Room)] = Room_Find;
    finders[static_cast<int>(AssetKind::Shader)] = Shader_Find;
    Core_SetHooks(core);
}
