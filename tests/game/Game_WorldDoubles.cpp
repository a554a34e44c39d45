/*
 * Answers the world, surface and view requests of game code under test in three ways: a list of
 * built-in routines, hooks swapped into the world, and a recorder set in front of routines already
 * registered. WorldDoubles() hands out the list and starts the surface table afresh. Before
 * instance_find can find anything, WorldDoubles_Attach must have set the harness. The recorder
 * remembers each replaced routine by name and passes the call on to it. The state is file-wide, so
 * it carries over between tests until one of these functions resets it.
 */
#include "game/Game_WorldDoubles.h"

#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "support/Hooks_Edit.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Queries.h"
#include "world/Variable_Global_BuiltIn.h"

#include <map>
#include <set>
#include <string>

namespace {

// Borrowed, never deleted here; while it is null, instance_find answers -4.
GameHarness* s_game = nullptr;
std::set<int> s_surfaces;
int s_nextSurface = 1;

// The old value is released before the overwrite, so storage the result still held is not lost.
void SetNumber(RValue& result, double number) {
    RValue_Free(result);
    result = make_real(number);
}

BUILTIN_ROUTINE(InstanceNumber) {
    SetNumber(result, argc >= 1 ? Command_InstanceNumber(as_int32(args[0])) : 0);
}

BUILTIN_ROUTINE(InstanceFind) {
    // -4 stands for no instance: it stays the answer for too few arguments, no harness, or an
    // index below 0 or past the last instance.
    double found = -4;
    if (argc >= 2 && s_game != nullptr) {
        const std::vector<CInstance*> instances = s_game->Instances(as_int32(args[0]));
        const int n = as_int32(args[1]);
        if (n >= 0 && n < static_cast<int>(instances.size())) found = instances[n]->id;
    }
    SetNumber(result, found);
}

BUILTIN_ROUTINE(CollisionRectangle) {
    CInstance* hit = nullptr;
    if (argc >= 7) {
        hit =
            Command_CollisionRectangle(self, static_cast<float>(as_real(args[0])), static_cast<float>(as_real(args[1])),
                                       static_cast<float>(as_real(args[2])), static_cast<float>(as_real(args[3])),
                                       as_int32(args[4]), as_real(args[5]) > 0.5, as_real(args[6]) > 0.5);
    }
    SetNumber(result, hit != nullptr ? hit->id : -4);
}

BUILTIN_ROUTINE(RoomGoto) {
    if (argc >= 1) Command_RoomGoto(as_int32(args[0]));
    SetNumber(result, 0);
}

BUILTIN_ROUTINE(SurfaceCreate) {
    // The call is logged before the id is set, so whatever the recorder leaves in the result is
    // replaced by the id.
    Harness_RecordCall(result, self, other, argc, args);
    s_surfaces.insert(s_nextSurface);
    SetNumber(result, s_nextSurface++);
}

BUILTIN_ROUTINE(SurfaceExists) {
    SetNumber(result, argc >= 1 && s_surfaces.count(as_int32(args[0])) > 0 ? 1 : 0);
}

BUILTIN_ROUTINE(SurfaceFree) {
    Harness_RecordCall(result, self, other, argc, args);
    if (argc >= 1) s_surfaces.erase(as_int32(args[0]));
}

// The items are objects 91 to 98: index 0 gives 91, index 7 gives 98, and index 8 is refused.
constexpr int32_t kFirstItem = 91;
constexpr int32_t kItems = 8;
constexpr int32_t kCollectionBox = 35;

int32_t ItemPairCount() {
    return kItems;
}

bool ItemPairAt(int32_t index, int32_t* first, int32_t* second, bool* enabled) {
    if (index < 0 || index >= kItems) return false;
    *first = kFirstItem + index;
    *second = kCollectionBox;
    *enabled = true;
    return true;
}

bool Overlap(CInstance* a, CInstance* b) {
    return Collision_Instance(a, b, true);
}

ViewDouble s_view;
GlobalVariableHooks s_savedHooks{};

double* ViewField(ViewVariable which) {
    switch (which) {
    case ViewVariable::XView:
        return &s_view.x;
    case ViewVariable::YView:
        return &s_view.y;
    case ViewVariable::WView:
        return &s_view.w;
    case ViewVariable::HView:
        return &s_view.h;
    case ViewVariable::Current:
        return &s_view.current;
    default:
        return nullptr;
    }
}

bool ViewGet(ViewVariable which, int32_t index, RValue& out) {
    // Only view 0 has a region, so view 1's width reads as 0; the view being drawn ignores the
    // index.
    const double* field = index == 0 || which == ViewVariable::Current ? ViewField(which) : nullptr;
    RValue_SetReal(out, field != nullptr ? *field : 0);
    return true;
}

bool ViewSet(ViewVariable which, int32_t index, const RValue& value) {
    // Writes to other views or to the current view are dropped, yet still reported as answered.
    double* field = index == 0 && which != ViewVariable::Current ? ViewField(which) : nullptr;
    if (field != nullptr) *field = as_real(value);
    return true;
}

// The audio family's own routines behind the recorded names.
std::map<std::string, TRoutine> s_recorded;

// One routine serves every recorded name, so the running built-in's name picks the routine to pass
// on to. That routine runs last, which lets its answer stand.
BUILTIN_ROUTINE(RecordedCall) {
    const char* name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "";
    auto found = s_recorded.find(name);
    const TRoutine original = found != s_recorded.end() ? found->second : nullptr;
    // The recording double logs the call itself.
    if (original != Harness_RecordCall) Harness_RecordCall(result, self, other, argc, args);
    if (original != nullptr) original(result, self, other, argc, args);
}

} // namespace

void WorldDoubles_RecordSounds() {
    WorldDoubles_Record({"audio_play_sound", "audio_stop_all", "audio_group_load"});
}

void WorldDoubles_Record(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        int32_t id = -1;
        TRoutine current = nullptr;
        if (!Function_Find(name, &id) || !Function_GetInfo(id, nullptr, &current, nullptr, nullptr)) continue;
        // Recording a name twice must not store RecordedCall as its own original, or the call
        // would recurse without end.
        if (current == RecordedCall) continue;
        s_recorded[name] = current;
        Function_Replace(name, RecordedCall);
    }
}

ViewDouble& WorldDoubles_View() {
    return s_view;
}

void WorldDoubles_InstallViews() {
    s_view = ViewDouble{};
    s_savedHooks = World_Hooks().globals;
    // Starting from a copy keeps the other global hooks as they were; only the two view hooks
    // change.
    GlobalVariableHooks hooks = s_savedHooks;
    hooks.viewGet = ViewGet;
    hooks.viewSet = ViewSet;
    ReplaceWorldHooks(&WorldHooks::globals, hooks);
}

void WorldDoubles_UninstallViews() {
    ReplaceWorldHooks(&WorldHooks::globals, s_savedHooks);
}

void WorldDoubles_InstallItemCollisions() {
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {ItemPairCount, ItemPairAt, Overlap});
}

void WorldDoubles_UninstallCollisions() {
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {nullptr, nullptr, nullptr});
}

void WorldDoubles_Attach(GameHarness* game) {
    s_game = game;
}

std::vector<BuiltinImpl> WorldDoubles() {
    s_surfaces.clear();
    s_nextSurface = 1;
    std::vector<BuiltinImpl> doubles = Harness_InstanceDoubles();
    doubles.insert(doubles.end(), {{"instance_number", InstanceNumber},
                                   {"instance_find", InstanceFind},
                                   {"collision_rectangle", CollisionRectangle},
                                   {"room_goto", RoomGoto},
                                   {"surface_create", SurfaceCreate},
                                   {"surface_exists", SurfaceExists},
                                   {"surface_free", SurfaceFree}});
    return doubles;
}

void WorldDoubles_LoseSurfaces() {
    // The id counter is left alone, so a surface made after the loss never shares an id with a
    // lost one.
    s_surfaces.clear();
}

int WorldDoubles_LiveSurfaces() {
    return static_cast<int>(s_surfaces.size());
}
