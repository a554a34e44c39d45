// The ds_map built-ins. Maps are filled from other threads too, so every one of them holds
// DsMutex for its whole call. A call with fewer arguments than a built-in reads leaves its
// result as it is (after any preset) and never reads past the argument array.
#include "ds/DS_Map.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "ds/Async_Requests.h"
#include "ds/DS_List.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr const char kInvalidList[] = "Invalid list index for value";
constexpr const char kInvalidMap[] = "Invalid map index for value";
constexpr const char kSameMap[] = "Unable to use same map for replace";

// Callers check argc before coming here, since the argument is read at once. A null return has
// already been reported, so callers just leave. The pointer is the table's own map, so it is
// looked up and used under the same DsMutex hold.
CDS_Map* MapArg(const RValue* args, int index) {
    CDS_Map* map = DS_MapTable().Get(ZOGetInt32(args, index));
    if (map == nullptr) DS_ReportMissing();
    return map;
}

BUILTIN_ROUTINE(F_DsMapCreate) {
    Lock lock(DsMutex());
    // A bucket count below 1 gives the default map.
    int32_t buckets = argc == 1 ? ZOGetInt32(args, 0) : CDS_Map::DEFAULT_BUCKETS;
    // Only a single argument can be below 1 here, for example 0 or -3; no arguments, or more than
    // one, already chose the default.
    if (buckets < 1) buckets = CDS_Map::DEFAULT_BUCKETS;
    // Choosing the index and filling it share one lock, so no other thread that takes DsMutex can
    // come between the two steps.
    const int32_t id = DS_AllocMapIndex();
    DS_MapTable().Set(id, new CDS_Map(buckets));
    RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_DsMapDestroy) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    // Unlike its neighbours this tests the range, not the map pointer, so an id that passes goes
    // to Destroy without any null check here.
    if (!DS_MapTable().InRange(id)) {
        DS_ReportMissing();
        return;
    }
    DS_MapTable().Destroy(id);
}

BUILTIN_ROUTINE(F_DsMapClear) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    if (CDS_Map* map = MapArg(args, 0)) map->Clear();
}

BUILTIN_ROUTINE(F_DsMapCopy) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    // The destination is resolved first and ends the call when missing, so two bad ids give one
    // report, not two.
    CDS_Map* destination = MapArg(args, 0);
    if (destination == nullptr) return;
    const CDS_Map* source = MapArg(args, 1);
    if (source == nullptr) return;
    destination->Copy(source);
}

BUILTIN_ROUTINE(F_DsMapSize) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Size());
}

BUILTIN_ROUTINE(F_DsMapEmpty) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Empty() ? 1 : 0);
}

BUILTIN_ROUTINE(F_DsMapAdd) {
    Lock lock(DsMutex());
    // The preset makes a short call, a missing map and a refused add all give 0.
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Add(args[1], args[2]) ? 1 : 0);
}

BUILTIN_ROUTINE(F_DsMapSet) {
    Lock lock(DsMutex());
    if (argc < 3) return;
    if (CDS_Map* map = MapArg(args, 0)) map->Set(args[1], args[2], nullptr);
}

BUILTIN_ROUTINE(F_DsMapSetPre) {
    Lock lock(DsMutex());
    if (argc < 3) return;
    // Assigned before the look-up, so the call gives the new value even when the map does not
    // exist.
    RValue_Assign(result, args[2]);
    if (CDS_Map* map = MapArg(args, 0)) map->Set(args[1], args[2], nullptr);
}

BUILTIN_ROUTINE(F_DsMapSetPost) {
    Lock lock(DsMutex());
    if (argc < 3) return;
    // Set receives the address of the caller's result, where the other two setters pass null.
    // Nothing else here writes it, so a missing map leaves the result as it came.
    if (CDS_Map* map = MapArg(args, 0)) map->Set(args[1], args[2], &result);
}

// Whether the nested id names an existing list (or map).
bool NestedExists(int32_t id, bool list) {
    // Takes no lock itself: both callers already hold DsMutex, and keep it until the id has been
    // stored.
    return list ? DS_ListTable().Get(id) != nullptr : DS_MapTable().Get(id) != nullptr;
}

// ds_map_add_list / ds_map_add_map: the value must be a plain number naming an existing
// container; it is stored with the mark alone as its kind word.
void AddNested(RValue& result, int argc, RValue* args, bool list) {
    Lock lock(DsMutex());
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    const RValue& argument = args[2];
    // The whole kind word is compared, so strings, int64 values and numbers already carrying a
    // mark are refused. The test must come first, because the real member is read only once the
    // kind is known to be a plain number.
    if (argument.kind != VALUE_REAL || !NestedExists(RValue_TruncateInt32(argument.real), list)) {
        Error_ReportRuntime(list ? kInvalidList : kInvalidMap, false);
        return;
    }
    RValue marked = argument;
    // Overwrites the kind word, while ReplaceNested adds the mark to it. The number itself is
    // still the argument's own, not the truncated id that was checked.
    marked.kind = list ? KIND_MARK_DS_LIST : KIND_MARK_DS_MAP;
    RValue_SetReal(result, map->Add(args[1], marked) ? 1 : 0);
}

BUILTIN_ROUTINE(F_DsMapAddList) {
    AddNested(result, argc, args, true);
}

BUILTIN_ROUTINE(F_DsMapAddMap) {
    AddNested(result, argc, args, false);
}

BUILTIN_ROUTINE(F_DsMapReplace) {
    Lock lock(DsMutex());
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Replace(args[1], args[2]) ? 1 : 0);
}

// ds_map_replace_list / ds_map_replace_map: any value that converts to an id is taken; it is
// stored as the number of that id carrying the mark.
void ReplaceNested(RValue& result, int argc, RValue* args, bool list) {
    Lock lock(DsMutex());
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    const int32_t mapId = ZOGetInt32(args, 0);
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    const int32_t nested = ZOGetInt32(args, 2);
    // Only maps are tested, because lists and maps have separate id tables: list 4 may go into map
    // 4, but map 4 may not go into itself. Testing before NestedExists gives this case its own
    // message, as the map does exist.
    if (!list && nested == mapId) {
        Error_ReportRuntime(kSameMap, false);
        return;
    }
    if (!NestedExists(nested, list)) {
        Error_ReportRuntime(list ? kInvalidList : kInvalidMap, false);
        return;
    }
    // The stored value is the id as a number: a string or int64 argument converted, so the
    // marked value is always a number the clear can read an id from.
    RValue marked = make_real(nested);
    // The mark is OR-ed into the kind that make_real set, so the number kind stays alongside it.
    marked.kind |= list ? KIND_MARK_DS_LIST : KIND_MARK_DS_MAP;
    RValue_SetReal(result, map->Replace(args[1], marked) ? 1 : 0);
}

BUILTIN_ROUTINE(F_DsMapReplaceList) {
    ReplaceNested(result, argc, args, true);
}

BUILTIN_ROUTINE(F_DsMapReplaceMap) {
    ReplaceNested(result, argc, args, false);
}

BUILTIN_ROUTINE(F_DsMapDelete) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    if (CDS_Map* map = MapArg(args, 0)) map->Delete(args[1]);
}

BUILTIN_ROUTINE(F_DsMapExists) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    // There is no preset here, so a missing map leaves the result untouched instead of giving 0.
    if (CDS_Map* map = MapArg(args, 0)) RValue_SetReal(result, map->Exists(args[1]) ? 1 : 0);
}

// Sets the result to an unmarked copy of the entry's key or value, or undefined without one.
void SetFromEntry(RValue& result, const CDS_MapEntry* entry, bool key) {
    // Nested ids are stored with a mark in their kind; the caller gets a copy without it, while
    // the entry keeps its own. The entry belongs to the map, so the copy has to be made while the
    // calling built-in still holds DsMutex.
    if (entry == nullptr)
        RValue_Free(result);
    else
        DS_SetUnmarkedCopy(result, key ? entry->key : entry->value);
}

BUILTIN_ROUTINE(F_DsMapFindValue) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    if (CDS_Map* map = MapArg(args, 0)) SetFromEntry(result, map->Find(args[1]), false);
}

BUILTIN_ROUTINE(F_DsMapFindPrevious) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    if (CDS_Map* map = MapArg(args, 0)) SetFromEntry(result, map->FindPrevious(args[1]), true);
}

// Gives a key, not a value, so a walk can start with ds_map_find_first and pass each returned key
// back in. When there is no further entry the result is undefined.
BUILTIN_ROUTINE(F_DsMapFindNext) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    if (CDS_Map* map = MapArg(args, 0)) SetFromEntry(result, map->FindNext(args[1]), true);
}

BUILTIN_ROUTINE(F_DsMapFindFirst) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    if (CDS_Map* map = MapArg(args, 0)) SetFromEntry(result, map->FindFirst(), true);
}

BUILTIN_ROUTINE(F_DsMapFindLast) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    if (CDS_Map* map = MapArg(args, 0)) SetFromEntry(result, map->FindLast(), true);
}

BUILTIN_ROUTINE(F_DsMapWrite) {
    Lock lock(DsMutex());
    if (argc < 1) return;
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    // Starts as null so that a WriteText that stores nothing can be told apart; the result is then
    // an empty string. Otherwise the buffer itself is handed to the result, and must not be freed
    // here.
    char* text = nullptr;
    map->WriteText(&text);
    if (text != nullptr)
        RValue_AdoptText(result, text);
    else
        RValue_SetString(result, "");
}

BUILTIN_ROUTINE(F_DsMapRead) {
    Lock lock(DsMutex());
    if (argc < 2) return;
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    // The flag counts only in a call of exactly three arguments, and is read as an integer that
    // must be above 0. ds_priority_read reads its flag as a bool instead.
    const bool legacy = argc == 3 && ZOGetInt32(args, 2) > 0;
    map->ReadText(ZOGetString(args, 1), legacy);
}

// DsMap_Builtins hands out this array alone, so a new built-in needs its row here as well as its
// routine.
const BuiltinImpl kMapFunctions[] = {
    {"ds_map_create", &F_DsMapCreate},
    {"ds_map_destroy", &F_DsMapDestroy},
    {"ds_map_clear", &F_DsMapClear},
    {"ds_map_copy", &F_DsMapCopy},
    {"ds_map_size", &F_DsMapSize},
    {"ds_map_empty", &F_DsMapEmpty},
    {"ds_map_add", &F_DsMapAdd},
    {"ds_map_set", &F_DsMapSet},
    {"ds_map_set_pre", &F_DsMapSetPre},
    {"ds_map_set_post", &F_DsMapSetPost},
    {"ds_map_add_list", &F_DsMapAddList},
    {"ds_map_add_map", &F_DsMapAddMap},
    {"ds_map_replace", &F_DsMapReplace},
    {"ds_map_replace_list", &F_DsMapReplaceList},
    {"ds_map_replace_map", &F_DsMapReplaceMap},
    {"ds_map_delete", &F_DsMapDelete},
    {"ds_map_exists", &F_DsMapExists},
    {"ds_map_find_value", &F_DsMapFindValue},
    {"ds_map_find_previous", &F_DsMapFindPrevious},
    {"ds_map_find_next", &F_DsMapFindNext},
    {"ds_map_find_first", &F_DsMapFindFirst},
    {"ds_map_find_last", &F_DsMapFindLast},
    {"ds_map_write", &F_DsMapWrite},
    {"ds_map_read", &F_DsMapRead},
};

// Calls a built-in of the family with the given arguments; the result is released.
void CallBuiltin(TRoutine routine, int argc, RValue* args) {
    // The result starts as a valid undefined value because some built-ins free or assign over it.
    // The two null arguments suit this family, whose routines use only result, argc and args.
    RValue result = make_undefined();
    routine(result, nullptr, nullptr, argc, args);
    RValue_Free(result);
}

// The key string is made and released here, a null key becoming an empty one. The value is only
// borrowed: a caller that built a string for it must release that string itself, as
// DS_MapAddString does.
void AddThroughBuiltin(int32_t id, const char* key, const RValue& value) {
    RValue args[3] = {make_real(id), make_string(key != nullptr ? key : ""), value};
    CallBuiltin(&F_DsMapAdd, 3, args);
    RValue_Free(args[1]);
}

} // namespace

BuiltinImplList DsMap_Builtins() {
    return MakeBuiltinImplList(kMapFunctions);
}

// ---- host operations through the built-ins ----------------------------------------------

int32_t DS_MapCreate() {
    RValue result = make_undefined();
    // Called directly because CallBuiltin discards the result, and the id is needed. With argc 0
    // the null argument array is never read and the default bucket count is used.
    F_DsMapCreate(result, nullptr, nullptr, 0, nullptr);
    const int32_t id = RValue_TruncateInt32(result.real);
    RValue_Free(result);
    return id;
}

void DS_MapDestroy(int32_t id) {
    RValue args[1] = {make_real(id)};
    CallBuiltin(&F_DsMapDestroy, 1, args);
}

void DS_MapClear(int32_t id) {
    RValue args[1] = {make_real(id)};
    CallBuiltin(&F_DsMapClear, 1, args);
}

void DS_MapAddInt(int32_t id, const char* key, int32_t value) {
    // A double holds every int32 exactly, so storing the value as a real loses nothing.
    AddThroughBuiltin(id, key, make_real(value));
}

void DS_MapAddReal(int32_t id, const char* key, double value) {
    AddThroughBuiltin(id, key, make_real(value));
}

void DS_MapAddInt64(int32_t id, const char* key, int64_t value) {
    // Keeps the int64 kind, since a double is exact only up to 2^53: 9007199254740993 would turn
    // into 9007199254740992.
    AddThroughBuiltin(id, key, make_int64(value));
}

void DS_MapAddString(int32_t id, const char* key, const char* value) {
    RValue text = make_string(value != nullptr ? value : "");
    AddThroughBuiltin(id, key, text);
    RValue_Free(text);
}

// Does not use AddThroughBuiltin, which would store the id as an ordinary number without the list
// mark. The id is passed as a real because AddNested takes no other kind. If the list does not
// exist, the error is reported and nothing is added, but the caller gets no return value to tell.
void DS_MapAddList(int32_t id, const char* key, int32_t listId) {
    RValue args[3] = {make_real(id), make_string(key != nullptr ? key : ""), make_real(listId)};
    CallBuiltin(&F_DsMapAddList, 3, args);
    RValue_Free(args[1]);
}

// ---- the asynchronous result maps ---------------------------------------------------------

namespace {
// The entries are matched by position. Destroy and clear both take just an id, so swapping them
// could still compile.
const AsyncMapService kAsyncMapService = {
    &DS_MapCreate,
    [](int32_t id) {
        // A map that is already gone is passed over quietly, where the built-in would report an id
        // out of range.
        if (DS_MapFromIndex(id) != nullptr) DS_MapDestroy(id);
    },
    [](int32_t id) { return DS_MapFromIndex(id) != nullptr; },
    &DS_MapAddRealLocked,
    &DS_MapAddStringLocked,
    &DS_MapClear,
};
} // namespace

void DS_InstallAsyncMapService() {
    // Passes the address of an object with static storage, so the pointer stays valid for the rest
    // of the run.
    Async_SetMapService(&kAsyncMapService);
}
