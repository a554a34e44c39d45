// A room's layers built from the layer records of the room chunk, prepared at room start,
// unprepared at room end, cleared, deep-copied from room to room and animated each step.
//
// Loading reverses the record order of instance, tile and sprite lists (each element is linked
// at the front) and every copy reverses a list again, so the running room (a copy of the loaded
// room) holds each layer's elements in record order.
#include "world/Room_Layers.h"

#include "core/Console_Output.h"
#include "gamefile/Game_Image.h"
#include "resources/Background_Class.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"
#include "world/Room_Chunk.h"
#include "world/Room_Class.h"

#include <cstring>
#include <vector>

namespace layer_detail {
// Sets the instance that Layer_ScriptInstance hands out: Room_StartLayers stores a new one, and
// Layer_FreeScriptInstance stores null after the delete.
void SetScriptInstance(CInstance* instance);
} // namespace layer_detail

namespace {

// Sizes in the room chunk. The nine 4-byte fields read by Room_LoadLayers make up the 36 bytes,
// and the part that depends on the layer type follows directly after them.
constexpr uint32_t kLayerRecordBytes = 36;
constexpr uint32_t kBackgroundBytes = 40;
// Seven integers at 0 to 24, the scales at 36 and 40 and the colour at 44 are read; the bytes from
// 28 to 35 are skipped.
constexpr uint32_t kTileRecordBytes = 48;
constexpr uint32_t kSpriteRecordBytes = 44;
// Tileset, width and height; the cells come right behind.
constexpr uint32_t kTilemapHeadBytes = 12;

float LayerLoad_Alpha(uint32_t colour) {
    return static_cast<float>(colour >> 24) / 255.0f;
}

// Only reports. The caller still puts the layer into the room, without the elements that could not
// be read.
void Damaged(uint32_t record, const char* what) {
    g_DebugConsole->Output("Room layers: the layer record at %u %s; its elements are not loaded\n", record, what);
}

bool LoadBackgroundLayer(CRoom* room, CLayer* layer, const GameImage& image, uint32_t at) {
    // This one check covers all ten words, so the results of the single reads below are not
    // tested. It comes before anything is allocated, so a failure has nothing to free.
    if (!image.Contains(uint64_t(at) + kLayerRecordBytes, kBackgroundBytes)) return false;
    uint32_t w[10];
    for (uint32_t i = 0; i < 10; ++i) image.U32(uint64_t(at) + kLayerRecordBytes + i * 4, &w[i]);
    auto* element = static_cast<CLayerBackgroundElement*>(ElementPool_New(LAYER_ELEMENT_BACKGROUND));
    auto* data = new CLayerBackgroundData();
    data->visible = w[0] != 0;
    data->foreground = w[1] != 0;
    data->sprite = static_cast<int32_t>(w[2]);
    data->htiled = w[3] != 0;
    data->vtiled = w[4] != 0;
    data->stretch = w[5] != 0;
    data->xscale = data->yscale = 1.0f;
    data->blend = w[6] & 0xFFFFFFu;
    data->alpha = LayerLoad_Alpha(w[6]);
    // The word holds the bits of a float; copying the bytes keeps them, where a cast would convert
    // the integer value.
    std::memcpy(&data->image_index, &w[7], 4);
    std::memcpy(&data->image_speed, &w[8], 4);
    data->speed_type = static_cast<int32_t>(w[9]);
    element->data = data;
    // The element shares the layer's text pointer, so the name has to be read before this loader
    // is called.
    element->name = layer->name;
    Layer_AddElement(room, layer, element, false);
    return true;
}

// The elements get just the id of their instance. They are tied to the instance itself later, by
// Layer_AddInstance or when Room_StartLayers prepares them.
bool LoadInstancesLayer(CRoom* room, CLayer* layer, const GameImage& image, uint32_t at) {
    std::vector<uint32_t> ids;
    std::string damage;
    if (!image.Words(uint64_t(at) + kLayerRecordBytes, &ids, &damage)) return false;
    for (uint32_t word : ids) {
        const auto id = static_cast<int32_t>(word);
        auto* element = static_cast<CLayerInstanceElement*>(ElementPool_New(LAYER_ELEMENT_INSTANCE));
        element->instance_id = id;
        // The chunk gives no element ids here, so each one is drawn from the global counter, as
        // Layer_AddInstance does for new elements.
        element->id = Layer_Globals().next_element_id++;
        Layer_LinkElement(room, layer, element, false);
    }
    return true;
}

bool LoadAssetsLayer(CRoom* room, CLayer* layer, const GameImage& image, uint32_t at) {
    uint32_t tiles_at = 0, sprites_at = 0;
    // The body is two offsets, first of the tile list and then of the sprite list.
    if (!image.U32(uint64_t(at) + kLayerRecordBytes, &tiles_at) ||
        !image.U32(uint64_t(at) + kLayerRecordBytes + 4, &sprites_at))
        return false;
    std::vector<uint32_t> tiles, sprites;
    std::string damage;
    if (!image.OptionalList(tiles_at, &tiles, &damage) || !image.OptionalList(sprites_at, &sprites, &damage))
        return false;
    // Every record is checked before any element is made: a damaged one drops them all.
    for (uint32_t offset : tiles)
        if (!image.Contains(offset, kTileRecordBytes)) return false;
    // The names found during the check are kept for the second pass, so that creating the sprites
    // has no step left that can fail on the text.
    std::vector<const char*> names(sprites.size(), nullptr);
    for (size_t i = 0; i < sprites.size(); ++i) {
        uint32_t name = 0;
        if (!image.Contains(sprites[i], kSpriteRecordBytes) || !image.U32(sprites[i], &name) ||
            !image.Text(name, &names[i]))
            return false;
    }
    for (uint32_t offset : tiles) {
        int32_t v[7];
        // The reads are not tested, since the first pass has found the whole record inside the
        // chunk.
        for (uint32_t i = 0; i < 7; ++i) image.I32(uint64_t(offset) + i * 4, &v[i]);
        auto* element = static_cast<CLayerTileElement*>(ElementPool_New(LAYER_ELEMENT_TILE));
        element->visible = true;
        element->x = static_cast<float>(v[0]);
        element->y = static_cast<float>(v[1]);
        element->sprite = v[2];
        element->left = v[3];
        element->top = v[4];
        element->width = v[5];
        element->height = v[6];
        image.F32(uint64_t(offset) + 36, &element->xscale);
        image.F32(uint64_t(offset) + 40, &element->yscale);
        uint32_t colour = 0;
        image.U32(uint64_t(offset) + 44, &colour);
        // The same packing as for placed instances: blend in the low 24 bits, alpha in the top 8.
        element->blend = colour & 0xFFFFFFu;
        element->alpha = LayerLoad_Alpha(colour);
        Layer_AddElement(room, layer, element, false);
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Held in 64 bits, so adding a field offset to it cannot wrap around.
        const uint64_t offset = sprites[i];
        int32_t sprite = -1, x = 0, y = 0, speed_type = 0;
        uint32_t colour = 0;
        auto* element = static_cast<CLayerSpriteElement*>(ElementPool_New(LAYER_ELEMENT_SPRITE));
        image.I32(offset + 4, &sprite);
        image.I32(offset + 8, &x);
        image.I32(offset + 12, &y);
        image.F32(offset + 16, &element->xscale);
        image.F32(offset + 20, &element->yscale);
        image.U32(offset + 24, &colour);
        image.F32(offset + 28, &element->image_speed);
        image.I32(offset + 32, &speed_type);
        image.F32(offset + 36, &element->image_index);
        image.F32(offset + 40, &element->angle);
        element->sprite = sprite;
        // Positions are whole numbers in the record and floats in the element, while the scales,
        // the speed, the image index and the angle are stored as floats already.
        element->x = static_cast<float>(x);
        element->y = static_cast<float>(y);
        element->blend = colour & 0xFFFFFFu;
        element->alpha = LayerLoad_Alpha(colour);
        element->speed_type = speed_type;
        element->name = names[i];
        element->id = Layer_Globals().next_element_id++;
        Layer_LinkElement(room, layer, element, false);
    }
    return true;
}

bool LoadTilemapLayer(CRoom* room, CLayer* layer, const GameImage& image, uint32_t at) {
    const uint64_t head = uint64_t(at) + kLayerRecordBytes;
    int32_t tileset = -1, width = 0, height = 0;
    if (!image.Contains(head, kTilemapHeadBytes)) return false;
    image.I32(head, &tileset);
    image.I32(head + 4, &width);
    image.I32(head + 8, &height);
    // Negative sizes are refused before the casts to unsigned, where they would turn into huge
    // values. The product is formed in 64 bits: 65536 by 65536 would be 0 in 32 bits and pass the
    // limit. Each cell takes 4 bytes.
    if (width < 0 || height < 0 || int64_t(width) * height > TILEMAP_MAX_CELLS ||
        !image.Contains(head + kTilemapHeadBytes, uint64_t(width) * uint64_t(height) * 4))
        return false;
    auto* element = static_cast<CLayerTilemapElement*>(ElementPool_New(LAYER_ELEMENT_TILEMAP));
    element->tileset = tileset;
    element->width = width;
    element->height = height;
    // The cells stay in the game file image.
    element->cells = int64_t(width) * height > 0 ? image.Data() + head + kTilemapHeadBytes : nullptr;
    // The flag marks the cells as borrowed from the image, which must stay loaded as long as this
    // element uses them. CopyElement gives its copies cells of their own.
    element->cells_owned = false;
    element->name = layer->name;
    Layer_AddElement(room, layer, element, false);
    return true;
}

// --- copies ---------------------------------------------------------------------------------------

CLayerElement* CopyElement(const CLayerElement* source) {
    // Stays null until a kind has been copied. Kinds not listed, and elements with nothing to
    // copy, return null, and Room_CopyLayers leaves those out.
    CLayerElement* copy = nullptr;
    switch (source->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* s = static_cast<const CLayerBackgroundElement*>(source);
        // Tested before an element is taken from the pool, so there is nothing to give back.
        if (s->data == nullptr) return nullptr;
        auto* e = static_cast<CLayerBackgroundElement*>(ElementPool_New(source->kind));
        // The copy gets its own data block; with a shared one, animating one room would move the
        // image index of the other.
        e->data = new CLayerBackgroundData(*s->data);
        copy = e;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(ElementPool_New(source->kind));
        // Just the id is taken over, not the instance pointer, so the copy is tied to an instance
        // only when its own room prepares it or adds the instance.
        e->instance_id = static_cast<const CLayerInstanceElement*>(source)->instance_id;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILE_BATCH: {
        auto* s = static_cast<const CLayerTileBatchElement*>(source);
        if (s->source == nullptr && s->first_chunk == nullptr) return nullptr;
        auto* e = static_cast<CLayerTileBatchElement*>(ElementPool_New(source->kind));
        if (s->source != nullptr) {
            // The tile array is duplicated, so the two batches can be released independently of
            // each other.
            e->source = new LayerLegacyTile[static_cast<size_t>(s->source_count)];
            std::memcpy(static_cast<void*>(e->source), s->source, sizeof(LayerLegacyTile) * size_t(s->source_count));
            e->source_count = s->source_count;
        }
        e->prepared_count = s->prepared_count;
        // The chunks are copied one by one and appended at the tail, which keeps their order and
        // builds new links instead of pointing into the source.
        for (const CLayerTileChunk* c = s->first_chunk; c != nullptr; c = c->next) {
            CLayerTileChunk* chunk = ChunkPool_New();
            std::memcpy(static_cast<void*>(chunk->tiles), c->tiles, sizeof chunk->tiles);
            chunk->count = c->count;
            chunk->previous = e->last_chunk;
            if (e->last_chunk != nullptr)
                e->last_chunk->next = chunk;
            else
                e->first_chunk = chunk;
            e->last_chunk = chunk;
            ++e->chunk_count;
        }
        // With its chunks already copied the batch counts as prepared, and Room_StartLayers passes
        // over it.
        e->prepared = s->first_chunk != nullptr;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* e = static_cast<CLayerSpriteElement*>(ElementPool_New(source->kind));
        // The assignment below would also overwrite the base part with the source's, including its
        // list links and layer. The fresh base part is therefore saved and put back; id and name
        // are set at the end.
        CLayerElement head = *e;
        *e = *static_cast<const CLayerSpriteElement*>(source);
        static_cast<CLayerElement&>(*e) = head;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* s = static_cast<const CLayerTilemapElement*>(source);
        auto* e = static_cast<CLayerTilemapElement*>(ElementPool_New(source->kind));
        e->tileset = s->tileset;
        e->x = s->x;
        e->y = s->y;
        e->frame = s->frame;
        // The cells are always the copy's own; the mask starts afresh.
        Tilemap_AllocateCells(e, s->width, s->height);
        // The test on both pointers covers an empty map, whose cells are null. The sizes are
        // widened before the multiplication.
        if (e->cells != nullptr && s->cells != nullptr)
            std::memcpy(e->cells, s->cells, size_t(s->width) * size_t(s->height) * 4);
        copy = e;
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
        auto* e = static_cast<CLayerParticleElement*>(ElementPool_New(source->kind));
        // Both elements name the same particle system; the system itself is not duplicated.
        e->system = static_cast<const CLayerParticleElement*>(source)->system;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILE: {
        auto* e = static_cast<CLayerTileElement*>(ElementPool_New(source->kind));
        // Base part saved and restored as for sprites.
        CLayerElement head = *e;
        *e = *static_cast<const CLayerTileElement*>(source);
        static_cast<CLayerElement&>(*e) = head;
        copy = e;
        break;
    }
    default:
        return nullptr;
    }
    // The copy keeps the source's id and draws none from the counter, so an id found in the loaded
    // room also fits the running one.
    copy->id = source->id;
    // Only the pointer is copied, so the text must outlive both elements.
    copy->name = source->name;
    return copy;
}

} // namespace

void Room_LoadLayers(CRoom* room, const GameImage& image, uint32_t list) {
    // An offset of 0 means that the room has no layer list; no manager is made then.
    if (room == nullptr || list == 0) return;
    Layer_InitPools();
    Layer_EnsureManager(room);
    // A damaged list loads the layers it does hold: those of the offsets that fit the chunk.
    uint32_t count = 0;
    std::string damage;
    if (!image.Count(list, 4, &count, &damage))
        g_DebugConsole->Output("Room layers: the layer list at %u: %s\n", list, damage.c_str());
    LayerGlobals& globals = Layer_Globals();
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t at = 0;
        if (!image.ListEntry(list, n, &at, &damage)) {
            g_DebugConsole->Output("Room layers: the layer list at %u: %s; it is left out\n", list, damage.c_str());
            continue;
        }
        // Checked before a layer is taken from the pool, so leaving the record out needs no
        // cleaning up. The field reads below rely on it too.
        if (!image.Contains(at, kLayerRecordBytes)) {
            g_DebugConsole->Output("Room layers: the layer record at %u runs past the chunk; it is left out\n", at);
            continue;
        }
        uint32_t name = 0, visible = 0;
        int32_t type = 0;
        CLayer* layer = LayerPool_New();
        image.U32(at, &name);
        image.I32(uint64_t(at) + 4, &layer->id);
        image.I32(uint64_t(at) + 8, &type);
        image.I32(uint64_t(at) + 12, &layer->depth);
        image.F32(uint64_t(at) + 16, &layer->x);
        image.F32(uint64_t(at) + 20, &layer->y);
        image.F32(uint64_t(at) + 24, &layer->hspeed);
        image.F32(uint64_t(at) + 28, &layer->vspeed);
        image.U32(uint64_t(at) + 32, &visible);
        layer->visible = visible != 0;
        // The name is settled before the loaders run, because background and tilemap elements take
        // it over from the layer.
        if (!image.Text(name, &layer->name)) {
            g_DebugConsole->Output("Room layers: the layer record at %u names no text; the layer has no name\n", at);
            layer->name = nullptr;
        }
        // A type without a loader counts as loaded: the layer is kept, empty, and nothing is
        // reported.
        bool loaded = true;
        switch (type) {
        case 1:
            loaded = LoadBackgroundLayer(room, layer, image, at);
            break;
        case 2:
            loaded = LoadInstancesLayer(room, layer, image, at);
            break;
        case 3:
            loaded = LoadAssetsLayer(room, layer, image, at);
            break;
        case 4:
            loaded = LoadTilemapLayer(room, layer, image, at);
            break;
        default:
            break;
        }
        if (!loaded) Damaged(at, "runs past the chunk or holds a bad size");
        // Done even when the elements failed to load, so the layer can still be found by its id
        // and depth.
        Layer_InsertSorted(room, layer);
        // The maximum is global and is not reset here, so it runs over the layers of all rooms
        // loaded so far.
        if (layer->id > globals.highest_room_layer_id) globals.highest_room_layer_id = layer->id;
    }
}

// The order matters: the loaded elements claim their instances first, then the instances left over
// are placed by depth, and only when all are on layers are the deactivated ones moved to the back.
void Room_StartLayers(CRoom* room) {
    CLayerManager* m = Layer_Manager(room);
    if (!Layer_Globals().in_use || room == nullptr) return;
    if (m != nullptr) {
        for (CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
            layer->timer.Reset();
            for (CLayerElement* e = layer->first; e != nullptr;) {
                CLayerElement* next = e->next;
                // Elements already prepared are passed over, among them instance elements filled
                // by Layer_AddInstance and copied tile batches.
                if (!e->prepared) Layer_PrepareElement(room, layer, e);
                e = next;
            }
        }
    }
    // Every instance of the room that is on no layer yet goes on the layer of its depth.
    std::vector<CInstance*> instances;
    // The instances come from the id hash, not from the room's own lists. Those already on a layer
    // are turned away by Layer_AddInstanceAuto.
    InstanceHash_Collect(&instances);
    for (CInstance* instance : instances) Layer_AddInstanceAuto(room, instance);
    // One that already exists is kept; a new one is made only after Layer_FreeScriptInstance or on
    // the first start.
    if (Layer_ScriptInstance() == nullptr) layer_detail::SetScriptInstance(Instance_NewScriptInstance());
    // Asked for again, because placing an instance creates the manager of a room that had none
    // when this function began.
    if ((m = Layer_Manager(room)) != nullptr)
        for (CLayer* layer = m->first; layer != nullptr; layer = layer->next) Layer_MoveDeactivatedToEnd(layer);
}

// The counterpart of Room_StartLayers: elements are unprepared but stay on their layers. The
// script instance goes even when the room has no layers.
void Room_ResetLayerElements(CRoom* room) {
    if (CLayerManager* m = Layer_Manager(room)) {
        for (CLayer* layer = m->first; layer != nullptr; layer = layer->next)
            for (CLayerElement* e = layer->first; e != nullptr; e = e->next) Layer_UnprepareElement(e);
    }
    Layer_FreeScriptInstance();
}

void Layer_FreeScriptInstance() {
    // Deleting null does nothing, so this may be called without a script instance. The stored
    // pointer must be cleared afterwards, or the next Room_StartLayers would take the deleted
    // instance for a live one.
    delete Layer_ScriptInstance();
    layer_detail::SetScriptInstance(nullptr);
}

void Room_ClearLayers(CRoom* room) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return;
    // Takes the first layer until none is left. Its elements go while it is still linked and in
    // the maps; then it is unlinked and returned to the pool.
    while (CLayer* layer = m->first) {
        while (layer->first != nullptr) Layer_RemoveElement(room, layer, layer->first, false);
        m->first = layer->next;
        if (m->first != nullptr)
            m->first->previous = nullptr;
        else
            m->last = nullptr;
        --m->count;
        // The links are cleared so that the pooled layer holds no pointer into the room's list.
        layer->next = layer->previous = nullptr;
        LayerPool_Free(layer);
    }
    // The maps are made anew, so that nothing stays reachable.
    room->layer_part.Release();
}

void Room_CopyLayers(CRoom* destination, const CRoom* source) {
    // Copying a room onto itself must stop here, since the next step would clear the layers that
    // are to be copied.
    if (destination == nullptr || destination == source) return;
    // Happens before the source is looked at: a source without layers leaves the destination
    // without any.
    Room_ClearLayers(destination);
    const CLayerManager* from = Layer_Manager(source);
    if (from == nullptr) return;
    CLayerManager* to = Layer_EnsureManager(destination);
    for (const CLayer* s = from->first; s != nullptr; s = s->next) {
        CLayer* layer = LayerPool_New();
        layer->id = s->id;
        layer->depth = s->depth;
        layer->x = s->x;
        layer->y = s->y;
        layer->hspeed = s->hspeed;
        layer->vspeed = s->vspeed;
        layer->visible = s->visible;
        layer->begin_script = s->begin_script;
        layer->end_script = s->end_script;
        layer->shader = s->shader;
        // A copy of a dynamic layer becomes an ordinary one, so it is not destroyed when its last
        // instance leaves.
        layer->dynamic = false;
        // An owned name is duplicated together with its final zero, so "Walls" takes 6 bytes, and
        // each layer can free its own. A name that is not owned is shared.
        if (s->name_owned && s->name != nullptr) {
            const size_t length = std::strlen(s->name);
            auto* name = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
            std::memcpy(name, s->name, length + 1);
            layer->name = name;
            layer->name_owned = true;
        } else {
            layer->name = s->name;
        }
        for (const CLayerElement* e = s->first; e != nullptr; e = e->next) {
            CLayerElement* copy = CopyElement(e);
            // Linking at the front turns A, B, C into C, B, A.
            if (copy != nullptr) Layer_LinkElement(destination, layer, copy, false);
        }
        // Layers are appended at the tail without sorting; they keep the source's order, which is
        // already by depth when Layer_InsertSorted built it.
        layer->previous = to->last;
        if (to->last != nullptr)
            to->last->next = layer;
        else
            to->first = layer;
        to->last = layer;
        ++to->count;
        to->layers.Insert(layer->id, layer);
    }
}

// For each layer, moves its position and gathers the elements that have an animation into a list
// of steps. Room_AnimateLayerElements then writes the new frames straight into the elements
// through the pointers in that list.
void Room_AnimateLayers(CRoom* room, double game_speed) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return;
    // Static so that its storage is reused from step to step; this relies on calls coming from one
    // thread and not from within each other.
    static std::vector<Room_LayerElementStep> steps;
    for (CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
        // The layer speeds are per call and do not depend on game_speed, unlike the frame speeds
        // below. Hidden layers move as well.
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        steps.clear();
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            Room_LayerElementStep step;
            step.kind = e->kind;
            // A missing sprite gives 0 frames, with which the frame still advances but is not
            // wrapped; a skeleton counts as one frame.
            auto sprite_frames = [](int32_t index) {
                const CSprite* sprite = Sprite_Data(index);
                if (sprite == nullptr) return 0;
                return sprite->kind == SPRITE_KIND_SKELETON ? 1 : sprite->frame_count;
            };
            if (e->kind == LAYER_ELEMENT_BACKGROUND) {
                CLayerBackgroundData* data = static_cast<CLayerBackgroundElement*>(e)->data;
                // Skipped elements add no step, so the list can be shorter than the layer.
                if (data == nullptr) continue;
                step.frame = &data->image_index;
                step.speed = data->image_speed;
                step.speed_type = data->speed_type;
                step.frame_count = sprite_frames(data->sprite);
            } else if (e->kind == LAYER_ELEMENT_SPRITE) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                step.frame = &s->image_index;
                step.speed = s->image_speed;
                step.speed_type = s->speed_type;
                step.frame_count = sprite_frames(s->sprite);
            } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
                auto* t = static_cast<CLayerTilemapElement*>(e);
                const CBackground* tileset = Background_Data(t->tileset);
                // Without its tileset a tilemap has no frame time, and its animation position
                // stands still.
                if (tileset == nullptr) continue;
                step.frame = &t->frame;
                step.frame_count = tileset->TileSet().framesPerTile;
                // Used as microseconds per frame, which the animation divides into 1000000.
                step.frame_time_us = tileset->TileSet().frameLength;
            } else {
                continue;
            }
            steps.push_back(step);
        }
        // Runs before the list is cleared for the next layer, while the frame pointers still lead
        // to existing elements. An empty list passes a count of 0 and does nothing.
        Room_AnimateLayerElements(steps.data(), static_cast<int32_t>(steps.size()), game_speed);
    }
}
