// The layers of a room in a saved game: the number of layers, then per layer its values and its
// background, tilemap, sprite and tile elements (instance, tile batch and particle-system
// elements are not saved; instances find their layers again through their own saved layer ids).
//
// A saved game is outside data: the reader checks every count against the bytes left and reads
// the whole section into a staged record before anything changes, so a damaged or cut section
// refuses the load and leaves the running game as it was.
#include "world/Room_LayerSave.h"

#include "world/Game_Save_Stream.h"
#include "world/Room_Chunk.h"
#include "world/Room_Layers.h"

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct SavedTilemap {
    int32_t tileset = -1;
    std::optional<std::string> name;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;
    std::vector<uint32_t> cells;
    uint32_t mask = TILE_DEFAULT_MASK;
};

struct SavedLayer {
    int32_t id = -1;
    std::optional<std::string> name;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true, dynamic = false;
    int32_t begin_script = -1, end_script = -1, shader = -1;
    std::vector<CLayerBackgroundData> backgrounds;
    std::vector<SavedTilemap> tilemaps;
    std::vector<CLayerSpriteElement> sprites;
    std::vector<CLayerTileElement> tiles;
};

struct SavedLayers {
    std::vector<SavedLayer> layers;
};

// Least bytes of one record of each kind (their values, texts at their shortest).
constexpr int64_t kSavedLayerBytes = 11 * 4 + 1;
constexpr int64_t kSavedBackgroundBytes = 13 * 4;
constexpr int64_t kSavedTilemapBytes = 7 * 4 + 1;
constexpr int64_t kSavedSpriteBytes = 10 * 4;
constexpr int64_t kSavedTileBytes = 13 * 4;

// Element names read from saves live as long as the program: elements never own their names.
const char* KeepName(const std::optional<std::string>& name) {
    static std::set<std::string>* names = new std::set<std::string>();
    if (!name) return nullptr;
    return names->insert(*name).first->c_str();
}

// ---- the records, in saved order ---------------------------------------------------------------

template <typename A, RecordOf<CLayer, SavedLayer> Layer>
void LayerWalk(A& a, Layer& layer) {
    a.S32(layer.id);
    a.OptionalText(layer.name);
    a.S32(layer.depth);
    a.F32(layer.x);
    a.F32(layer.y);
    a.F32(layer.hspeed);
    a.F32(layer.vspeed);
    a.Flag(layer.visible);
    a.Flag(layer.dynamic);
    a.S32(layer.begin_script);
    a.S32(layer.end_script);
    a.S32(layer.shader);
}

template <typename A, RecordOf<CLayerBackgroundData> Background>
void LayerWalk(A& a, Background& b) {
    a.Flag(b.visible);
    a.Flag(b.foreground);
    a.S32(b.sprite);
    a.Flag(b.htiled);
    a.Flag(b.vtiled);
    a.F32(b.xscale);
    a.F32(b.yscale);
    a.Flag(b.stretch);
    a.S32Bits(b.blend);
    a.F32(b.alpha);
    a.F32(b.image_index);
    a.F32(b.image_speed);
    a.S32(b.speed_type);
}

// A tilemap's width x height cells: the element's words (zeros for a tilemap without cells), or
// the staged ones, once the size is checked against what the data can hold.
void TilemapCells(RecordWriteArchive& a, const CLayerTilemapElement& t) {
    const int64_t cells = static_cast<int64_t>(t.width) * t.height;
    for (int64_t i = 0; i < cells; ++i) a.U32(t.cells != nullptr ? Tilemap_Cell(&t, i) : 0);
}

void TilemapCells(RecordReadArchive& a, SavedTilemap& t) {
    const int64_t cells = static_cast<int64_t>(t.width) * t.height;
    if (!a.Ok() || t.width < 0 || t.height < 0 || cells > TILEMAP_MAX_CELLS ||
        !a.Count(static_cast<int32_t>(cells), 4)) {
        a.Fail();
        return;
    }
    t.cells.resize(static_cast<size_t>(cells));
    for (uint32_t& cell : t.cells) a.U32(cell);
}

template <typename A, RecordOf<CLayerTilemapElement, SavedTilemap> Tilemap>
void LayerWalk(A& a, Tilemap& t) {
    a.S32(t.tileset);
    a.OptionalText(t.name);
    a.F32(t.x);
    a.F32(t.y);
    a.S32(t.width);
    a.S32(t.height);
    a.F32(t.frame);
    TilemapCells(a, t);
    a.U32(t.mask);
}

// The frame (image index) is not saved.
template <typename A, RecordOf<CLayerSpriteElement> Sprite>
void LayerWalk(A& a, Sprite& s) {
    a.S32(s.sprite);
    a.F32(s.image_speed);
    a.S32(s.speed_type);
    a.F32(s.xscale);
    a.F32(s.yscale);
    a.F32(s.angle);
    a.U32(s.blend);
    a.F32(s.alpha);
    a.F32(s.x);
    a.F32(s.y);
}

template <typename A, RecordOf<CLayerTileElement> Tile>
void LayerWalk(A& a, Tile& t) {
    a.Flag(t.visible);
    a.S32(t.sprite);
    a.F32(t.x);
    a.F32(t.y);
    a.S32(t.width);
    a.S32(t.height);
    a.F32(t.xscale);
    a.F32(t.yscale);
    a.F32(t.reserved);
    a.U32(t.blend);
    a.F32(t.alpha);
    a.S32(t.left);
    a.S32(t.top);
}

// ---- a layer's element groups ------------------------------------------------------------------

// The saved record of an element of the group's kind, or null for one without (a background
// element without data).
const CLayerBackgroundData* BackgroundRecord(const CLayerElement* e) {
    return static_cast<const CLayerBackgroundElement*>(e)->data;
}
template <typename Element>
const Element* ElementRecord(const CLayerElement* e) {
    return static_cast<const Element*>(e);
}

// The number of the layer's elements of `kind` that have a record, then each record in list order.
template <typename Record>
void WriteGroup(RecordWriteArchive& a, const CLayer& layer, int32_t kind,
                const Record* (*record)(const CLayerElement*)) {
    int32_t count = 0;
    for (const CLayerElement* e = layer.first; e != nullptr; e = e->next)
        if (e->kind == kind && record(e) != nullptr) ++count;
    a.S32(count);
    for (const CLayerElement* e = layer.first; e != nullptr; e = e->next)
        if (e->kind == kind && record(e) != nullptr) LayerWalk(a, *record(e));
}

// The count, checked against the least bytes of a record, then the records.
template <typename Record>
void ReadGroup(RecordReadArchive& a, std::vector<Record>& records, int64_t least_bytes) {
    int32_t count = 0;
    a.S32(count);
    if (!a.Count(count, least_bytes)) return;
    records.resize(static_cast<size_t>(count));
    for (Record& record : records) LayerWalk(a, record);
}

bool ReadLayer(RecordReadArchive& a, SavedLayer& layer) {
    LayerWalk(a, layer);
    ReadGroup(a, layer.backgrounds, kSavedBackgroundBytes);
    ReadGroup(a, layer.tilemaps, kSavedTilemapBytes);
    ReadGroup(a, layer.sprites, kSavedSpriteBytes);
    ReadGroup(a, layer.tiles, kSavedTileBytes);
    return a.Ok();
}

// An element of the read layer: the next element id, linked at the back so that each kind keeps
// its saved order, prepared in the running room.
void LayerSave_Place(CRoom* room, CLayer* layer, CLayerElement* element) {
    element->id = Layer_Globals().next_element_id++;
    Layer_LinkElement(room, layer, element, true);
    if (Layer_IsRunningRoom(room)) Layer_PrepareElement(room, layer, element);
}

template <typename T>
void CopyFields(T* element, const T& saved) {
    CLayerElement head = *element;
    *element = saved;
    static_cast<CLayerElement&>(*element) = head;
}

} // namespace

void Room_WriteLayersSave(CRoom* room, IBuffer* buffer) {
    RecordWriter w(buffer);
    RecordWriteArchive a(w);
    CLayerManager* m = Layer_Manager(room);
    w.S32(m != nullptr ? m->count : 0);
    if (m == nullptr) return;
    for (const CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
        LayerWalk(a, *layer);
        WriteGroup(a, *layer, LAYER_ELEMENT_BACKGROUND, BackgroundRecord);
        WriteGroup(a, *layer, LAYER_ELEMENT_TILEMAP, ElementRecord<CLayerTilemapElement>);
        WriteGroup(a, *layer, LAYER_ELEMENT_SPRITE, ElementRecord<CLayerSpriteElement>);
        WriteGroup(a, *layer, LAYER_ELEMENT_TILE, ElementRecord<CLayerTileElement>);
    }
}

void* Room_ReadLayersSaveStaged(IBuffer* buffer, bool* ok) {
    RecordReader r(buffer);
    RecordReadArchive a(r);
    auto* staged = new SavedLayers();
    const int32_t count = r.S32();
    *ok = r.Count(count, kSavedLayerBytes);
    if (*ok) {
        staged->layers.resize(static_cast<size_t>(count));
        for (SavedLayer& layer : staged->layers) {
            if (!ReadLayer(a, layer)) {
                *ok = false;
                break;
            }
        }
    }
    if (!*ok) {
        delete staged;
        return nullptr;
    }
    return staged;
}

void Room_ApplyLayersSave(CRoom* room, void* staged) {
    auto* saved = static_cast<SavedLayers*>(staged);
    if (saved == nullptr) return;
    if (room != nullptr) {
        Layer_InitPools();
        for (const SavedLayer& s : saved->layers) {
            CLayer* layer = LayerPool_New();
            layer->id = s.id;
            if (s.name) {
                auto* name = static_cast<char*>(MemoryManager::Alloc(s.name->size() + 1, __FILE__, __LINE__, false));
                std::memcpy(name, s.name->c_str(), s.name->size() + 1);
                layer->name = name;
                layer->name_owned = true;
            }
            layer->depth = s.depth;
            layer->x = s.x;
            layer->y = s.y;
            layer->hspeed = s.hspeed;
            layer->vspeed = s.vspeed;
            layer->visible = s.visible;
            layer->dynamic = s.dynamic;
            layer->begin_script = s.begin_script;
            layer->end_script = s.end_script;
            layer->shader = s.shader;
            Layer_InsertSorted(room, layer);
            for (const CLayerBackgroundData& b : s.backgrounds) {
                auto* e = static_cast<CLayerBackgroundElement*>(ElementPool_New(LAYER_ELEMENT_BACKGROUND));
                e->data = new CLayerBackgroundData(b);
                LayerSave_Place(room, layer, e);
            }
            for (const SavedTilemap& t : s.tilemaps) {
                auto* e = static_cast<CLayerTilemapElement*>(ElementPool_New(LAYER_ELEMENT_TILEMAP));
                e->tileset = t.tileset;
                e->name = KeepName(t.name);
                e->x = t.x;
                e->y = t.y;
                e->frame = t.frame;
                e->mask = t.mask;
                Tilemap_AllocateCells(e, t.width, t.height);
                if (e->cells != nullptr) std::memcpy(e->cells, t.cells.data(), t.cells.size() * 4);
                LayerSave_Place(room, layer, e);
            }
            for (const CLayerSpriteElement& sprite : s.sprites) {
                auto* e = static_cast<CLayerSpriteElement*>(ElementPool_New(LAYER_ELEMENT_SPRITE));
                CopyFields(e, sprite);
                e->image_index = 0;
                LayerSave_Place(room, layer, e);
            }
            for (const CLayerTileElement& tile : s.tiles) {
                auto* e = static_cast<CLayerTileElement*>(ElementPool_New(LAYER_ELEMENT_TILE));
                CopyFields(e, tile);
                LayerSave_Place(room, layer, e);
            }
        }
    }
    delete saved;
}

void Room_DiscardLayersSave(void* staged) {
    delete static_cast<SavedLayers*>(staged);
}
