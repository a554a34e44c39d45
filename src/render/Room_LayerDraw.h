// Drawing room layers: the layer walks of the room drawing pass (draw events through the layers'
// instance elements, and the elements themselves by kind), layer begin and end scripts, tilemaps
// and single tiles.
//
// Layers are walked from the greatest depth to the smallest, invisible ones passed over; each
// layer's shader is set around its elements and its begin and end scripts run around them; an
// instance element whose instance is deactivated ends the walk of that layer's elements.
#pragma once

#include <cstdint>

class CRoom;
class CBackground;
struct CLayer;
struct CLayerElement;
struct CLayerTilemapElement;

// Runs a layer's begin or end script with event_object, event_type and event_number set to the
// layer id, `type` and `sub`, through the layer-script instance; nothing for -1 or without one.
void Layer_RunScript(int32_t layer_id, int32_t script, int32_t type, int32_t sub);

// Draws every visible layer of the room through the view box (left, top, right, bottom), then
// flushes the batch.
void Room_DrawLayers(CRoom* room, const int32_t box[4]);
// Raises event (type, sub) on the instances of the room's layers; `before` runs just before the
// first event performed. Tells whether any event was performed.
bool Room_DrawLayerEvents(CRoom* room, int32_t type, int32_t sub, void (*before)(void* context), void* context);
// Draws one element of a layer through the view box.
void Layer_DrawElement(CLayer* layer, CLayerElement* element, const int32_t box[4]);

// The tile set's tiles as the tilemap drawing cuts them from its texture.
struct TileSetTexture {
    struct STexture* texture = nullptr;
    float u_base = 0, v_base = 0;
    float tile_u = 0, tile_v = 0;
    float u_stride = 0, v_stride = 0;
    float scale_x = 1, scale_y = 1;
    bool direct = false;
};
// False when the tile set has no texture (nothing is then drawn).
bool Layer_TileSetTexture(const CBackground* tileset, TileSetTexture* out);

// A whole tilemap with its first cell's corner at (ox, oy), at depth z, its cells masked with
// `mask`, only the cells that can meet the view box visited on the direct path.
void Layer_DrawTilemap(const CLayerTilemapElement* tilemap, float ox, float oy, float z, uint32_t mask,
                       const int32_t box[4]);
// One tile of the tile set (a background index) at (x, y), depth z; `frame` picks the animation
// frame (its remainder by the frames per tile).
void Layer_DrawTile(int32_t tileset, uint32_t data, int32_t frame, float x, float y, float z);

// Vertices the direct tilemap path reserved in the batch and wrote since the last reset.
struct TilemapDrawStats {
    int64_t reserved = 0;
    int64_t written = 0;
};
TilemapDrawStats& Layer_TilemapDrawStats();
