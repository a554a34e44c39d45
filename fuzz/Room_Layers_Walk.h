// Shared by the layer fuzz targets: reads everything the layers of a room hold (names, tilemap
// cells), so that anything pointing outside its data shows up as a bad read.
#pragma once

#include "world/Room_Layers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline size_t RoomLayers_Walk(CRoom* room) {
    size_t sum = 0;
    const CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return 0;
    for (const CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
        if (layer->name != nullptr) sum += std::strlen(layer->name);
        for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->name != nullptr) sum += std::strlen(e->name);
            if (e->kind != LAYER_ELEMENT_TILEMAP) continue;
            const auto* t = static_cast<const CLayerTilemapElement*>(e);
            const int64_t cells = t->cells != nullptr ? int64_t(t->width) * t->height : 0;
            for (int64_t i = 0; i < cells; ++i) sum += Tilemap_Cell(t, i);
        }
    }
    return sum;
}
