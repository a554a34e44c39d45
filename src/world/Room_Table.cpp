/*
 * Keeps the room resources by index and name, the order in which rooms follow each other, and the
 * counters that number new instances and tiles. Loading fills the table from the room chunk after
 * checking the code indexes, while the order arrives separately through Room_LoadOrder. The order
 * functions work on that list alone and never consult the room table, so an index they return
 * still has to be checked with Room_Exists. Rooms added or duplicated at run time extend the table
 * but not the order.
 */
#include "world/Room_Table.h"

#include "core/Asset_Table.h"
#include "gamefile/Chunk_Readers.h"
#include "gamefile/Game_Data.h"

#include <memory>
#include <string>

namespace {

// A name shared by several rooms answers the first of them.
AssetTable<CRoom> s_rooms(AssetNameOrder::First);
std::vector<int32_t> s_order;
// The id counters are separate from the tables: clearing or freeing the rooms leaves them as they
// are.
int32_t s_last_instance_id = 0;
int32_t s_last_tile_id = 0;

// The position of `room` in the room order, or -1.
int64_t OrderPosition(int32_t room) {
    // If a room is listed more than once, its first position counts.
    for (size_t i = 0; i < s_order.size(); ++i) {
        if (s_order[i] == room) return static_cast<int64_t>(i);
    }
    return -1;
}

// -1 is accepted as naming no entry. With 10 entries the valid range is -1 to 9.
bool CodeIndexValid(int32_t code, int64_t entries) {
    return code >= -1 && code < entries;
}

} // namespace

void Room_InitTables() {
    s_rooms.Clear();
    s_order.clear();
}

// The table is emptied only after the chunk has been read, so a failed read leaves the former
// rooms in place. A refusal over a code index comes later, when the rooms before the refused one
// are already in the table.
bool Room_LoadChunk(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    if (!Room_ReadChunk(input, &data.rooms, error)) return false;
    data.kept.push_back(input.chunk);
    // The room order came with the header; only the rooms are replaced.
    s_rooms.Clear();
    const bool has_code = data.has_code || (data.link != nullptr && data.link->function_count > 0);
    int64_t entries = static_cast<int64_t>(data.code.size());
    // The larger of the two counts is the limit: with no code entries in the data and 40 linked
    // functions, indexes up to 39 pass.
    if (data.link != nullptr && data.link->function_count > entries) entries = data.link->function_count;
    // Sized for all records up front, so each room lands at its record's index even when absent
    // records leave gaps.
    s_rooms.Resize(static_cast<int32_t>(data.rooms.size()));
    for (size_t i = 0; i < data.rooms.size(); ++i) {
        const RoomRecord& record = data.rooms[i];
        if (!record.present) continue;
        // Without any code there is no count to check against, so the indexes are not examined;
        // LoadFromChunk is told the same through `has_code`.
        if (has_code) {
            const std::string which = "room " + std::to_string(i) + ": ";
            if (!CodeIndexValid(record.creation_code, entries)) {
                return Chunk_Refuse(error, which + "its creation code names a code entry that does not exist");
            }
            for (const RoomInstanceRecord& definition : record.instances) {
                if (!CodeIndexValid(definition.creation_code, entries) ||
                    !CodeIndexValid(definition.pre_create_code, entries)) {
                    return Chunk_Refuse(error, which + "instance " + std::to_string(definition.id) +
                                                   " names a code entry that does not exist");
                }
            }
        }
        auto room = std::make_unique<CRoom>();
        room->LoadFromChunk(record, has_code);
        // Rooms of record format 2 and above carry layers.
        if (room->layers != 0 && World_Hooks().rooms.parts.loadLayers != nullptr)
            World_Hooks().rooms.parts.loadLayers(room.get(), input.image.Part(input.chunk.offset, input.chunk.length),
                                                 room->layers);
        s_rooms.Place(static_cast<int32_t>(i), std::move(room), record.name);
    }
    return true;
}

void Room_LoadOrder(const std::vector<int32_t>& order) {
    s_order = order;
}

const std::vector<int32_t>& Room_Order() {
    return s_order;
}

void Room_SetLastInstanceID(int32_t id) {
    s_last_instance_id = id;
}
void Room_SetLastTileID(int32_t id) {
    s_last_tile_id = id;
}
int32_t Room_LastInstanceID() {
    return s_last_instance_id;
}
int32_t Room_LastTileID() {
    return s_last_tile_id;
}
// Increments before returning: after a last id of 100000 the next instance gets 100001, and
// Room_LastInstanceID then answers 100001.
int32_t Room_NextInstanceID() {
    return ++s_last_instance_id;
}
int32_t Room_NextTileID() {
    return ++s_last_tile_id;
}

int32_t Room_Count() {
    return s_rooms.Count();
}

bool Room_Exists(int32_t index) {
    return s_rooms.Exists(index);
}

CRoom* Room_Data(int32_t index) {
    return s_rooms.Data(index);
}

const char* Room_GetName(int32_t index) {
    return s_rooms.Name(index);
}

int32_t Room_Find(const char* name) {
    return s_rooms.Find(name);
}

int32_t Room_First() {
    return s_order.empty() ? -1 : s_order.front();
}

int32_t Room_Last() {
    return s_order.empty() ? -1 : s_order.back();
}

int32_t Room_Previous(int32_t room) {
    if (s_order.size() < 2) return -1;
    const int64_t at = OrderPosition(room);
    // One test covers two cases: position 0 has nothing before it, and -1 means the room is not in
    // the order. In the order {4, 2, 9}, the room before 2 is 4 and the one before 4 is -1.
    return at > 0 ? s_order[static_cast<size_t>(at - 1)] : -1;
}

int32_t Room_Next(int32_t room) {
    if (s_order.size() < 2) return -1;
    const int64_t at = OrderPosition(room);
    // The position is tested for -1 before it is cast to an unsigned type. In {4, 2, 9}, room 9 is
    // at position 2, and 2 + 1 is not below 3, so the answer is -1.
    return at >= 0 && static_cast<size_t>(at) + 1 < s_order.size() ? s_order[static_cast<size_t>(at + 1)] : -1;
}

int32_t Room_Add() {
    auto room = std::make_unique<CRoom>();
    room->CreateEmptyRecord();
    return s_rooms.AppendNumbered(std::move(room), "__newroom%d");
}

int32_t Room_Duplicate(int32_t index) {
    if (!Room_Exists(index)) return -1;
    auto room = std::make_unique<CRoom>();
    room->owns_record = true;
    // The copy is finished before the new room is appended, so the source is not read while the
    // table grows.
    room->CopyFrom(*s_rooms.Data(index));
    return s_rooms.AppendNumbered(std::move(room), "__newroom%d");
}

bool Room_Assign(int32_t index, int32_t source) {
    if (!Room_Exists(index) || !Room_Exists(source)) return false;
    // The copy is made before the slot is replaced, so that a room assigned to itself is
    // copied from what it held rather than from the new, empty room.
    auto room = std::make_unique<CRoom>();
    room->CopyFrom(*s_rooms.Data(source));
    s_rooms.Replace(index, std::move(room));
    return true;
}

void Room_FreeAll() {
    Room_InitTables();
}
