// The layers of a room in a saved game: the number of layers, then per layer its values and its
// background, tilemap, sprite and tile elements (instance, tile batch and particle-system
// elements are not saved; instances find their layers again through their own saved layer ids).
//
// A saved game is outside data: the reader checks every count against the bytes left and reads
// the whole section into a staged record before anything changes, so a damaged or cut section
// refuses the load and leaves the running game as it was.
#include "world/Room_LayerSave.h"

#include "world/Room_Layers.h"
#include "world/Game_Save_Stream.h"
#include "world/Room_Chunk.h"

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The text a missing name is written as.
constexpr const char* kSavedNoName = "\x04";

// One tilemap as read from a save, kept apart from any pool record until the load is applied. The
// cells vector holds width × height words in the order the writer wrote them.
struct SavedTilemap {
    int32_t tileset = -1;
    std::optional<std::string> name;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;
    std::vector<uint32_t> cells;
    uint32_t mask = TILE_DEFAULT_MASK;
};

// One layer as read from a save: its values, then its elements grouped by kind. Each vector keeps
// the order in which the writer met that kind on the layer's element list. The name is empty when
// the save held the no-name marker.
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

// The whole staged section. Room_ReadLayersSaveStaged hands it out as an opaque pointer, and only
// Room_ApplyLayersSave or Room_DiscardLayersSave frees it.
struct SavedLayers {
    std::vector<SavedLayer> layers;
};

// Least bytes of one record of each kind (their values, texts at their shortest).
constexpr int64_t kSavedLayerBytes = 11 * 4 + 1;
// These are counts of the writer's fixed four-byte values. A layer has 11 and its name, a
// background 13, and a tilemap 7 and its name; its cells are checked on their own once width and
// height are known. A sprite has 10 and a tile 13. If a record's fields change, its constant must
// change too, or the count checks accept or refuse the wrong sizes.
constexpr int64_t kSavedBackgroundBytes = 13 * 4;
constexpr int64_t kSavedTilemapBytes = 7 * 4 + 1;
constexpr int64_t kSavedSpriteBytes = 10 * 4;
constexpr int64_t kSavedTileBytes = 13 * 4;

// Element names read from saves live as long as the program: elements never own their names.
const char* KeepName(const std::optional<std::string>& name) {
    // The set is allocated once and never freed, so the pointers handed out stay valid until exit.
    // std::set never moves its elements on insert. Inserting a name already present returns the
    // existing copy, so equal names share one buffer. A missing name stays null.
    static std::set<std::string>* names = new std::set<std::string>();
    if (!name) return nullptr;
    return names->insert(*name).first->c_str();
}

// A null name is written as the marker text, which ReadName turns back into no name.
void WriteName(IBuffer* buffer, const char* name) { BufferValueStream(buffer).WriteString(name != nullptr ? name : kSavedNoName); }

std::optional<std::string> ReadName(RecordReader& r) {
    std::string text = r.Text();
    // A text read after the reader has failed also gives no name. The failure itself is reported
    // later through r.ok.
    if (!r.ok || text == kSavedNoName) return std::nullopt;
    return text;
}

// Reads a signed count and passes it to r.Count with the least size of one item. Callers resize
// their vectors only when that check returns true.
bool ReadCount(RecordReader& r, int32_t* count, int64_t bytes_each) {
    *count = r.S32();
    return r.Count(*count, bytes_each);
}

// Reads one layer in exactly the field order Room_WriteLayersSave writes it, so the two must
// change together. Single reads are not checked one by one: a read past the end leaves r.ok false,
// which the final return reports.
bool ReadLayer(RecordReader& r, SavedLayer& layer) {
    layer.id = r.S32();
    layer.name = ReadName(r);
    layer.depth = r.S32();
    layer.x = r.F32();
    layer.y = r.F32();
    layer.hspeed = r.F32();
    layer.vspeed = r.F32();
    layer.visible = r.S32() != 0;
    layer.dynamic = r.S32() != 0;
    layer.begin_script = r.S32();
    layer.end_script = r.S32();
    layer.shader = r.S32();

    // One count variable serves all four element kinds, and each ReadCount overwrites it before
    // use.
    int32_t count = 0;
    if (!ReadCount(r, &count, kSavedBackgroundBytes)) return false;
    layer.backgrounds.resize(static_cast<size_t>(count));
    for (CLayerBackgroundData& b : layer.backgrounds) {
        b.visible = r.S32() != 0;
        b.foreground = r.S32() != 0;
        b.sprite = r.S32();
        b.htiled = r.S32() != 0;
        b.vtiled = r.S32() != 0;
        b.xscale = r.F32();
        b.yscale = r.F32();
        b.stretch = r.S32() != 0;
        b.blend = static_cast<uint32_t>(r.S32());
        b.alpha = r.F32();
        b.image_index = r.F32();
        b.image_speed = r.F32();
        b.speed_type = r.S32();
    }
    if (!ReadCount(r, &count, kSavedTilemapBytes)) return false;
    layer.tilemaps.resize(static_cast<size_t>(count));
    for (SavedTilemap& t : layer.tilemaps) {
        t.tileset = r.S32();
        t.name = ReadName(r);
        t.x = r.F32();
        t.y = r.F32();
        t.width = r.S32();
        t.height = r.S32();
        t.frame = r.F32();
        // The product is taken in 64 bits, so 70000 × 70000 = 4,900,000,000 is compared whole
        // against TILEMAP_MAX_CELLS instead of wrapping in 32 bits. Negative sizes are refused as
        // well, so resize never gets a negative count turned into a huge size_t.
        const int64_t cells = static_cast<int64_t>(t.width) * t.height;
        if (!r.ok || t.width < 0 || t.height < 0 || cells > TILEMAP_MAX_CELLS ||
            !r.Count(static_cast<int32_t>(cells), 4))
            return false;
        t.cells.resize(static_cast<size_t>(cells));
        for (uint32_t& cell : t.cells) cell = r.U32();
        // The mask follows the cells, matching the writer, which puts it after them.
        t.mask = r.U32();
    }
    if (!ReadCount(r, &count, kSavedSpriteBytes)) return false;
    layer.sprites.resize(static_cast<size_t>(count));
    for (CLayerSpriteElement& s : layer.sprites) {
        s.sprite = r.S32();
        s.image_speed = r.F32();
        s.speed_type = r.S32();
        s.xscale = r.F32();
        s.yscale = r.F32();
        s.angle = r.F32();
        s.blend = r.U32();
        s.alpha = r.F32();
        s.x = r.F32();
        s.y = r.F32();
    }
    if (!ReadCount(r, &count, kSavedTileBytes)) return false;
    layer.tiles.resize(static_cast<size_t>(count));
    for (CLayerTileElement& t : layer.tiles) {
        t.visible = r.S32() != 0;
        t.sprite = r.S32();
        t.x = r.F32();
        t.y = r.F32();
        t.width = r.S32();
        t.height = r.S32();
        t.xscale = r.F32();
        t.yscale = r.F32();
        t.reserved = r.F32();
        t.blend = r.U32();
        t.alpha = r.F32();
        t.left = r.S32();
        t.top = r.S32();
    }
    // False if any read of this layer ran past the end, even one in its last tile.
    return r.ok;
}

// An element of the read layer: the next element id, linked at the back so that each kind keeps
// its saved order, prepared in the running room.
void LayerSave_Place(CRoom* room, CLayer* layer, CLayerElement* element) {
    // The id must be set before linking, because Layer_LinkElement files the element in the
    // manager's map under element->id. Linking at the back, unlike Layer_AddElement's front, keeps
    // each kind in saved order. Elements of a room that is not running stay unprepared.
    element->id = Layer_Globals().next_element_id++;
    Layer_LinkElement(room, layer, element, true);
    if (Layer_IsRunningRoom(room)) Layer_PrepareElement(room, layer, element);
}

// Sprite and tile records are staged as whole element structs. This takes all their values but
// puts back the pool record's own CLayerElement part, so the fresh record's kind, links and other
// base fields survive the copy.
template <typename T>
void CopyFields(T* element, const T& saved) {
    CLayerElement head = *element;
    *element = saved;
    static_cast<CLayerElement&>(*element) = head;
}

} // namespace

// Writes the layer count, then each layer from the list's first to last, which is depth order. A
// room without a manager writes a count of 0 and nothing more, which reads back as zero layers.
void Room_WriteLayersSave(CRoom* room, IBuffer* buffer) {
    RecordWriter w(buffer);
    CLayerManager* m = Layer_Manager(room);
    w.S32(m != nullptr ? m->count : 0);
    if (m == nullptr) return;
    for (CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
        w.S32(layer->id);
        WriteName(buffer, layer->name);
        w.S32(layer->depth);
        w.F32(layer->x);
        w.F32(layer->y);
        w.F32(layer->hspeed);
        w.F32(layer->vspeed);
        w.S32(layer->visible ? 1 : 0);
        w.S32(layer->dynamic ? 1 : 0);
        w.S32(layer->begin_script);
        w.S32(layer->end_script);
        w.S32(layer->shader);
        // Counts one kind exactly as the matching loop below writes it. A background without data
        // is skipped in both, so each count written matches the records that follow it.
        auto count = [layer](int32_t kind) {
            int32_t n = 0;
            for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
                if (e->kind != kind) continue;
                if (kind == LAYER_ELEMENT_BACKGROUND && static_cast<CLayerBackgroundElement*>(e)->data == nullptr) continue;
                ++n;
            }
            return n;
        };
        w.S32(count(LAYER_ELEMENT_BACKGROUND));
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind != LAYER_ELEMENT_BACKGROUND) continue;
            const CLayerBackgroundData* b = static_cast<CLayerBackgroundElement*>(e)->data;
            if (b == nullptr) continue;
            w.S32(b->visible ? 1 : 0);
            w.S32(b->foreground ? 1 : 0);
            w.S32(b->sprite);
            w.S32(b->htiled ? 1 : 0);
            w.S32(b->vtiled ? 1 : 0);
            w.F32(b->xscale);
            w.F32(b->yscale);
            w.S32(b->stretch ? 1 : 0);
            w.S32(static_cast<int32_t>(b->blend));
            w.F32(b->alpha);
            w.F32(b->image_index);
            w.F32(b->image_speed);
            w.S32(b->speed_type);
        }
        w.S32(count(LAYER_ELEMENT_TILEMAP));
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind != LAYER_ELEMENT_TILEMAP) continue;
            auto* t = static_cast<CLayerTilemapElement*>(e);
            w.S32(t->tileset);
            WriteName(buffer, t->name);
            w.F32(t->x);
            w.F32(t->y);
            w.S32(t->width);
            w.S32(t->height);
            w.F32(t->frame);
            // A tilemap without cells still writes width × height words, all 0, so the reader's
            // cell count always agrees with the width and height it reads.
            const int64_t cells = t->cells != nullptr ? static_cast<int64_t>(t->width) * t->height : 0;
            for (int64_t i = 0; i < static_cast<int64_t>(t->width) * t->height; ++i)
                w.U32(i < cells ? Tilemap_Cell(t, i) : 0);
            w.U32(t->mask);
        }
        w.S32(count(LAYER_ELEMENT_SPRITE));
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind != LAYER_ELEMENT_SPRITE) continue;
            auto* s = static_cast<CLayerSpriteElement*>(e);
            // A sprite's image_index is not among the written values; Room_ApplyLayersSave starts
            // it at 0.
            w.S32(s->sprite);
            w.F32(s->image_speed);
            w.S32(s->speed_type);
            w.F32(s->xscale);
            w.F32(s->yscale);
            w.F32(s->angle);
            w.U32(s->blend);
            w.F32(s->alpha);
            w.F32(s->x);
            w.F32(s->y);
        }
        w.S32(count(LAYER_ELEMENT_TILE));
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind != LAYER_ELEMENT_TILE) continue;
            auto* t = static_cast<CLayerTileElement*>(e);
            w.S32(t->visible ? 1 : 0);
            w.S32(t->sprite);
            w.F32(t->x);
            w.F32(t->y);
            w.S32(t->width);
            w.S32(t->height);
            w.F32(t->xscale);
            w.F32(t->yscale);
            w.F32(t->reserved);
            w.U32(t->blend);
            w.F32(t->alpha);
            w.S32(t->left);
            w.S32(t->top);
        }
    }
}

// The section is read whole into a new record before any room changes. If a later layer fails, the
// layers already read are freed with the record.
void* Room_ReadLayersSaveStaged(IBuffer* buffer, bool* ok) {
    RecordReader r(buffer);
    auto* staged = new SavedLayers();
    int32_t count = 0;
    *ok = ReadCount(r, &count, kSavedLayerBytes);
    if (*ok) {
        staged->layers.resize(static_cast<size_t>(count));
        for (SavedLayer& layer : staged->layers) {
            if (!ReadLayer(r, layer)) {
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

// With a null room the record is still freed, so every call consumes the staged pointer. Each
// layer keeps its saved id. Layer_InsertSorted puts each new layer after the equal-depth ones
// already there, so layers of one depth keep their saved order.
void Room_ApplyLayersSave(CRoom* room, void* staged) {
    auto* saved = static_cast<SavedLayers*>(staged);
    if (saved == nullptr) return;
    if (room != nullptr) {
        Layer_InitPools();
        for (const SavedLayer& s : saved->layers) {
            CLayer* layer = LayerPool_New();
            layer->id = s.id;
            if (s.name) {
                // The layer's name is a fresh MemoryManager copy marked owned, so LayerPool_Free
                // releases it. Element names instead come from KeepName and are never freed.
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
                // The background data is a heap copy, which ElementPool_Free deletes when the
                // element goes.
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
                // This sets width and height and, for at least one cell, an owned buffer of width
                // × height × 4 bytes. That equals t.cells.size() × 4, since the reader sized cells
                // from the same two values. A tilemap with no cells keeps null and copies nothing.
                Tilemap_AllocateCells(e, t.width, t.height);
                if (e->cells != nullptr) std::memcpy(e->cells, t.cells.data(), t.cells.size() * 4);
                LayerSave_Place(room, layer, e);
            }
            for (const CLayerSpriteElement& sprite : s.sprites) {
                auto* e = static_cast<CLayerSpriteElement*>(ElementPool_New(LAYER_ELEMENT_SPRITE));
                CopyFields(e, sprite);
                // Not saved, so every restored sprite starts at frame 0.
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

// For a record that will not be applied; a null pointer is accepted, since deleting null does
// nothing.
void Room_DiscardLayersSave(void* staged) { delete static_cast<SavedLayers*>(staged); }
