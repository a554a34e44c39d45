// Room records: settings, backgrounds and views, copying a resource into a running room,
// run-time definitions and legacy tiles. Instance creation, removal and activation are in
// Room_Main.cpp.
#include "world/Room_Class.h"
#include "world/World_Hooks.h"

#include "core/Code_Entry.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Room_Table.h"
#include "world/World_Hooks.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Colour words of placed instances and tiles: blend in the low 24 bits, alpha in the top 8.
uint32_t BlendOf(uint32_t colour) {
    return colour & 0xFFFFFFu;
}
// The shift leaves 0 to 255, so 0xFFFFFFFF gives 1.0 and 0x80FFFFFF gives 128 / 255, about 0.502.
// A word with an empty top byte, such as 0x00FFFFFF, is fully transparent.
float AlphaOf(uint32_t colour) {
    return static_cast<float>(colour >> 24) / 255.0f;
}

// The running tile keeps the id of its definition, unlike one made by AddTile, and starts visible.
CRoomTile TileFromDefinition(const RoomTileRecord& d) {
    CRoomTile t;
    t.x = static_cast<float>(d.x);
    t.y = static_cast<float>(d.y);
    t.background = d.background;
    t.left = d.left;
    t.top = d.top;
    t.width = d.width;
    t.height = d.height;
    t.depth = static_cast<float>(d.depth);
    t.id = d.id;
    t.xscale = d.scale_x;
    t.yscale = d.scale_y;
    t.blend = BlendOf(d.colour);
    t.alpha = AlphaOf(d.colour);
    t.visible = true;
    return t;
}

} // namespace

namespace {

// Code entries by game code index: positions in the code-entry table.
std::unordered_map<int32_t, int32_t> g_codePositions;

} // namespace

// The map keeps a position instead of a pointer, so the table is asked again on each call. A
// position that no longer fits falls through to a new entry, which then replaces the old one in
// the map.
CCode* Room_CodeEntry(int32_t code_index) {
    if (code_index < 0) return nullptr;
    auto found = g_codePositions.find(code_index);
    if (found != g_codePositions.end()) {
        // The table may have been freed and refilled since (game restart): check the entry.
        CCode* entry = Code_GetEntry(found->second);
        if (entry != nullptr && entry->m_index == code_index) return entry;
    }
    int32_t position = Code_AddEntry(code_index, 0);
    CCode* entry = Code_GetEntry(position);
    // A failed add is not remembered, so the next call with this index tries again.
    if (entry != nullptr) g_codePositions[code_index] = position;
    return entry;
}

CRunningRoom::CRunningRoom() {
    Reset();
}

// No Clean Up event is run from here; Clear(true) has to come first when those events are wanted.
CRunningRoom::~CRunningRoom() {
    Reset();
}

void CRunningRoom::Reset() {
    // The world goes first: the instances whose bodies it holds lose their physics with it.
    if (physics_world != nullptr) {
        CPhysicsWorld* world = physics_world;
        // The member is cleared before the hook is called, so code reached from the hook finds no
        // world on this room.
        physics_world = nullptr;
        if (World_Hooks().rooms.physics.destroyWorld != nullptr) World_Hooks().rooms.physics.destroyWorld(world);
    }
    // The layers go first: their elements take the instances off while those still exist.
    ReleaseParts();
    RemoveAllInstances();
    RemoveAllDeactivated();
    // Assigning through the base reference resets the inherited part only; the running room's own
    // fields need the lines below. It also overwrites owns_record, which is why CopyFromSource
    // saves that flag.
    static_cast<CRoom&>(*this) = CRoom();
    colour = 0xC0C0C0;
    creation_code_entry = nullptr;
    creation_list.clear();
    creation_list.shrink_to_fit();
    // Assigning a new vector gives up the storage, which clear() would keep, so the capacity of 0
    // set next is true.
    m_tiles = std::vector<CRoomTile>();
    m_tileCapacity = 0;
    m_lastFoundTile = -1;
}

void CRunningRoom::Clear(bool perform_clean_up) {
    if (perform_clean_up) {
        // The events run before Reset, while the room still has its instances, layers and tiles
        // for them to use.
        for (CInstance* i = active.first; i != nullptr; i = i->next)
            if (!i->marked && !i->deactivated && !i->persistent) Event_Perform(i, i, EVENT_TYPE_CLEAN_UP, 0);
    }
    Reset();
}

// The overload follows the static type of the pointer: a running room passed as a CRoom* is
// treated as a resource, and its live instances and tiles are not copied.
void CRunningRoom::CopyFrom(const CRoom* source, bool create_instances) {
    CopyFromSource(source, nullptr, create_instances);
}

void CRunningRoom::CopyFrom(const CRunningRoom* source, bool create_instances) {
    CopyFromSource(source, source, create_instances);
    if (source == nullptr) return;
    // Tiles just made from the definitions must not be overwritten by the source's current ones. A
    // room that owns its record does not take over the source's tiles either.
    if (!(create_instances && source->has_record) && !owns_record) {
        m_tiles = source->m_tiles;
        // Only the number is carried over; the copied vector may have less storage, and push_back
        // then grows it.
        m_tileCapacity = source->m_tileCapacity;
    }
    CopyInstances(*source);
}

void CRunningRoom::CopyFromSource(const CRoom* source, const CRunningRoom* running, bool create_instances) {
    // Reset puts the default into owns_record, so the flag is held here and written back. It
    // therefore survives a null source as well.
    bool own = owns_record;
    Reset();
    owns_record = own;
    if (source == nullptr) return;
    // Settings, backgrounds, views (without their surfaces) and the definitions.
    CRoom::CopyFrom(*source);
    creation_code_entry = Room_CodeEntry(creation_code);
    // The world exists before the placed instances, which get their bodies as they are made. A
    // running room passes on the settings of the world it has; a resource makes one when its
    // physics is on.
    const RoomPhysicsHooks& physics = World_Hooks().rooms.physics;
    if (running != nullptr) {
        if (running->physics_world != nullptr && physics.copyWorld != nullptr)
            physics_world = physics.copyWorld(running->physics_world);
    } else if (source->physics && physics.createWorld != nullptr) {
        physics_world = physics.createWorld(*source);
    }
    if (create_instances && source->has_record) CreateFromDefinitions();
}

// Works from this room's own definition lists, which CRoom::CopyFrom has filled by now. An empty
// list leaves its half undone.
void CRunningRoom::CreateFromDefinitions() {
    if (!instances.empty()) {
        creation_list.reserve(instances.size());
        for (const RoomInstanceRecord& d : instances) {
            // Records without an object are skipped, so creation_list can end up shorter than the
            // definitions.
            if (d.object < 0) continue;
            auto* instance = new CInstance(static_cast<float>(d.x), static_cast<float>(d.y), d.id, d.object, true);
            // An index of -1 gives a null entry, meaning that the instance has no such code.
            instance->creation_code = Room_CodeEntry(d.creation_code);
            instance->pre_creation_code = Room_CodeEntry(d.pre_create_code);
            instance->SetImageXScale(d.scale_x);
            instance->SetImageYScale(d.scale_y);
            instance->image_blend = BlendOf(d.colour);
            instance->image_alpha = AlphaOf(d.colour);
            instance->SetImageAngle(d.angle);
            // Filing comes after the setters, so the collision index first meets the instance with
            // its final scale and angle.
            FileNewInstance(instance);
            if (World_Hooks().rooms.instanceLayers.copied != nullptr)
                World_Hooks().rooms.instanceLayers.copied(this, instance);
            creation_list.push_back(instance->id);
        }
    }
    if (!tiles.empty()) {
        m_tiles.clear();
        m_tiles.reserve(tiles.size());
        for (const RoomTileRecord& d : tiles) m_tiles.push_back(TileFromDefinition(d));
        // The capacity equals the count here, so the next AddTile enlarges it at once.
        m_tileCapacity = static_cast<int32_t>(m_tiles.size());
    }
}

void CRunningRoom::CopyInstances(const CRunningRoom& source) {
    // Active copies go on their object's lists and into the collision index; the deactivated ones
    // below get neither and keep the source's order. Copies are not entered in creation_list.
    for (CInstance* s = source.active.first; s != nullptr; s = s->next) {
        CInstance* copy = Room_CopyInstance(s, true);
        active.InsertByDepth(copy);
        InstanceHash_Add(copy->id, copy);
        Collision_AddInstance(copy);
        if (World_Hooks().rooms.instanceLayers.copied != nullptr) World_Hooks().rooms.instanceLayers.copied(this, copy);
    }
    for (CInstance* s = source.deactivated.first; s != nullptr; s = s->next) {
        CInstance* copy = Room_CopyInstance(s, false);
        deactivated.Append(copy);
        InstanceHash_Add(copy->id, copy);
        if (World_Hooks().rooms.instanceLayers.copied != nullptr) World_Hooks().rooms.instanceLayers.copied(this, copy);
    }
}

// --- run-time definitions -----------------------------------------------------------------------

int32_t Room_AddInstanceDefinition(CRoom& room, float x, float y, int32_t object_index) {
    RoomInstanceRecord d{};
    d.offset = 0;
    // The record holds whole positions, so a fraction does not reach the instance that is later
    // made from it.
    d.x = Collision_Truncate(x);
    d.y = Collision_Truncate(y);
    d.object = object_index;
    d.id = Room_NextInstanceID();
    d.creation_code = -1;
    d.scale_x = d.scale_y = 1.0f;
    // All bits set means white blend and alpha 1 once BlendOf and AlphaOf have split the word.
    d.colour = 0xFFFFFFFFu;
    d.angle = 0.0f;
    d.pre_create_code = -1;
    room.instances.push_back(d);
    // CopyFromSource makes placed instances and tiles only when this flag is set; without it the
    // new definition would be ignored.
    room.has_record = true;
    return d.id;
}

int32_t Room_AddTileDefinition(CRoom& room, int32_t background, int32_t left, int32_t top, int32_t tile_width,
                               int32_t tile_height, float x, float y, float depth, float xscale, float yscale,
                               uint32_t tile_colour) {
    RoomTileRecord d{};
    d.x = Collision_Truncate(x);
    d.y = Collision_Truncate(y);
    d.background = background;
    d.left = left;
    d.top = top;
    d.width = tile_width;
    d.height = tile_height;
    d.depth = Collision_Truncate(depth);
    d.id = Room_NextTileID();
    d.scale_x = xscale;
    d.scale_y = yscale;
    // The top byte is the alpha: a caller passing 0xFFFFFF gets a tile with alpha 0, and
    // 0xFFFFFFFF an opaque one.
    d.colour = tile_colour;
    room.tiles.push_back(d);
    room.has_record = true;
    return d.id;
}

void Room_ClearTileDefinitions(CRoom& room) {
    room.tiles.clear();
    // The flag is set even though the list is now empty: a copy with create_instances then follows
    // the empty definitions and does not take over a running source's tiles.
    room.has_record = true;
}

void CRunningRoom::ScrollBackgrounds() {
    for (RoomBackground& b : backgrounds) {
        b.x += b.speed_x;
        b.y += b.speed_y;
    }
}

// --- tiles ------------------------------------------------------------------------------------

namespace {

struct TileExtent {
    float left, top, right, bottom;
};

// A tile covers [x, x + width * xscale) and [y, y + height * yscale), the smaller end first.
TileExtent ExtentOf(const CRoomTile& t) {
    // A negative scale extends the tile to the left: x 100, width 16 and xscale -2 give x2 = 68,
    // so the extent runs from 68 to 100.
    float x2 = t.x + static_cast<float>(t.width) * t.xscale;
    float y2 = t.y + static_cast<float>(t.height) * t.yscale;
    return TileExtent{std::min(t.x, x2), std::min(t.y, y2), std::max(t.x, x2), std::max(t.y, y2)};
}

bool Contains(const TileExtent& e, float px, float py) {
    // The right and bottom edges are outside, so a point on the seam of two adjoining tiles
    // belongs to one of them. A tile of zero width or height contains no point.
    return e.left <= px && px < e.right && e.top <= py && py < e.bottom;
}

} // namespace

int32_t CRunningRoom::AddTile(const CRoomTile& tile) {
    if (static_cast<int32_t>(m_tiles.size()) >= m_tileCapacity) {
        // Grows by ten places at a time: with 3 tiles and capacity 3 the new capacity is 13.
        m_tileCapacity = static_cast<int32_t>(m_tiles.size()) + 10;
        m_tiles.reserve(static_cast<size_t>(m_tileCapacity));
    }
    m_tiles.push_back(tile);
    // The id in the argument is ignored; each added tile draws a new one.
    m_tiles.back().id = Room_NextTileID();
    m_lastFoundTile = static_cast<int32_t>(m_tiles.size()) - 1;
    return m_lastFoundTile;
}

// The pointer leads into the vector, so it must not be kept across adding, deleting or sorting
// tiles.
CRoomTile* CRunningRoom::TileAt(int32_t index) {
    if (index < 0 || index >= TileCount()) return nullptr;
    return &m_tiles[static_cast<size_t>(index)];
}

void CRunningRoom::FreeTilesWhenEmpty() {
    if (!m_tiles.empty()) return;
    m_tiles = std::vector<CRoomTile>();
    m_tileCapacity = 0;
}

void CRunningRoom::DeleteTile(int32_t index) {
    if (index < 0 || index >= TileCount()) return;
    // Later tiles move down by one index. m_lastFoundTile may now be off, which FindTile notices
    // by comparing the id.
    m_tiles.erase(m_tiles.begin() + index);
    FreeTilesWhenEmpty();
}

int32_t CRunningRoom::FindTile(int32_t tile_id) {
    // The remembered index is only a hint: it is used when it is in range and still holds the
    // wanted id, else the scan below decides.
    if (m_lastFoundTile >= 0 && m_lastFoundTile < TileCount() &&
        m_tiles[static_cast<size_t>(m_lastFoundTile)].id == tile_id)
        return m_lastFoundTile;
    for (int32_t i = 0; i < TileCount(); ++i) {
        if (m_tiles[static_cast<size_t>(i)].id == tile_id) {
            m_lastFoundTile = i;
            return i;
        }
    }
    return -1;
}

// Among the tiles of exactly this depth that cover the point, the one with the nearest centre
// wins. At the same height, extents 0 to 32 and 16 to 48 with px 20 give squared distances of 16
// and 144, so the first is returned.
int32_t CRunningRoom::FindTileAt(float depth, float px, float py) const {
    int32_t best = -1;
    float best_distance = 0;
    for (int32_t i = 0; i < TileCount(); ++i) {
        const CRoomTile& t = m_tiles[static_cast<size_t>(i)];
        if (t.depth != depth) continue;
        TileExtent e = ExtentOf(t);
        if (!Contains(e, px, py)) continue;
        float dx = (e.left + e.right) / 2.0f - px;
        float dy = (e.top + e.bottom) / 2.0f - py;
        float distance = dx * dx + dy * dy;
        if (best < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// Puts the largest depth first: 5, 10, 10 becomes 10, 10, 5. Indices held by callers may then name
// other tiles.
void CRunningRoom::SortTiles() {
    size_t n = m_tiles.size();
    if (n < 2) return;
    bool ordered = true;
    for (size_t i = 1; i < n && ordered; ++i) ordered = m_tiles[i].depth <= m_tiles[i - 1].depth;
    if (ordered) return;
    // Insertion sort: a tile moves forward only past a smaller depth, so equal depths keep
    // their order.
    for (size_t i = 1; i < n; ++i) {
        CRoomTile moving = m_tiles[i];
        size_t j = i;
        while (j > 0 && moving.depth > m_tiles[j - 1].depth) {
            m_tiles[j] = m_tiles[j - 1];
            --j;
        }
        m_tiles[j] = moving;
    }
}

// A tile layer is no object of its own, just the tiles with exactly this depth. A tile added later
// is not hidden by this call.
void CRunningRoom::HideTileLayer(float depth) {
    for (CRoomTile& t : m_tiles)
        if (t.depth == depth) t.visible = false;
}

void CRunningRoom::ShowTileLayer(float depth) {
    for (CRoomTile& t : m_tiles)
        if (t.depth == depth) t.visible = true;
}

void CRunningRoom::ShiftTileLayer(float depth, float dx, float dy) {
    for (CRoomTile& t : m_tiles) {
        if (t.depth != depth) continue;
        t.x += dx;
        t.y += dy;
    }
}

// Tiles already at new_depth become one layer with the moved ones. The vector is not reordered
// here; that takes SortTiles.
void CRunningRoom::SetTileLayerDepth(float depth, float new_depth) {
    for (CRoomTile& t : m_tiles)
        if (t.depth == depth) t.depth = new_depth;
}

void CRunningRoom::DeleteTileLayer(float depth) {
    std::erase_if(m_tiles, [depth](const CRoomTile& t) { return t.depth == depth; });
    FreeTilesWhenEmpty();
}

// Deletes every tile of the depth under the point, not just the nearest one that FindTileAt would
// pick.
void CRunningRoom::DeleteTileLayerAt(float depth, float px, float py) {
    std::erase_if(m_tiles, [=](const CRoomTile& t) { return t.depth == depth && Contains(ExtentOf(t), px, py); });
    FreeTilesWhenEmpty();
}

// --- layer animation ----------------------------------------------------------------------------

void Room_AnimateLayerElements(Room_LayerElementStep* elements, int32_t count, double game_speed) {
    for (int32_t k = 0; k < count; ++k) {
        Room_LayerElementStep& e = elements[k];
        if (e.frame == nullptr) continue;
        switch (e.kind) {
        case 1:
        case 4: {
            // Type 1 adds the speed as it is; otherwise a speed of 15 at game speed 60 adds 0.25
            // in each step.
            if (e.speed_type == 1)
                *e.frame += e.speed;
            else if (game_speed != 0)
                *e.frame = static_cast<float>(*e.frame + e.speed / game_speed);
            float n = static_cast<float>(e.frame_count);
            // One length is taken off or added: 9.8 + 0.5 with 10 frames becomes 0.3. A count of 0
            // changes nothing here.
            if (*e.frame >= n)
                *e.frame -= n;
            else if (*e.frame < 0)
                *e.frame += n;
            break;
        }
        // A frame time of 100000 microseconds is 10 frames a second, or 1/6 frame per step at game
        // speed 60. The modulo takes off several whole cycles at once if needed.
        case 5:
            // Without a background, a frame time, frames or a game speed there is no rate.
            if (e.frame_time_us <= 0 || e.frame_count <= 0 || game_speed == 0) break;
            *e.frame =
                static_cast<float>(std::fmod(*e.frame + (1000000.0 / static_cast<double>(e.frame_time_us)) / game_speed,
                                             static_cast<double>(e.frame_count)));
            break;
        default:
            // Instance elements are drawn with their instance and are not animated here;
            // the pass goes on to the rest of the layer.
            break;
        }
    }
}
