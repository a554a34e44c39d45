/*
 * Owns the objects in one table ordered by index and keeps parent links, instance lists and cached
 * handler answers in step with it. Loading turns checked records into objects, refuses bad code
 * entries and looping parent chains, and then links parents. A parent is stored as an index and
 * resolved through the table, so linking runs again after loading and after a deletion. Changes
 * that can alter which handler an event resolves to also advance the shared events generation.
 */
#include "world/Object_Table.h"

#include "core/Asset_Table.h"
#include "core/Console_Output.h"
#include "gamefile/Chunk_Readers.h"
#include "gamefile/Game_Data.h"
#include "world/Instance_Class.h"

#include <memory>
#include <string>

namespace {

// A name shared by several objects answers the first of them.
AssetTable<CObject> s_objects(AssetNameOrder::First);

bool InRange(int32_t index) {
    return index >= 0 && index < OBJECT_INDEX_LIMIT;
}

// Whether following parents from `start` comes back to it. A chain that runs into a loop
// without `start` on it is left to the objects of that loop.
bool ChainLoops(const CObject* start) {
    const CObject* object = start;
    // A loop through start holds at most Count() objects, so this many steps is enough to return
    // to it. With parents 0 to 1, 1 to 2 and 2 to 1, starting at 1 gives true, while starting at 0
    // runs out of steps and gives false.
    for (int32_t steps = 0; steps <= s_objects.Count(); ++steps) {
        object = Object_ParentOf(object);
        if (object == nullptr) return false;
        if (object == start) return true;
    }
    return false;
}

// Code entries a handler may name: the bytecode entries or the compiled functions.
int64_t CodeEntryCount(const GameData& data) {
    // The larger of the two counts wins: no bytecode entries and 120 compiled functions give 120,
    // so ids 0 to 119 are accepted.
    int64_t count = static_cast<int64_t>(data.code.size());
    if (data.link != nullptr && data.link->function_count > count) count = data.link->function_count;
    return count;
}

} // namespace

void Object_Init() {
    Object_Free();
}

bool Object_Load(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    if (!Object_ReadChunk(input, &data.objects, error)) return false;
    data.kept.push_back(input.chunk);
    // Runs only after the chunk was read, so a failed read leaves the previous table in place.
    Object_Init();
    const bool has_code = data.has_code || (data.link != nullptr && data.link->function_count > 0);
    const int64_t entries = CodeEntryCount(data);
    // Compared as size_t before the cast to int32_t below, so the count cannot overflow there.
    if (data.objects.size() > static_cast<size_t>(OBJECT_INDEX_LIMIT)) {
        return Chunk_Refuse(error, "more than 100000 objects");
    }
    s_objects.Resize(static_cast<int32_t>(data.objects.size()));
    Object_EventsChanged();
    for (size_t i = 0; i < data.objects.size(); ++i) {
        const ObjectRecord& record = data.objects[i];
        // An absent record leaves its slot empty, so later objects keep the indices that other
        // records refer to.
        if (!record.present) continue;
        const std::string which = "object " + std::to_string(i) + " (" + (record.name ? record.name : "") + "): ";
        // Without code the ids are not checked, because the handlers are loaded without code
        // anyway.
        if (has_code) {
            for (const EventRecord& event : record.events) {
                // -1: a handler without actions.
                if (event.code_id < -1 || event.code_id >= entries) {
                    return Chunk_Refuse(error, which + "event " + std::to_string(event.type) + "," +
                                                   std::to_string(event.sub) + " names code entry " +
                                                   std::to_string(event.code_id) + ", which does not exist");
                }
            }
        }
        auto object = std::make_unique<CObject>(static_cast<int32_t>(i));
        if (!object->LoadFromChunk(record, has_code)) {
            return Chunk_Refuse(error, which + "an event does not fit the event tables");
        }
        s_objects.Place(static_cast<int32_t>(i), std::move(object), record.name);
        Object_EventsChanged();
    }
    // Checked only once the table is full, since a parent may have a higher index than its child.
    // The walk uses parent_index, as the parent pointers are not linked yet.
    int32_t looping = -1;
    s_objects.ForEach([&looping](int32_t index, const CObject& object) {
        if (looping < 0 && ChainLoops(&object)) looping = index;
    });
    if (looping >= 0) {
        return Chunk_Refuse(error, "object " + std::to_string(looping) + " (" + Object_Name(looping) +
                                       "): its parent chain loops back on itself");
    }
    Object_LinkParents();
    return true;
}

void Object_LinkParents() {
    s_objects.ForEach([](int32_t, CObject& object) { object.parent = Object_ParentOf(&object); });
    Object_EventsChanged();
}

bool Object_Prepare() {
    g_StartupConsole->Output("Preparing %d objects:\n", static_cast<int>(s_objects.Count()));
    bool checked = true;
    s_objects.ForEach([&checked](int32_t index, const CObject& object) {
        // After a failure the remaining visits do nothing, so the last object logged is the one
        // that failed.
        if (!checked) return;
        g_StartupConsole->Output("\tObjects %d: %s\n", static_cast<int>(index), Object_Name(index));
        checked = object.CheckEvents();
    });
    if (!checked) return false;
    Object_LinkParents();
    return true;
}

CObject* Object_Lookup(int32_t index) {
    return s_objects.Data(index);
}

bool Object_Exists(int32_t index) {
    return s_objects.Exists(index);
}

const char* Object_Name(int32_t index) {
    return s_objects.Name(index);
}

int32_t Object_Find(const char* name) {
    return s_objects.Find(name);
}

int32_t Object_Count() {
    return s_objects.Count();
}

int32_t Object_Add() {
    if (s_objects.Count() >= OBJECT_INDEX_LIMIT) return -1;
    // The count before the append is the new index, so the object's own index matches its slot.
    const int32_t index = s_objects.AppendNumbered(std::make_unique<CObject>(s_objects.Count()), "__newobject%d");
    Object_EventsChanged();
    return index;
}

bool Object_Delete(int32_t index) {
    CObject* object = Object_Lookup(index);
    // Deleting a missing object counts as success.
    if (object == nullptr) return true;
    // Its instances and its descendants' leave its ancestors' lists, and every instance that
    // names it, on its lists or not, lets go of it before it is freed.
    object->LeaveAncestors();
    Instance_ForgetObject(object);
    s_objects.Delete(index);
    // Children of the deleted object still hold its index; relinking turns their parent pointers
    // to null instead of leaving them on freed memory.
    Object_LinkParents();
    return true;
}

bool Object_SetParent(int32_t index, int32_t parent) {
    CObject* object = Object_Lookup(index);
    if (object == nullptr) return false;
    if (InRange(parent)) {
        if (parent == index) return false;
        const CObject* candidate = Object_Lookup(parent);
        // If B descends from A, making B the parent of A would close a loop, so it is refused
        // before anything changes.
        if (candidate != nullptr && (candidate->HasAncestor(index))) return false;
    }
    // Leaving must follow the old chain and joining the new one, so the parent fields change
    // between the two calls.
    object->LeaveAncestors();
    object->parent_index = parent;
    object->parent = Object_ParentOf(object);
    object->JoinAncestors();
    Object_EventsChanged();
    return true;
}

CObject* Object_ParentOf(const CObject* object) {
    // Accepting null lets a walk step past the top of a chain without a check of its own.
    if (object == nullptr || !InRange(object->parent_index)) return nullptr;
    return Object_Lookup(object->parent_index);
}

void Object_ClearInstanceLists() {
    s_objects.ForEach([](int32_t, CObject& object) { object.ClearInstanceLists(); });
}

void Object_Free() {
    s_objects.Clear();
    Object_EventsChanged();
}
