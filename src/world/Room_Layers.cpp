// The layer and element model: pools, the program-wide values, a room's layer state, layers in
// depth order, and adding, finding, moving, preparing and removing elements.
#include "world/Room_Layers.h"

#include "core/Memory_Manager.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Room_Chunk.h"
#include "world/Room_Main.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The one copy of the program-wide layer values. Layer_Globals hands out a reference to it, so the
// save loader and Layer_AddElement draw element ids from the same next_element_id counter and do
// not give the same number twice.
LayerGlobals g_globals;
// Counts block allocations over all the pools together, where each pool's m_grows counts only its
// own.
int64_t g_poolAllocations = 0;

// A free list of records of one kind. An empty pool first allocates as many records as the
// growth count and then doubles it; records come back reset to their fresh values.
template <typename T>
class RecordPool {
public:
    explicit RecordPool(int32_t initial) : m_growth(initial) {}
    // Pops the head of the free list, growing first when it is empty. The link is cleared because
    // the same next field later chains the record into a layer's or batch's own list.
    T* Take() {
        if (m_free == nullptr) Grow();
        T* record = m_free;
        m_free = static_cast<T*>(record->next);
        --m_freeCount;
        record->next = nullptr;
        return record;
    }
    // Overwrites the record with a fresh value before chaining it, so whatever it owns must be
    // released and its neighbours relinked beforehand: afterwards the pointers are gone. The reset
    // has to come before next is set, or it would wipe the free-list link.
    void Give(T* record) {
        *record = T();
        record->next = m_free;
        m_free = record;
        ++m_freeCount;
    }
    LayerPoolStats Stats() const { return {m_records, m_freeCount, m_growth, m_grows}; }

private:
    // Adds one block and doubles the next one: a pool started at 32 holds 32 records, then 32 + 64
    // = 96, then 96 + 128 = 224.
    void Grow() {
        auto block = std::make_unique<T[]>(static_cast<size_t>(m_growth));
        // Chained from the last record to the first, so that Take hands the block out in ascending
        // address order.
        for (int32_t i = m_growth - 1; i >= 0; --i) {
            block[static_cast<size_t>(i)].next = m_free;
            m_free = &block[static_cast<size_t>(i)];
        }
        // The vector moves only the owning pointers when it grows; the records stay where they
        // are, so pointers to them held in layers and lists remain valid.
        m_blocks.push_back(std::move(block));
        m_records += m_growth;
        m_freeCount += m_growth;
        m_growth *= 2;
        ++m_grows;
        ++g_poolAllocations;
    }
    T* m_free = nullptr;
    int32_t m_freeCount = 0;
    // Size of the next block to allocate, not the number of records held.
    int32_t m_growth;
    int32_t m_records = 0;
    int32_t m_grows = 0;
    std::vector<std::unique_ptr<T[]>> m_blocks;
};

struct LayerPools {
    RecordPool<CLayer> layers{32};
    RecordPool<CLayerBackgroundElement> backgrounds{32};
    RecordPool<CLayerInstanceElement> instances{256};
    RecordPool<CLayerTileBatchElement> tileBatches{32};
    RecordPool<CLayerSpriteElement> sprites{64};
    RecordPool<CLayerTilemapElement> tilemaps{32};
    RecordPool<CLayerParticleElement> particles{32};
    RecordPool<CLayerTileElement> tiles{1024};
    RecordPool<CLayerTileChunk> chunks{32};
};

// Made on first use and kept for the whole run (rooms that outlive every other static may still
// give records back at exit).
LayerPools& Pools() {
    static LayerPools* pools = new LayerPools();
    return *pools;
}

// Guards the set-up in Layer_InitPools. It is separate from the pointer in Pools() because
// Layer_PoolStats can create the pools without setting the tile mask.
bool g_poolsMade = false;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A to Z; other bytes must match exactly. The loop stops at the end of the shorter
// name, and the last comparison then accepts only if both ended: "Wall" against "walls" compares
// '\0' with 's' and fails. A null name matches nothing, not even another null.
bool SameNameIgnoringCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    return *a == *b;
}

// The copy includes the terminating zero and must be given back with MemoryManager::Free, which
// LayerPool_Free does for a layer whose name_owned is set.
char* CopyName(const char* name) {
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, name, length + 1);
    return copy;
}

// --- the room's list of layers -------------------------------------------------------------------

void LinkLayerBefore(CLayerManager* m, CLayer* layer, CLayer* before) {
    layer->next = before;
    layer->previous = before != nullptr ? before->previous : m->last;
    if (layer->previous != nullptr)
        layer->previous->next = layer;
    else
        m->first = layer;
    if (before != nullptr)
        before->previous = layer;
    else
        m->last = layer;
    ++m->count;
}

// A null `after` means the front of the list. In an empty list m->first is null too, which
// LinkLayerBefore takes as the end, so the layer becomes both first and last.
void LinkLayerAfter(CLayerManager* m, CLayer* layer, CLayer* after) {
    LinkLayerBefore(m, layer, after != nullptr ? after->next : m->first);
}

// Takes the layer out of the depth list only. It stays in m->layers, so a layer that is going away
// must also be removed there, while one that is merely moving needs nothing more.
void UnlinkLayer(CLayerManager* m, CLayer* layer) {
    if (layer->previous != nullptr)
        layer->previous->next = layer->next;
    else
        m->first = layer->next;
    if (layer->next != nullptr)
        layer->next->previous = layer->previous;
    else
        m->last = layer->previous;
    layer->next = layer->previous = nullptr;
    --m->count;
}

// Goes one past the larger of the two marks, so a new id clashes neither with earlier created
// layers nor with ids up to the highest room layer. With 7 last created and 12 the highest in a
// room, the result is 13, and the next call gives 14.
int32_t NextLayerId() {
    int32_t base = g_globals.last_created_layer_id > g_globals.highest_room_layer_id ? g_globals.last_created_layer_id
                                                                                     : g_globals.highest_room_layer_id;
    g_globals.last_created_layer_id = base + 1;
    return g_globals.last_created_layer_id;
}

// Only a borrowed pointer: this code stores it and returns it but does not delete it.
CInstance* g_scriptInstance = nullptr;

} // namespace

LayerGlobals& Layer_Globals() {
    return g_globals;
}

CInstance* Layer_ScriptInstance() {
    return g_scriptInstance;
}

namespace layer_detail {
// The layer-script instance is made at room start and deleted at room end (Room_LayerLoad.cpp).
void SetScriptInstance(CInstance* instance) {
    g_scriptInstance = instance;
}
} // namespace layer_detail

// --- pools ------------------------------------------------------------------------------------------

void Layer_InitPools() {
    // The default tile mask is set on the first call only. Every later call, and there is one for
    // each record taken through the pool functions, leaves a mask changed since then alone.
    if (g_poolsMade) return;
    g_poolsMade = true;
    Pools();
    g_globals.tile_mask = TILE_DEFAULT_MASK;
}

// Takes 0 for the layer pool, 8 for the tile chunks and an element kind for that kind's pool. Any
// other number gives an empty set of figures.
LayerPoolStats Layer_PoolStats(int32_t pool) {
    LayerPools& p = Pools();
    switch (pool) {
    case 0:
        return p.layers.Stats();
    case LAYER_ELEMENT_BACKGROUND:
        return p.backgrounds.Stats();
    case LAYER_ELEMENT_INSTANCE:
        return p.instances.Stats();
    case LAYER_ELEMENT_TILE_BATCH:
        return p.tileBatches.Stats();
    case LAYER_ELEMENT_SPRITE:
        return p.sprites.Stats();
    case LAYER_ELEMENT_TILEMAP:
        return p.tilemaps.Stats();
    case LAYER_ELEMENT_PARTICLE_SYSTEM:
        return p.particles.Stats();
    case LAYER_ELEMENT_TILE:
        return p.tiles.Stats();
    case 8:
        return p.chunks.Stats();
    default:
        return {};
    }
}

int64_t Layer_PoolAllocations() {
    return g_poolAllocations;
}

CLayer* LayerPool_New() {
    Layer_InitPools();
    CLayer* layer = Pools().layers.Take();
    // A record is reset when it is given back, not when it is taken, so the timer is restarted
    // here at the moment the layer comes into use.
    layer->timer.Reset();
    return layer;
}

// Frees the layer record and an owned name, but not the elements: the list pointers are simply
// dropped. Callers must first have removed the elements or handed them to another layer, and have
// taken the layer out of the room's list and lookup.
void LayerPool_Free(CLayer* layer) {
    if (layer == nullptr) return;
    if (layer->name_owned) MemoryManager::Free(const_cast<char*>(layer->name));
    layer->name = nullptr;
    layer->first = layer->last = nullptr;
    layer->count = 0;
    Pools().layers.Give(layer);
}

// Returns a record with the fresh values of its type. The kind is not written here, so it has to
// come from those values, and ElementPool_Free relies on it to find the right pool again. An
// unknown kind gives null.
CLayerElement* ElementPool_New(int32_t kind) {
    Layer_InitPools();
    LayerPools& p = Pools();
    switch (kind) {
    case LAYER_ELEMENT_BACKGROUND:
        return p.backgrounds.Take();
    case LAYER_ELEMENT_INSTANCE:
        return p.instances.Take();
    case LAYER_ELEMENT_TILE_BATCH:
        return p.tileBatches.Take();
    case LAYER_ELEMENT_SPRITE:
        return p.sprites.Take();
    case LAYER_ELEMENT_TILEMAP:
        return p.tilemaps.Take();
    case LAYER_ELEMENT_PARTICLE_SYSTEM:
        return p.particles.Take();
    case LAYER_ELEMENT_TILE:
        return p.tiles.Take();
    default:
        return nullptr;
    }
}

CLayerParticleElement* ElementPool_NewParticleSystem() {
    return static_cast<CLayerParticleElement*>(ElementPool_New(LAYER_ELEMENT_PARTICLE_SYSTEM));
}

// Releases what the element owns, then returns it to the pool of its kind. The element must
// already be unlinked, because the reset clears its links without mending its neighbours or the
// layer's count. The name is not freed, as elements do not own theirs.
void ElementPool_Free(CLayerElement* element) {
    if (element == nullptr) return;
    LayerPools& p = Pools();
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* e = static_cast<CLayerBackgroundElement*>(element);
        delete e->data;
        p.backgrounds.Give(e);
        break;
    }
    case LAYER_ELEMENT_INSTANCE:
        p.instances.Give(static_cast<CLayerInstanceElement*>(element));
        break;
    case LAYER_ELEMENT_TILE_BATCH: {
        auto* e = static_cast<CLayerTileBatchElement*>(element);
        // Both the chunks and the source array have to go before Give, whose reset would lose the
        // only pointers to them.
        Layer_FreeTileChunks(e);
        delete[] e->source;
        p.tileBatches.Give(e);
        break;
    }
    case LAYER_ELEMENT_SPRITE:
        p.sprites.Give(static_cast<CLayerSpriteElement*>(element));
        break;
    case LAYER_ELEMENT_TILEMAP: {
        auto* e = static_cast<CLayerTilemapElement*>(element);
        // Cells that are not owned belong to the game file's data and must not be freed.
        if (e->cells_owned) MemoryManager::Free(e->cells);
        p.tilemaps.Give(e);
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM:
        p.particles.Give(static_cast<CLayerParticleElement*>(element));
        break;
    case LAYER_ELEMENT_TILE:
        p.tiles.Give(static_cast<CLayerTileElement*>(element));
        break;
    default:
        break;
    }
}

CLayerTileChunk* ChunkPool_New() {
    Layer_InitPools();
    return Pools().chunks.Take();
}

void ChunkPool_Free(CLayerTileChunk* chunk) {
    if (chunk != nullptr) Pools().chunks.Give(chunk);
}

// --- rooms and layers ----------------------------------------------------------------------------

CLayerManager* Layer_Manager(const CRoom* room) {
    return room != nullptr ? room->layer_part.manager : nullptr;
}

// Creates the layer state on first need. The function that frees it is stored next to the pointer,
// so the two are set together. Only a null room gives null.
CLayerManager* Layer_EnsureManager(CRoom* room) {
    if (room == nullptr) return nullptr;
    if (room->layer_part.manager == nullptr) {
        room->layer_part.manager = new CLayerManager();
        room->layer_part.release = Layer_ReleaseManager;
    }
    return room->layer_part.manager;
}

// Does not take each element or layer out of the lookups, since those disappear with the manager.
// The pointer the room holds is not cleared, so it must not be used after this call.
void Layer_ReleaseManager(CLayerManager* manager) {
    if (manager == nullptr) return;
    // Whatever the room still holds goes back to the pools; instances on its layers are let go.
    while (CLayer* layer = manager->first) {
        while (CLayerElement* element = layer->first) {
            if (element->kind == LAYER_ELEMENT_INSTANCE)
                Layer_DetachInstanceElement(static_cast<CLayerInstanceElement*>(element));
            // Unlinking advances layer->first, which is what brings the loop to its end.
            Layer_UnlinkElement(element);
            ElementPool_Free(element);
        }
        // The next layer has to be read before LayerPool_Free, which resets the record and chains
        // it into the free list.
        manager->first = layer->next;
        LayerPool_Free(layer);
    }
    delete manager;
}

bool Layer_RoomHasLayers(const CRoom* room) {
    const CLayerManager* m = Layer_Manager(room);
    return m != nullptr && m->count > 0;
}

bool Layer_IsRunningRoom(const CRoom* room) {
    return room != nullptr && room == static_cast<const CRoom*>(Room_Current());
}

CLayer* Layer_FindById(CRoom* room, int32_t id) {
    CLayerManager* m = Layer_Manager(room);
    return m != nullptr ? m->layers.Find(id) : nullptr;
}

// Walks the list in depth order, so of several layers with the same name the one with the lowest
// depth is found. Unnamed layers are never matched.
CLayer* Layer_FindByName(CRoom* room, const char* name) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr || name == nullptr) return nullptr;
    for (CLayer* layer = m->first; layer != nullptr; layer = layer->next)
        if (SameNameIgnoringCase(layer->name, name)) return layer;
    return nullptr;
}

// Relies on the list being sorted by ascending depth: the walk stops at the first layer past the
// wanted depth. Without dynamic_only, the first layer at that depth is returned whether it is
// dynamic or not.
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamic_only) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return nullptr;
    for (CLayer* layer = m->first; layer != nullptr && layer->depth <= depth; layer = layer->next)
        if (layer->depth == depth && (!dynamic_only || layer->dynamic)) return layer;
    return nullptr;
}

// Puts the layer behind the others of equal depth: into 0, 100, 200 a new 100 goes just before
// 200. Applying saved layers in list order therefore keeps the order of layers that share a depth.
// Depth and id must be set before the call, since the first decides the place and the second is
// the lookup key.
void Layer_InsertSorted(CRoom* room, CLayer* layer) {
    CLayerManager* m = Layer_EnsureManager(room);
    if (m == nullptr || layer == nullptr) return;
    CLayer* before = m->first;
    while (before != nullptr && before->depth <= layer->depth) before = before->next;
    LinkLayerBefore(m, layer, before);
    m->layers.Insert(layer->id, layer);
}

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) {
    if (room == nullptr) return nullptr;
    CLayer* layer = LayerPool_New();
    layer->id = NextLayerId();
    layer->depth = depth;
    // This flag lets Layer_SetDepth merge the layer into another dynamic one, and lets
    // Layer_RemoveElementById destroy it once it is empty.
    layer->dynamic = true;
    Layer_InsertSorted(room, layer);
    return layer;
}

CLayer* Layer_CreateNamed(CRoom* room, int32_t depth, const char* name) {
    if (room == nullptr) return nullptr;
    CLayer* layer = LayerPool_New();
    layer->id = NextLayerId();
    layer->depth = depth;
    layer->dynamic = false;
    if (name != nullptr) {
        layer->name = CopyName(name);
        layer->name_owned = true;
    }
    Layer_InsertSorted(room, layer);
    return layer;
}

// Moves a layer to its new place among the sorted layers. Going to a lower depth it lands before
// the layers already there, going to a higher depth behind them: in 0, 100, 200, moving 200 to 100
// puts it ahead of the old 100, while moving 0 to 100 puts it after. Merging is considered only on
// the way to a higher depth, and frees the moved layer, so a caller that passes merge must not use
// its pointer afterwards.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr || layer == nullptr || depth == layer->depth) return;
    const int32_t old = layer->depth;
    layer->depth = depth;
    if (depth < old) {
        // Before every layer of the new depth: after the last layer that is shallower.
        CLayer* after = layer->previous;
        while (after != nullptr && after->depth >= depth) after = after->previous;
        // No layer lies between the old and new place, so the links are already right and only the
        // depth value changes.
        if (after == layer->previous) return;
        UnlinkLayer(m, layer);
        // Unlinking comes first so that after->next, or m->first for a null `after`, cannot be the
        // moving layer itself.
        LinkLayerAfter(m, layer, after);
        return;
    }
    for (CLayer* other = layer->next; other != nullptr; other = other->next) {
        if (other->depth > depth) {
            // The very next layer is already deeper than the new depth, so the position stands.
            if (other == layer->next) return;
            UnlinkLayer(m, layer);
            LinkLayerBefore(m, layer, other);
            return;
        }
        if (other->depth == depth && merge && other->dynamic && layer->dynamic) {
            // The moving layer's elements follow the other layer's own, and the layer goes.
            for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
                // Elements point at their layer, and instances also carry its id. Both must name
                // the surviving layer before the old record is freed.
                e->layer = other;
                if (e->kind == LAYER_ELEMENT_INSTANCE) {
                    CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
                    if (instance != nullptr) instance->layer = other->id;
                }
            }
            // The whole chain is joined on at once by its two ends. An empty layer has no chain to
            // join, and other->last must stay as it is.
            if (layer->first != nullptr) {
                if (other->last != nullptr)
                    other->last->next = layer->first;
                else
                    other->first = layer->first;
                layer->first->previous = other->last;
                other->last = layer->last;
                other->count += layer->count;
            }
            // The elements now belong to the other layer, so the old one must let go of them
            // before it is returned to the pool.
            layer->first = layer->last = nullptr;
            layer->count = 0;
            UnlinkLayer(m, layer);
            m->layers.Remove(layer->id, layer);
            LayerPool_Free(layer);
            return;
        }
    }
    // No deeper layer was found, so the place is the end of the list, where the layer may already
    // be.
    if (layer == m->last) return;
    UnlinkLayer(m, layer);
    LinkLayerBefore(m, layer, nullptr);
}

// Removes the elements one at a time, destroying their instances where Layer_RemoveElement allows
// it, then the layer itself. An unknown id does nothing.
void Layer_Destroy(CRoom* room, int32_t id) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return;
    // The layer is looked up again after each element: destroying an instance runs its events,
    // which may change this very layer.
    for (CLayer* layer = m->layers.Find(id); layer != nullptr && layer->first != nullptr; layer = m->layers.Find(id))
        Layer_RemoveElement(room, layer, layer->first, true);
    // The loop also ends when an event has already removed the layer, so the id is looked up once
    // more before anything is freed.
    CLayer* layer = m->layers.Find(id);
    if (layer == nullptr) return;
    UnlinkLayer(m, layer);
    m->layers.Remove(id, layer);
    LayerPool_Free(layer);
}

// --- elements -----------------------------------------------------------------------------------------

void Layer_UnlinkElement(CLayerElement* element) {
    CLayer* layer = element->layer;
    if (layer == nullptr) return;
    if (element->previous != nullptr)
        element->previous->next = element->next;
    else
        layer->first = element->next;
    if (element->next != nullptr)
        element->next->previous = element->previous;
    else
        layer->last = element->previous;
    element->next = element->previous = nullptr;
    --layer->count;
}

// Changes only the layer's list, not the room's lookups. That suits Layer_MoveElement, whose
// element is already registered under its id.
void Layer_LinkElementFront(CLayer* layer, CLayerElement* element) {
    element->previous = nullptr;
    element->next = layer->first;
    if (layer->first != nullptr)
        layer->first->previous = element;
    else
        layer->last = element;
    layer->first = element;
    element->layer = layer;
    ++layer->count;
}

void Layer_LinkElementBack(CLayer* layer, CLayerElement* element) {
    element->next = nullptr;
    element->previous = layer->last;
    if (layer->last != nullptr)
        layer->last->next = element;
    else
        layer->first = element;
    layer->last = element;
    element->layer = layer;
    ++layer->count;
}

// Links a new element and registers it with the room. The element's id, and for an instance
// element its instance_id, must be set before this, because they are the lookup keys.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool at_back) {
    CLayerManager* m = Layer_EnsureManager(room);
    if (m == nullptr || layer == nullptr || element == nullptr) return;
    if (at_back)
        Layer_LinkElementBack(layer, element);
    else
        Layer_LinkElementFront(layer, element);
    m->elements.Insert(element->id, element);
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        m->instances.Insert(e->instance_id, e);
    }
}

// Gives the element its id and puts it at the front, so later additions come first in the list. On
// a null argument it returns -1 and does not take the element, which stays with the caller.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare) {
    if (room == nullptr || layer == nullptr || element == nullptr) return -1;
    element->id = g_globals.next_element_id++;
    Layer_LinkElement(room, layer, element, false);
    if (prepare) Layer_PrepareElement(room, layer, element);
    return element->id;
}

// With `dynamic` set, only a dynamic layer at that depth will do, and one is created if there is
// none. Without it, any existing layer at the depth is used, and -1 is returned when there is
// none; the element is then not linked.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare, bool dynamic) {
    if (room == nullptr || element == nullptr) return -1;
    CLayer* layer = Layer_FindAtDepth(room, depth, dynamic);
    if (layer == nullptr && dynamic) layer = Layer_CreateDynamic(room, depth);
    if (layer == nullptr) return -1;
    return Layer_AddElement(room, layer, element, prepare);
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** owner) {
    CLayerManager* m = Layer_Manager(room);
    CLayerElement* element = nullptr;
    if (m != nullptr) {
        // The last element found is kept, so repeated lookups of one id skip the map. A failed
        // lookup leaves the cached element in place.
        if (m->cache != nullptr && m->cache->id == id) {
            element = m->cache;
        } else {
            element = m->elements.Find(id);
            if (element != nullptr) m->cache = element;
        }
    }
    if (owner != nullptr) *owner = element != nullptr ? element->layer : nullptr;
    return element;
}

CLayerElement* Layer_FindElementInLayer(CLayer* layer, int32_t id) {
    if (layer == nullptr) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name) {
    if (layer == nullptr || name == nullptr) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (SameNameIgnoringCase(e->name, name)) return e;
    return nullptr;
}

// Takes the element out of the lookups, unprepares it, unlinks it and returns it to its pool; the
// pointer is dead afterwards. With destroy_instance, the instance's events run as the last step
// and may change or free the layer too, so callers must look the layer up again by id.
void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroy_instance) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr || layer == nullptr || element == nullptr) return;
    m->elements.Remove(element->id, element);
    // The record is about to be reused by the pool, so a cached pointer could later answer for a
    // different element.
    if (m->cache == element) m->cache = nullptr;
    CInstance* destroyed = nullptr;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        // Kept in a local because the element is detached next and is gone by the time the
        // instance is destroyed.
        CInstance* instance = e->instance;
        Layer_UnprepareElement(element);
        m->instances.Remove(e->instance_id, e);
        if (instance != nullptr) {
            // The instance may live on after its element, so it must stop naming the layer.
            instance->on_layer = 0;
            instance->layer = -1;
        }
        // Deactivated instances and elements whose instance_id is -14 lose their element but are
        // not destroyed.
        if (destroy_instance && e->instance_id != -14 && instance != nullptr && !instance->deactivated)
            destroyed = instance;
    } else {
        Layer_UnprepareElement(element);
    }
    // The element is out of every list before an instance's Destroy event can run.
    Layer_UnlinkElement(element);
    ElementPool_Free(element);
    if (destroyed != nullptr) Event_DestroyInstance(destroyed);
}

void Layer_RemoveElementById(CRoom* room, int32_t id, bool destroy_empty_dynamic, bool destroy_instance) {
    CLayer* owner = nullptr;
    CLayerElement* element = Layer_FindElement(room, id, &owner);
    if (element == nullptr || owner == nullptr) return;
    // The id is copied while the layer surely exists: a Destroy event run by the removal can free
    // the layer, and the lookup below then returns null instead of a stale pointer being read.
    const int32_t owner_id = owner->id;
    Layer_RemoveElement(room, owner, element, destroy_instance);
    CLayer* layer = Layer_FindById(room, owner_id);
    if (destroy_empty_dynamic && layer != nullptr && layer->dynamic && layer->count == 0) Layer_Destroy(room, owner_id);
}

// Keeps the element's id, its lookup entries and its prepared state, and changes only the list it
// is in. It arrives at the front of the target layer.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target) {
    if (room == nullptr || element == nullptr || target == nullptr || element->layer == target) return;
    Layer_UnlinkElement(element);
    CInstance* instance = nullptr;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance != nullptr) {
            instance->layer = target->id;
            instance->on_layer = 1;
        }
    }
    Layer_LinkElementFront(target, element);
    // Comes last, when the element is in its new list and the instance already names the new
    // layer.
    if (instance != nullptr) Layer_ReorderInstanceElement(room, instance);
}

// Does nothing for an element already prepared, so repeated calls do not rebuild a tile batch.
// Instances and tile batches have work to do; the other kinds only need the flag.
void Layer_PrepareElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (element == nullptr || element->prepared || element->kind < 1 || element->kind > 7) return;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        Layer_PrepareInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
    } else if (element->kind == LAYER_ELEMENT_TILE_BATCH) {
        Layer_PrepareTileBatch(static_cast<CLayerTileBatchElement*>(element));
    } else {
        element->prepared = true;
    }
}

void Layer_UnprepareElement(CLayerElement* element) {
    if (element == nullptr) return;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        Layer_DetachInstanceElement(static_cast<CLayerInstanceElement*>(element));
    } else if (element->kind == LAYER_ELEMENT_TILE_BATCH) {
        Layer_FreeTileChunks(static_cast<CLayerTileBatchElement*>(element));
    }
    element->prepared = false;
}

// Turns the batch's source tiles into a chain of fixed-size chunks. One tile more than
// LAYER_TILE_CHUNK_SIZE gives two chunks, the second holding a single tile; no tiles give no
// chunks, and the batch still counts as prepared. source must hold at least source_count entries.
void Layer_PrepareTileBatch(CLayerTileBatchElement* element) {
    if (element == nullptr) return;
    // Drops the chunks of an earlier preparation, so that a direct second call rebuilds the chain
    // instead of adding to it.
    Layer_FreeTileChunks(element);
    const int32_t n = element->source_count;
    element->prepared_count = n;
    CLayerTileChunk* chunk = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // True for i = 0 as well, so `chunk` is set before the first tile is written.
        if (i % LAYER_TILE_CHUNK_SIZE == 0) {
            chunk = ChunkPool_New();
            chunk->previous = element->last_chunk;
            if (element->last_chunk != nullptr)
                element->last_chunk->next = chunk;
            else
                element->first_chunk = chunk;
            element->last_chunk = chunk;
            ++element->chunk_count;
        }
        const LayerLegacyTile& s = element->source[i];
        LayerPreparedTile& t = chunk->tiles[i % LAYER_TILE_CHUNK_SIZE];
        t.x = static_cast<float>(s.x);
        t.y = static_cast<float>(s.y);
        t.resource = s.resource;
        t.left = s.left;
        t.top = s.top;
        t.width = s.width;
        t.height = s.height;
        t.depth = static_cast<float>(s.depth);
        t.id = s.id;
        t.xscale = s.xscale;
        t.yscale = s.yscale;
        // The low 24 bits are the blend colour and the top byte is the alpha: 0x80FF0000 gives
        // blend 0xFF0000 and alpha 128 / 255, about 0.5.
        t.blend = static_cast<int32_t>(s.colour & 0xFFFFFFu);
        t.alpha = static_cast<float>(s.colour >> 24) / 255.0f;
        t.visible = true;
        ++chunk->count;
    }
    element->prepared = true;
}

void Layer_FreeTileChunks(CLayerTileBatchElement* element) {
    if (element == nullptr) return;
    for (CLayerTileChunk* chunk = element->first_chunk; chunk != nullptr;) {
        // Read before the chunk is freed, because the pool reuses the next field for its free
        // list.
        CLayerTileChunk* next = chunk->next;
        ChunkPool_Free(chunk);
        chunk = next;
    }
    element->first_chunk = element->last_chunk = nullptr;
    element->chunk_count = 0;
}

// --- tilemap cells ------------------------------------------------------------------------------------

uint32_t Tilemap_Cell(const CLayerTilemapElement* tilemap, int64_t index) {
    uint32_t word = 0;
    if (tilemap->cells != nullptr) std::memcpy(&word, tilemap->cells + index * 4, 4);
    return word;
}

// Writes nothing when the tilemap has no cells. The index must be in range, as for Tilemap_Cell.
void Tilemap_SetCell(CLayerTilemapElement* tilemap, int64_t index, uint32_t word) {
    if (tilemap->cells == nullptr) return;
    if (!tilemap->cells_owned) {
        // Cells read in place from the game file are copied before the first write.
        const size_t bytes = static_cast<size_t>(tilemap->width) * static_cast<size_t>(tilemap->height) * 4;
        auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
        std::memcpy(copy, tilemap->cells, bytes);
        tilemap->cells = copy;
        tilemap->cells_owned = true;
    }
    std::memcpy(tilemap->cells + index * 4, &word, 4);
}

// Replaces the cells and the size together. On a refused size it returns false before changing
// anything, so the old cells remain. A size of zero cells succeeds but leaves cells null, which is
// why the save loader tests the pointer before copying into it.
bool Tilemap_AllocateCells(CLayerTilemapElement* tilemap, int32_t width, int32_t height) {
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under the limit.
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > TILEMAP_MAX_CELLS) return false;
    if (tilemap->cells_owned) MemoryManager::Free(tilemap->cells);
    tilemap->cells = nullptr;
    tilemap->cells_owned = false;
    tilemap->width = width;
    tilemap->height = height;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes > 0) {
        tilemap->cells = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        tilemap->cells_owned = true;
    }
    return true;
}
