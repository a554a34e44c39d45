// Room layers: every room of a version-2 game holds an ordered set of layers, each a list of
// elements of seven kinds (backgrounds, instances, tile batches, sprites, tilemaps, particle
// systems, tiles). Rooms draw their visible layers from the greatest depth to the smallest and a
// layer's elements in list order, so the first element of a list is drawn first.
//
// A room's layer state (CLayerManager) keeps the layers in ascending depth and three id maps:
// layer id -> layer, element id -> element (with a one-entry cache in front of it for the common
// run of built-in calls on one element) and instance id -> that instance's element. Layers,
// elements and tile chunks come from pools that grow by doubling and are never given back to the
// system, so adding and removing elements allocates nothing once the pools are warm.
//
// Every instance of a running room sits on exactly one layer while the layer system is in use,
// held by an instance element; the elements of active instances come before those of
// deactivated ones in every list, so drawing and layer activation stop at the first deactivated
// instance. Operations take the room first and do nothing (null, -1) for a missing room, layer
// or element. Main thread only.
#pragma once

#include "core/Hash_Map.h"
#include "core/Support_Timer.h"

#include <cstdint>

class CInstance;
class CRoom;
class GameImage;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_TILE_BATCH = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE_SYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
};

// Tile data words of tilemap cells: bits 0-18 the tile index (0 the empty tile), bit 28 mirror,
// bit 29 flip, bit 30 rotate. Masks are applied where a word is used, never to the stored word.
constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;
constexpr uint32_t TILE_DEFAULT_MASK = 0x7FFFFFFF;
constexpr int32_t LAYER_TILE_CHUNK_SIZE = 32;

struct CLayer;

// The head of every element record.
struct CLayerElement {
    int32_t kind = 0;
    int32_t id = -1;
    bool prepared = false;
    const char* name = nullptr; // never owned by the element
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;
};

struct CLayerBackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false;
    float xscale = 1, yscale = 1;
    bool stretch = false;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float image_index = 0;
    float image_speed = 1;
    int32_t speed_type = 0;
};

struct CLayerBackgroundElement : CLayerElement {
    CLayerBackgroundElement() { kind = LAYER_ELEMENT_BACKGROUND; }
    CLayerBackgroundData* data = nullptr; // owned
};

struct CLayerInstanceElement : CLayerElement {
    CLayerInstanceElement() { kind = LAYER_ELEMENT_INSTANCE; }
    int32_t instance_id = -1;
    CInstance* instance = nullptr; // set only while prepared
};

// A legacy tile record of the room format, as a tile batch keeps it.
struct LayerLegacyTile {
    int32_t x = 0, y = 0, resource = -1, left = 0, top = 0, width = 0, height = 0, depth = 0, id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF; // blend in the low 24 bits, alpha in the top byte
};

// A tile record of a prepared tile batch.
struct LayerPreparedTile {
    float x = 0, y = 0;
    int32_t resource = -1, left = 0, top = 0, width = 0, height = 0;
    float depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    bool visible = true;
};

struct CLayerTileChunk {
    LayerPreparedTile tiles[LAYER_TILE_CHUNK_SIZE];
    int32_t count = 0;
    CLayerTileChunk* next = nullptr;
    CLayerTileChunk* previous = nullptr;
};

struct CLayerTileBatchElement : CLayerElement {
    CLayerTileBatchElement() { kind = LAYER_ELEMENT_TILE_BATCH; }
    // The source block: `source_count` legacy tile records (owned).
    LayerLegacyTile* source = nullptr;
    int32_t source_count = 0;
    int32_t prepared_count = 0;
    CLayerTileChunk* first_chunk = nullptr;
    CLayerTileChunk* last_chunk = nullptr;
    int32_t chunk_count = 0;
};

struct CLayerSpriteElement : CLayerElement {
    CLayerSpriteElement() { kind = LAYER_ELEMENT_SPRITE; }
    int32_t sprite = -1;
    float image_index = 0;
    float image_speed = 1;
    int32_t speed_type = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
};

struct CLayerTilemapElement : CLayerElement {
    CLayerTilemapElement() { kind = LAYER_ELEMENT_TILEMAP; }
    int32_t tileset = -1; // background index
    float x = 0, y = 0;
    int32_t width = 0, height = 0; // in cells
    float frame = 0;               // animation frame
    // width x height tile data words, row after row. Loaded tilemaps read them in place in the
    // game file image (unaligned, not owned); a write makes the element its own copy first.
    uint8_t* cells = nullptr;
    bool cells_owned = false;
    uint32_t mask = TILE_DEFAULT_MASK;
};

struct CLayerParticleElement : CLayerElement {
    CLayerParticleElement() { kind = LAYER_ELEMENT_PARTICLE_SYSTEM; }
    int32_t system = -1;
};

struct CLayerTileElement : CLayerElement {
    CLayerTileElement() { kind = LAYER_ELEMENT_TILE; }
    bool visible = false;
    int32_t sprite = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float xscale = 1, yscale = 1;
    float reserved = 0; // carried through copies and saves, read by nothing
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    int32_t left = 0, top = 0;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    bool dynamic = false;
    const char* name = nullptr; // into the game data, or an owned copy (name_owned)
    bool name_owned = false;
    int32_t begin_script = -1, end_script = -1, shader = -1;
    GameTimer timer;
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
};

// An integer-keyed map that never stores the key -1.
template <typename Value>
class LayerIdMap {
public:
    LayerIdMap() : m_map(128) {}
    void Insert(int32_t key, Value* value) {
        if (key != -1) m_map.Insert(key, value);
    }
    Value* Find(int32_t key) {
        if (key == -1) return nullptr;
        Value** found = m_map.Find(key);
        return found != nullptr ? *found : nullptr;
    }
    // Removes the key's entry only while it holds `value`.
    void Remove(int32_t key, const Value* value) {
        if (key == -1) return;
        int32_t index = m_map.FindIndex(key);
        if (index >= 0 && m_map.EntryAt(index).value == value) m_map.RemoveAt(index);
    }
    int32_t Count() const { return m_map.Count(); }

private:
    CHashMap<int32_t, Value*, HashMapSlotKey> m_map;
};

class CLayerManager {
public:
    CLayer* first = nullptr; // ascending depth
    CLayer* last = nullptr;
    int32_t count = 0;
    LayerIdMap<CLayer> layers;
    LayerIdMap<CLayerElement> elements;
    LayerIdMap<CLayerInstanceElement> instances;
    CLayerElement* cache = nullptr;
};

// --- program-wide values ---------------------------------------------------------------------

struct LayerGlobals {
    int32_t next_element_id = 0; // every element takes it, then it goes up by one
    int32_t highest_room_layer_id = 0;
    int32_t last_created_layer_id = 0;
    bool depth_forced = false;
    int32_t forced_depth = 0;
    uint32_t tile_mask = TILE_DEFAULT_MASK;
    bool in_use = false; // version-2 mode: rooms hold their instances on layers
};
LayerGlobals& Layer_Globals();
// The layer-script instance that layer begin and end scripts run with (null when none); made at
// room start, deleted at room end and when the rooms are freed (it belongs to no room).
CInstance* Layer_ScriptInstance();
void Layer_FreeScriptInstance();

// --- pools ----------------------------------------------------------------------------------------

// Makes the pools once and sets the global tile mask to 0x7FFFFFFF.
void Layer_InitPools();
// Records of one pool: how many exist, how many are free, the next growth and how many times
// it grew.
struct LayerPoolStats {
    int32_t records = 0;
    int32_t free = 0;
    int32_t growth = 0;
    int32_t grows = 0;
};
// Pool 0 is the layer pool, 1..7 the element kinds, 8 the tile chunks.
LayerPoolStats Layer_PoolStats(int32_t pool);
// How many times any pool allocated (a warm game allocates nothing more).
int64_t Layer_PoolAllocations();

CLayer* LayerPool_New();
// Frees the owned name and empties the element list first.
void LayerPool_Free(CLayer* layer);
// A fresh element of a kind (1..7) from its pool; null for another kind.
CLayerElement* ElementPool_New(int32_t kind);
CLayerParticleElement* ElementPool_NewParticleSystem();
// Gives an element back to its kind's pool, freeing what it owns (background data, source block,
// owned cells; tile chunks go back to the chunk pool).
void ElementPool_Free(CLayerElement* element);
CLayerTileChunk* ChunkPool_New();
void ChunkPool_Free(CLayerTileChunk* chunk);

// --- rooms and layers --------------------------------------------------------------------------

// The room's layer state, or null when it has none yet; Layer_EnsureManager makes it.
CLayerManager* Layer_Manager(const CRoom* room);
CLayerManager* Layer_EnsureManager(CRoom* room);
bool Layer_RoomHasLayers(const CRoom* room);
// The running room (the current room) of the layer system.
bool Layer_IsRunningRoom(const CRoom* room);

CLayer* Layer_FindById(CRoom* room, int32_t id);
// Compared ignoring ASCII case; unnamed layers never match.
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamic_only);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
CLayer* Layer_CreateNamed(CRoom* room, int32_t depth, const char* name);
void Layer_InsertSorted(CRoom* room, CLayer* layer);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
void Layer_Destroy(CRoom* room, int32_t id);

// --- elements ---------------------------------------------------------------------------------------

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool at_back);
// Gives the next element id and links at the front; prepares when asked. The element id, or -1
// (the element is then the caller's to give back).
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare, bool dynamic);
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** owner = nullptr);
CLayerElement* Layer_FindElementInLayer(CLayer* layer, int32_t id);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroy_instance);
void Layer_RemoveElementById(CRoom* room, int32_t id, bool destroy_empty_dynamic, bool destroy_instance);
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target);
void Layer_PrepareElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_UnprepareElement(CLayerElement* element);
void Layer_PrepareTileBatch(CLayerTileBatchElement* element);
void Layer_FreeTileChunks(CLayerTileBatchElement* element);
// Unlinks an element from its owner's list (count minus one) without touching the maps; links
// one at the front or the back of a layer's list (count plus one, the layer its owner).
void Layer_UnlinkElement(CLayerElement* element);
void Layer_LinkElementFront(CLayer* layer, CLayerElement* element);
void Layer_LinkElementBack(CLayer* layer, CLayerElement* element);

// Tilemap cells: read and write cell i; writing makes a loaded tilemap own its cells first.
uint32_t Tilemap_Cell(const CLayerTilemapElement* tilemap, int64_t index);
void Tilemap_SetCell(CLayerTilemapElement* tilemap, int64_t index, uint32_t word);
// Owned, zeroed cells of width x height (false, nothing changed, for a size that cannot be held).
bool Tilemap_AllocateCells(CLayerTilemapElement* tilemap, int32_t width, int32_t height);
// Largest number of cells one tilemap may hold.
constexpr int64_t TILEMAP_MAX_CELLS = int64_t(1) << 26;

// --- instances on layers ----------------------------------------------------------------------

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_AddInstanceAuto(CRoom* room, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instance_id);
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance);
void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance);
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instance_id);
void Layer_PrepareInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
void Layer_DetachInstanceElement(CLayerInstanceElement* element);
void Layer_MoveDeactivatedToEnd(CLayer* layer);

// --- rooms: loading, start and end, copies ------------------------------------------------------

// Builds the room's layers from the layer list at `list` in the room chunk, `image` (a part of
// the game file image, GameImage::Part). Every offset, count and size is checked against the
// chunk: a layer whose record lies outside it is left out and a layer whose data is damaged
// keeps no elements, each with a line on the debug console; the room loads either way.
void Room_LoadLayers(CRoom* room, const GameImage& image, uint32_t list);
void Room_StartLayers(CRoom* room);
void Room_ResetLayerElements(CRoom* room);
void Room_ClearLayers(CRoom* room);
void Room_CopyLayers(CRoom* destination, const CRoom* source);
// The layer step: each layer's speeds added to its offsets, then the elements animated at
// `game_speed` frames per second.
void Room_AnimateLayers(CRoom* room, double game_speed);
// Frees a manager the rooms hold (the release function rooms keep with it).
void Layer_ReleaseManager(CLayerManager* manager);
