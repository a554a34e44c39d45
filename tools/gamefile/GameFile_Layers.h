// Definitions of the layer records of version-2 rooms (room record version 2 and above): the
// room's layer list points at one record per layer, {name, id, type, depth, x and y offsets,
// horizontal and vertical speeds, visible}, followed by the data of its type: a background, the
// ids of the layer's instances, the tile and sprite lists of an assets layer, or a tilemap's tile
// set, size and cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamefile {

// A background layer's element.
struct LayerBackgroundDef {
    bool visible = true, foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF; // blend in the low 24 bits, alpha in the top byte
    float image_index = 0, image_speed = 1;
    int32_t speed_type = 0;
};

// A legacy tile of an assets layer (48 bytes in the file).
struct LayerTileDef {
    int32_t x = 0, y = 0, sprite = -1, left = 0, top = 0, width = 16, height = 16, depth = 0, id = 0;
    float scale_x = 1, scale_y = 1;
    uint32_t colour = 0xFFFFFFFF;
};

// A sprite of an assets layer (44 bytes in the file).
struct LayerSpriteDef {
    std::optional<std::string> name{};
    int32_t sprite = -1, x = 0, y = 0;
    float scale_x = 1, scale_y = 1;
    uint32_t colour = 0xFFFFFFFF;
    float image_speed = 1;
    int32_t speed_type = 0;
    float image_index = 0, angle = 0;
};

// Layer types of the record; any other value is written as it is.
constexpr int32_t kLayerBackground = 1, kLayerInstances = 2, kLayerAssets = 3, kLayerTilemap = 4;

struct LayerDef {
    std::optional<std::string> name{}; // none: a 0 name offset
    int32_t id = 0;
    int32_t type = kLayerInstances;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    LayerBackgroundDef background{};   // type 1
    std::vector<int32_t> instances{};  // type 2: instance ids in record order
    std::vector<LayerTileDef> tiles{}; // type 3; an empty list is written as a 0 offset
    std::vector<LayerSpriteDef> sprites{};
    int32_t tileset = -1;          // type 4: background index
    int32_t width = 0, height = 0; // in cells
    std::vector<uint32_t> cells{}; // width x height words, row after row
};

} // namespace gamefile
