// Room records: settings, backgrounds and views, copying a resource into a running room,
// run-time definitions and legacy tiles. Instance creation, removal and activation are in
// Room_Main.cpp.
#include "world/Room_Class.h"

#include "core/Code_Entry.h"
#include "world/Collision_Instance.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t g_lastTileId = 10000000;

// Colour words of placed instances and tiles: blend in the low 24 bits, alpha in the top 8.
uint32_t BlendOf(uint32_t colour) { return colour & 0xFFFFFFu; }
float AlphaOf(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }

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

}  // namespace

int32_t Room_LastTileId() { return g_lastTileId; }
void Room_SetLastTileId(int32_t id) { g_lastTileId = id; }

CRoom::CRoom() { Reset(); }

CRoom::~CRoom() { Reset(); }

void CRoom::ResetSettings() {
    caption.clear();
    has_caption = false;
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    show_colour = true;
    for (CRoomBackground& b : backgrounds) b = CRoomBackground{};
    views_enabled = clear_view_background = clear_display_buffer = false;
    for (CRoomView& v : views) {
        int32_t surface = v.surface;
        v = CRoomView{};
        v.surface = surface;
    }
    creation_code_text.clear();
    creation_code = nullptr;
    creation_code_owner.reset();
    physics_enabled = false;
    gravity_x = gravity_y = 0;
    pixels_to_metres = 0;
}

void CRoom::Reset() {
    ResetSettings();
    RemoveAllInstances();
    RemoveAllDeactivated();
    creation_list.clear();
    creation_list.shrink_to_fit();
    m_tiles = std::vector<CRoomTile>();
    m_tileCapacity = 0;
    m_lastFoundTile = -1;
    definitions.reset();
    owns_definitions = false;
}

void CRoom::Clear(bool perform_clean_up) {
    if (perform_clean_up) {
        for (CInstance* i = active.first; i != nullptr; i = i->next)
            if (!i->marked && !i->deactivated && !i->persistent) Room_PerformEvent(i, 12, 0);
    }
    Reset();
    name.clear();
}

void CRoom::SetName(const char* text) { name = text != nullptr ? text : ""; }

void CRoom::LoadFromChunk(const RoomRecord& record, bool game_has_code) {
    Reset();
    SetName(record.name);
    has_caption = record.caption != nullptr;
    caption = has_caption ? record.caption : "";
    width = record.width;
    height = record.height;
    speed = record.speed;
    persistent = record.persistent;
    colour = record.colour;
    show_colour = record.show_colour;
    creation_code_text.clear();
    if (game_has_code && record.creation_code != -1) {
        creation_code_owner = std::make_shared<CCode>(record.creation_code, 0);
        creation_code = creation_code_owner.get();
    }
    views_enabled = (record.flags & 1) != 0;
    clear_view_background = (record.flags & 2) != 0;
    clear_display_buffer = (record.flags & 4) == 0;
    physics_enabled = record.physics;
    gravity_x = static_cast<int32_t>(record.gravity_x);
    gravity_y = static_cast<int32_t>(record.gravity_y);
    pixels_to_metres = record.pixels_to_metres;
    for (size_t i = 0; i < record.backgrounds.size() && i < 8; ++i) {
        const RoomBackgroundRecord& r = record.backgrounds[i];
        CRoomBackground& b = backgrounds[i];
        b.visible = r.visible != 0;
        b.foreground = r.foreground != 0;
        b.index = r.index;
        b.x = static_cast<float>(r.x);
        b.y = static_cast<float>(r.y);
        b.tile_x = r.tile_x != 0;
        b.tile_y = r.tile_y != 0;
        b.speed_x = static_cast<float>(r.speed_x);
        b.speed_y = static_cast<float>(r.speed_y);
    }
    for (size_t i = 0; i < record.views.size() && i < 8; ++i) {
        const RoomViewRecord& r = record.views[i];
        CRoomView& v = views[i];
        v.visible = r.visible != 0;
        v.view_x = static_cast<float>(r.x);
        v.view_y = static_cast<float>(r.y);
        v.view_width = static_cast<float>(r.width);
        v.view_height = static_cast<float>(r.height);
        v.port_x = r.port_x;
        v.port_y = r.port_y;
        v.port_width = r.port_width;
        v.port_height = r.port_height;
        v.border_x = r.border_x;
        v.border_y = r.border_y;
        v.speed_x = r.speed_x;
        v.speed_y = r.speed_y;
        v.follow = r.follow;
    }
    definitions = std::make_shared<CRoomDefinitions>();
    definitions->speed = record.speed;
    // An empty instance list is kept as none; the tile list is kept either way.
    definitions->has_instance_list = !record.instances.empty();
    definitions->has_tile_list = true;
    definitions->instances = record.instances;
    definitions->tiles = record.tiles;
    // The definitions' code words become positions in the code-entry table.
    for (RoomInstanceRecord& d : definitions->instances) {
        d.creation_code = Code_AddEntry(d.creation_code, 0);
        d.pre_create_code = Code_AddEntry(d.pre_create_code, 0);
    }
}

void CRoom::CopyFrom(const CRoom* source, bool create_instances) {
    bool own = owns_definitions;
    Reset();
    if (source == nullptr) return;
    has_caption = source->has_caption;
    caption = source->caption;
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    show_colour = source->show_colour;
    creation_code_text = source->creation_code_text;
    creation_code = source->creation_code;
    creation_code_owner = source->creation_code_owner;
    physics_enabled = source->physics_enabled;
    gravity_x = source->gravity_x;
    gravity_y = source->gravity_y;
    pixels_to_metres = source->pixels_to_metres;
    for (int i = 0; i < 8; ++i) backgrounds[i] = source->backgrounds[i];
    views_enabled = source->views_enabled;
    clear_view_background = source->clear_view_background;
    clear_display_buffer = source->clear_display_buffer;
    for (int i = 0; i < 8; ++i) {
        int32_t surface = views[i].surface;
        views[i] = source->views[i];
        views[i].surface = surface;  // a surface belongs to the room that made it
    }

    // A duplicated room gets definition lists of its own; a running room shares the
    // resource's.
    owns_definitions = own;
    if (source->definitions != nullptr) {
        if (own) {
            definitions = std::make_shared<CRoomDefinitions>(*source->definitions);
            definitions->has_instance_list = definitions->has_tile_list = true;
        } else {
            definitions = source->definitions;
        }
    }

    if (create_instances && source->definitions != nullptr) {
        CreateFromDefinitions(*source->definitions);
    } else if (!own) {
        m_tiles = source->m_tiles;
        m_tileCapacity = source->m_tileCapacity;
    }
    CopyInstances(*source);
}

void CRoom::CreateFromDefinitions(const CRoomDefinitions& source) {
    if (source.has_instance_list && !source.instances.empty()) {
        creation_list.reserve(source.instances.size());
        for (const RoomInstanceRecord& d : source.instances) {
            if (d.object < 0) continue;
            auto* instance = new CInstance(static_cast<float>(d.x), static_cast<float>(d.y), d.id, d.object, true);
            instance->creation_code = Code_GetEntry(d.creation_code);
            instance->pre_creation_code = Code_GetEntry(d.pre_create_code);
            instance->SetImageXScale(d.scale_x);
            instance->SetImageYScale(d.scale_y);
            instance->image_blend = BlendOf(d.colour);
            instance->image_alpha = AlphaOf(d.colour);
            instance->SetImageAngle(d.angle);
            FileNewInstance(instance);
            creation_list.push_back(instance->id);
        }
    }
    if (source.has_tile_list && !source.tiles.empty()) {
        m_tiles.clear();
        m_tiles.reserve(source.tiles.size());
        for (const RoomTileRecord& d : source.tiles) m_tiles.push_back(TileFromDefinition(d));
        m_tileCapacity = static_cast<int32_t>(m_tiles.size());
    }
}

void CRoom::CopyInstances(const CRoom& source) {
    for (CInstance* s = source.active.first; s != nullptr; s = s->next) {
        CInstance* copy = Room_CopyInstance(s, true);
        active.InsertByDepth(copy);
        InstanceHash_Add(copy->id, copy);
        Collision_AddInstance(copy);
    }
    for (CInstance* s = source.deactivated.first; s != nullptr; s = s->next) {
        CInstance* copy = Room_CopyInstance(s, false);
        Room_AppendToList(deactivated, copy);
        InstanceHash_Add(copy->id, copy);
    }
}

// --- run-time definitions -----------------------------------------------------------------------

CRoomDefinitions& CRoom::EditableDefinitions() {
    if (definitions == nullptr) definitions = std::make_shared<CRoomDefinitions>();
    return *definitions;
}

int32_t CRoom::AddInstanceDefinition(float x, float y, int32_t object_index) {
    CRoomDefinitions& defs = EditableDefinitions();
    RoomInstanceRecord d{};
    d.offset = 0;
    d.x = Collision_Truncate(x);
    d.y = Collision_Truncate(y);
    d.object = object_index;
    d.id = Room_NextInstanceId();
    d.creation_code = -1;
    d.scale_x = d.scale_y = 1.0f;
    d.colour = 0xFFFFFFFFu;
    d.angle = 0.0f;
    d.pre_create_code = -1;
    defs.instances.push_back(d);
    defs.has_instance_list = true;
    return d.id;
}

int32_t CRoom::AddTileDefinition(int32_t background, int32_t left, int32_t top, int32_t tile_width,
                                 int32_t tile_height, float x, float y, float depth, float xscale, float yscale,
                                 uint32_t tile_colour) {
    CRoomDefinitions& defs = EditableDefinitions();
    RoomTileRecord d{};
    d.x = Collision_Truncate(x);
    d.y = Collision_Truncate(y);
    d.background = background;
    d.left = left;
    d.top = top;
    d.width = tile_width;
    d.height = tile_height;
    d.depth = Collision_Truncate(depth);
    d.id = ++g_lastTileId;
    d.scale_x = xscale;
    d.scale_y = yscale;
    d.colour = tile_colour;
    defs.tiles.push_back(d);
    defs.has_tile_list = true;
    return d.id;
}

void CRoom::ClearTileDefinitions() {
    CRoomDefinitions& defs = EditableDefinitions();
    defs.tiles.clear();
    defs.has_tile_list = true;
}

void CRoom::ScrollBackgrounds() {
    for (CRoomBackground& b : backgrounds) {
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
    float x2 = t.x + static_cast<float>(t.width) * t.xscale;
    float y2 = t.y + static_cast<float>(t.height) * t.yscale;
    return TileExtent{std::min(t.x, x2), std::min(t.y, y2), std::max(t.x, x2), std::max(t.y, y2)};
}

bool Contains(const TileExtent& e, float px, float py) {
    return e.left <= px && px < e.right && e.top <= py && py < e.bottom;
}

}  // namespace


int32_t CRoom::AddTile(const CRoomTile& tile) {
    if (static_cast<int32_t>(m_tiles.size()) >= m_tileCapacity) {
        m_tileCapacity = static_cast<int32_t>(m_tiles.size()) + 10;
        m_tiles.reserve(static_cast<size_t>(m_tileCapacity));
    }
    m_tiles.push_back(tile);
    m_tiles.back().id = ++g_lastTileId;
    m_lastFoundTile = static_cast<int32_t>(m_tiles.size()) - 1;
    return m_lastFoundTile;
}

CRoomTile* CRoom::TileAt(int32_t index) {
    if (index < 0 || index >= TileCount()) return nullptr;
    return &m_tiles[static_cast<size_t>(index)];
}

void CRoom::FreeTilesWhenEmpty() {
    if (!m_tiles.empty()) return;
    m_tiles = std::vector<CRoomTile>();
    m_tileCapacity = 0;
}

void CRoom::DeleteTile(int32_t index) {
    if (index < 0 || index >= TileCount()) return;
    m_tiles.erase(m_tiles.begin() + index);
    FreeTilesWhenEmpty();
}

int32_t CRoom::FindTile(int32_t tile_id) {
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

int32_t CRoom::FindTileAt(float depth, float px, float py) const {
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

void CRoom::SortTiles() {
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

void CRoom::HideTileLayer(float depth) {
    for (CRoomTile& t : m_tiles)
        if (t.depth == depth) t.visible = false;
}

void CRoom::ShowTileLayer(float depth) {
    for (CRoomTile& t : m_tiles)
        if (t.depth == depth) t.visible = true;
}

void CRoom::ShiftTileLayer(float depth, float dx, float dy) {
    for (CRoomTile& t : m_tiles) {
        if (t.depth != depth) continue;
        t.x += dx;
        t.y += dy;
    }
}

void CRoom::SetTileLayerDepth(float depth, float new_depth) {
    for (CRoomTile& t : m_tiles)
        if (t.depth == depth) t.depth = new_depth;
}

void CRoom::DeleteTileLayer(float depth) {
    std::erase_if(m_tiles, [depth](const CRoomTile& t) { return t.depth == depth; });
    FreeTilesWhenEmpty();
}

void CRoom::DeleteTileLayerAt(float depth, float px, float py) {
    std::erase_if(m_tiles,
                  [=](const CRoomTile& t) { return t.depth == depth && Contains(ExtentOf(t), px, py); });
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
                if (e.speed_type == 1)
                    *e.frame += e.speed;
                else if (game_speed != 0)
                    *e.frame = static_cast<float>(*e.frame + e.speed / game_speed);
                float n = static_cast<float>(e.frame_count);
                if (*e.frame >= n)
                    *e.frame -= n;
                else if (*e.frame < 0)
                    *e.frame += n;
                break;
            }
            case 5:
                // Without a background, a frame time, frames or a game speed there is no rate.
                if (e.frame_time_us <= 0 || e.frame_count <= 0 || game_speed == 0) break;
                *e.frame = static_cast<float>(
                    std::fmod(*e.frame + (1000000.0 / static_cast<double>(e.frame_time_us)) / game_speed,
                              static_cast<double>(e.frame_count)));
                break;
            default:
                // Instance elements are drawn with their instance and are not animated here;
                // the pass goes on to the rest of the layer.
                break;
        }
    }
}
