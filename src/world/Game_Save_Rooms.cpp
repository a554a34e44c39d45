// The room records of a saved game (see Game_Save.h): settings, eight backgrounds, eight views,
// the legacy tiles, the layers (through their hook), and the instances of both lists.
#include "world/Game_Save_Internal.h"

#include "core/Error_Runtime.h"
#include "world/Collision_Instance.h"
#include "world/Game_Save_Stream.h"
#include "world/Instance_Objects.h"
#include "world/Room_Class.h"
#include "world/Room_Table.h"

#include <string>
#include <utility>

namespace {

// Bytes of one tile record and the least an instance record can take (its 64 typed values).
constexpr int64_t TILE_RECORD_BYTES = 14 * 4;
constexpr int64_t INSTANCE_RECORD_MIN_BYTES = 64 * 4;

template <typename A, RecordOf<RoomBackground> Background>
void RoomWalk(A& a, Background& b) {
    a.Flag(b.visible);
    a.Flag(b.foreground);
    a.S32(b.index);
    a.F32(b.x);
    a.F32(b.y);
    a.Flag(b.tile_x);
    a.Flag(b.tile_y);
    a.F32(b.speed_x);
    a.F32(b.speed_y);
    a.F32(b.scale_x);
    a.F32(b.scale_y);
    a.S32Bits(b.blend);
    a.F32(b.alpha);
}

// The view area is saved as whole numbers (truncated) and comes back as those numbers.
template <typename A, RecordOf<RoomView> View>
void RoomWalk(A& a, View& v) {
    a.Flag(v.visible);
    for (auto* f : {&v.x, &v.y, &v.width, &v.height}) a.S32Truncated(*f);
    for (auto* i : {&v.port_x, &v.port_y, &v.port_width, &v.port_height}) a.S32(*i);
    a.F32(v.angle);
    for (auto* i : {&v.border_x, &v.border_y, &v.speed_x, &v.speed_y, &v.follow, &v.surface, &v.camera}) a.S32(*i);
}

template <typename A, RecordOf<CRoomTile> Tile>
void RoomWalk(A& a, Tile& t) {
    a.F32(t.x);
    a.F32(t.y);
    a.S32(t.background);
    a.S32(t.left);
    a.S32(t.top);
    a.S32(t.width);
    a.S32(t.height);
    a.F32(t.depth);
    a.S32(t.id);
    a.F32(t.xscale);
    a.F32(t.yscale);
    a.S32Bits(t.blend);
    a.F32(t.alpha);
    a.Flag(t.visible);
}

// The room's settings, its eight backgrounds and its eight views.
template <typename A, RecordOf<CRunningRoom> Room>
void RoomWalk(A& a, Room& room) {
    a.Text(room.caption);
    a.S32(room.width);
    a.S32(room.height);
    a.S32(room.speed);
    a.Flag(room.persistent);
    a.U32(room.colour);
    a.Flag(room.show_colour);
    // The creation code's text (what room_set_code gave the room, empty for a room of the game
    // file) is kept with the room, though the runner runs compiled code only.
    a.Text(room.creation_code_text);
    for (auto& b : room.backgrounds) RoomWalk(a, b);
    a.Flag(room.views_enabled);
    for (auto& v : room.views) RoomWalk(a, v);
}

void WriteInstances(RecordWriter& w, CRunningRoom* room, const InstanceList& list, IBuffer* buffer) {
    const auto layer_of = World_Hooks().save.instanceLayer;
    w.S32(list.count);
    for (CInstance* i = list.first; i != nullptr; i = i->next)
        i->Serialise(buffer, layer_of != nullptr ? layer_of(room, i) : i->layer);
}

// A list of instance records into the room's list (by depth, or appended). Instances of the
// current room must carry ids no other instance of it has.
bool ReadInstances(IBuffer* buffer, RecordReader& r, CRunningRoom* room, bool active, bool current,
                   std::set<int32_t>& ids) {
    const int32_t count = r.S32();
    if (!r.Count(count, INSTANCE_RECORD_MIN_BYTES)) return false;
    for (int32_t n = 0; n < count; ++n) {
        auto* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
        const bool read = instance->Deserialise(buffer, false);
        // Until the load is applied the instance belongs to no list of the running game.
        Collision_RemoveInstance(instance);
        if (!read || instance->id < 0 || (current && !ids.insert(instance->id).second)) {
            delete instance;
            return false;
        }
        if (active) {
            room->active.InsertByDepth(instance);
        } else {
            room->deactivated.Append(instance);
        }
    }
    return true;
}

} // namespace

void GameSave_WriteRoom(CRunningRoom* room, IBuffer* buffer) {
    // A physics world is not part of the record; the room is written all the same.
    if (room->physics) Error_Display("ERROR: game_save unavailable for rooms using physics", true);
    RecordWriter w(buffer);
    RecordWriteArchive a(w);
    RoomWalk(a, std::as_const(*room));
    w.S32(room->TileCount());
    for (int32_t t = 0; t < room->TileCount(); ++t) RoomWalk(a, room->Tile(t));
    if (World_Hooks().save.layers.write != nullptr) {
        World_Hooks().save.layers.write(room, buffer);
    } else {
        w.S32(0);
    }
    WriteInstances(w, room, room->active, buffer);
    WriteInstances(w, room, room->deactivated, buffer);
}

bool GameLoad_ReadRoom(IBuffer* buffer, CRunningRoom* room, bool current, std::set<int32_t>& ids, void** layers) {
    *layers = nullptr;
    RecordReader r(buffer);
    RecordReadArchive a(r);
    RoomWalk(a, *room);
    room->has_record = true;

    // Tiles keep their saved ids; numbering them through the room must not move the counter.
    const int32_t tiles = r.S32();
    if (!r.Count(tiles, TILE_RECORD_BYTES)) return false;
    const int32_t last_tile = Room_LastTileID();
    for (int32_t t = 0; t < tiles; ++t) {
        CRoomTile tile;
        RoomWalk(a, tile);
        const int32_t index = room->AddTile(tile);
        if (CRoomTile* added = room->TileAt(index)) added->id = tile.id;
    }
    Room_SetLastTileID(last_tile);
    if (!r.ok) return false;

    const GameSaveLayers& hooks = World_Hooks().save.layers;
    if (hooks.read != nullptr) {
        bool ok = true;
        *layers = hooks.read(buffer, &ok);
        if (!ok) return false;
    } else if (r.S32() != 0 || !r.ok) {
        // Layers this program cannot read.
        return false;
    }
    return ReadInstances(buffer, r, room, true, current, ids) && ReadInstances(buffer, r, room, false, current, ids);
}

void GameLoad_FileCurrentRoom(CRunningRoom* room) {
    IInstanceObjects* objects = Instance_Objects();
    for (CInstance* i = room->active.first; i != nullptr; i = i->next) {
        InstanceHash_Add(i->id, i);
        if (objects != nullptr && i->object != nullptr) objects->AddInstance(i->object, i);
        Collision_AddInstance(i);
        if (World_Hooks().save.addInstanceToLayer != nullptr) World_Hooks().save.addInstanceToLayer(i);
    }
    // Deactivated instances go on their layers too, behind the active ones.
    for (CInstance* i = room->deactivated.first; i != nullptr; i = i->next) {
        InstanceHash_Add(i->id, i);
        if (World_Hooks().save.addInstanceToLayer != nullptr) World_Hooks().save.addInstanceToLayer(i);
    }
}
