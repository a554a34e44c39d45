// The room records of a saved game (see Game_Save.h): settings, eight backgrounds, eight views,
// the legacy tiles, the layers (through their hook), and the instances of both lists.
#include "world/Game_Save_Internal.h"

#include "core/Error_Runtime.h"
#include "world/Collision_Instance.h"
#include "world/Collision_Shape.h"
#include "world/Game_Save_Stream.h"
#include "world/Instance_Objects.h"
#include "world/Room_Class.h"
#include "world/Room_Table.h"

namespace {

// Bytes of one tile record and the least an instance record can take (its 64 typed values).
constexpr int64_t TILE_RECORD_BYTES = 14 * 4;
constexpr int64_t INSTANCE_RECORD_MIN_BYTES = 64 * 4;

void WriteBackground(RecordWriter& w, const RoomBackground& b) {
    w.Flag(b.visible);
    w.Flag(b.foreground);
    w.S32(b.index);
    w.F32(b.x);
    w.F32(b.y);
    w.Flag(b.tile_x);
    w.Flag(b.tile_y);
    w.F32(b.speed_x);
    w.F32(b.speed_y);
    w.F32(b.scale_x);
    w.F32(b.scale_y);
    w.S32(static_cast<int32_t>(b.blend));
    w.F32(b.alpha);
}

void ReadBackground(RecordReader& r, RoomBackground& b) {
    b.visible = r.Flag();
    b.foreground = r.Flag();
    b.index = r.S32();
    b.x = r.F32();
    b.y = r.F32();
    b.tile_x = r.Flag();
    b.tile_y = r.Flag();
    b.speed_x = r.F32();
    b.speed_y = r.F32();
    b.scale_x = r.F32();
    b.scale_y = r.F32();
    b.blend = static_cast<uint32_t>(r.S32());
    b.alpha = r.F32();
}

// The view area is saved as whole numbers (truncated) and comes back as those numbers.
void WriteView(RecordWriter& w, const RoomView& v) {
    w.Flag(v.visible);
    for (float f : {v.x, v.y, v.width, v.height}) w.S32(Collision_Truncate(f));
    for (int32_t i : {v.port_x, v.port_y, v.port_width, v.port_height}) w.S32(i);
    w.F32(v.angle);
    for (int32_t i : {v.border_x, v.border_y, v.speed_x, v.speed_y, v.follow, v.surface, v.camera}) w.S32(i);
}

void ReadView(RecordReader& r, RoomView& v) {
    v.visible = r.Flag();
    for (float* f : {&v.x, &v.y, &v.width, &v.height}) *f = static_cast<float>(r.S32());
    for (int32_t* i : {&v.port_x, &v.port_y, &v.port_width, &v.port_height}) *i = r.S32();
    v.angle = r.F32();
    for (int32_t* i : {&v.border_x, &v.border_y, &v.speed_x, &v.speed_y, &v.follow, &v.surface, &v.camera}) *i = r.S32();
}

void WriteTile(RecordWriter& w, const CRoomTile& t) {
    w.F32(t.x);
    w.F32(t.y);
    w.S32(t.background);
    w.S32(t.left);
    w.S32(t.top);
    w.S32(t.width);
    w.S32(t.height);
    w.F32(t.depth);
    w.S32(t.id);
    w.F32(t.xscale);
    w.F32(t.yscale);
    w.S32(static_cast<int32_t>(t.blend));
    w.F32(t.alpha);
    w.Flag(t.visible);
}

CRoomTile ReadTile(RecordReader& r) {
    CRoomTile t;
    t.x = r.F32();
    t.y = r.F32();
    t.background = r.S32();
    t.left = r.S32();
    t.top = r.S32();
    t.width = r.S32();
    t.height = r.S32();
    t.depth = r.F32();
    t.id = r.S32();
    t.xscale = r.F32();
    t.yscale = r.F32();
    t.blend = static_cast<uint32_t>(r.S32());
    t.alpha = r.F32();
    t.visible = r.Flag();
    return t;
}

void WriteInstances(RecordWriter& w, const InstanceList& list, IBuffer* buffer) {
    w.S32(list.count);
    for (CInstance* i = list.first; i != nullptr; i = i->next) i->Serialise(buffer);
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
    w.Text(room->caption);
    w.S32(room->width);
    w.S32(room->height);
    w.S32(room->speed);
    w.Flag(room->persistent);
    w.U32(room->colour);
    w.Flag(room->show_colour);
    w.Text("");  // the creation code's text: compiled games carry none
    for (const RoomBackground& b : room->backgrounds) WriteBackground(w, b);
    w.Flag(room->views_enabled);
    for (const RoomView& v : room->views) WriteView(w, v);
    w.S32(room->TileCount());
    for (int32_t t = 0; t < room->TileCount(); ++t) WriteTile(w, room->Tile(t));
    if (GameSave_Hooks().layers.write != nullptr) {
        GameSave_Hooks().layers.write(room, buffer);
    } else {
        w.S32(0);
    }
    WriteInstances(w, room->active, buffer);
    WriteInstances(w, room->deactivated, buffer);
}

bool GameLoad_ReadRoom(IBuffer* buffer, CRunningRoom* room, bool current, std::set<int32_t>& ids, void** layers) {
    *layers = nullptr;
    RecordReader r(buffer);
    room->caption = r.Text();
    room->width = r.S32();
    room->height = r.S32();
    room->speed = r.S32();
    room->persistent = r.Flag();
    room->colour = r.U32();
    room->show_colour = r.Flag();
    r.Text();  // the creation code's text is not used
    for (RoomBackground& b : room->backgrounds) ReadBackground(r, b);
    room->views_enabled = r.Flag();
    for (RoomView& v : room->views) ReadView(r, v);
    room->has_record = true;

    // Tiles keep their saved ids; numbering them through the room must not move the counter.
    const int32_t tiles = r.S32();
    if (!r.Count(tiles, TILE_RECORD_BYTES)) return false;
    const int32_t last_tile = Room_LastTileID();
    for (int32_t t = 0; t < tiles; ++t) {
        const CRoomTile tile = ReadTile(r);
        const int32_t index = room->AddTile(tile);
        if (CRoomTile* added = room->TileAt(index)) added->id = tile.id;
    }
    Room_SetLastTileID(last_tile);
    if (!r.ok) return false;

    const GameSaveLayers& hooks = GameSave_Hooks().layers;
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
        if (GameSave_Hooks().addInstanceToLayer != nullptr) GameSave_Hooks().addInstanceToLayer(i);
    }
    // Deactivated instances go on their layers too, behind the active ones.
    for (CInstance* i = room->deactivated.first; i != nullptr; i = i->next) {
        InstanceHash_Add(i->id, i);
        if (GameSave_Hooks().addInstanceToLayer != nullptr) GameSave_Hooks().addInstanceToLayer(i);
    }
}
