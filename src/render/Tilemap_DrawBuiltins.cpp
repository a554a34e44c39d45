/*
 * Lets scripts draw a whole tilemap or one tile at a position of their choice. Each routine checks
 * its arguments, reports a bad one and stops, and otherwise hands over to the layer drawing code
 * with a depth taken from the calling instance. The table at the end ties the script names to the
 * routines.
 */
#include "render/Tilemap_DrawBuiltins.h"

#include "core/Function_Table.h"
#include "gfx/GR_Transform.h"
#include "render/Room_LayerDraw.h"
#include "resources/Background_Class.h"
#include "resources/Background_Main.h"
#include "world/Instance_Class.h"
#include "world/Layer_Builtins_Internal.h"

namespace layer_builtins {
namespace {

// The depth a draw built-in's vertices take: the calling instance's, as 2D drawing sets it.
float CallerDepth(const CInstance* self) {
    // GR_SetDepth may store a different value than it is given, so the depth is set, read back and
    // then restored, leaving the global depth unchanged. Without an instance it starts from 0.
    const float saved = g_GRTransform.depth;
    GR_SetDepth(self != nullptr ? self->depth : 0.0f);
    const float z = g_GRTransform.depth;
    g_GRTransform.depth = saved;
    return z;
}

BUILTIN_ROUTINE(F_DrawTilemap) {
    // Set before the checks and not changed afterwards, so scripts get -1 after a successful draw
    // as well.
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 3, WrongCount("draw_tilemap").c_str())) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) {
        Console("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    if (tilemap->cells == nullptr) {
        Error_Display("draw_tilemap() - tilemap element corrupted", false);
        return;
    }
    Layer_DrawTilemap(tilemap, ZOGetFloat(args, 1), ZOGetFloat(args, 2), CallerDepth(self), EffectiveMask(tilemap),
                      g_GRTransform.viewBox);
}

BUILTIN_ROUTINE(F_DrawTile) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 5, WrongCount("draw_tile").c_str())) return;
    const int32_t tileset_index = ZOGetInt32(args, 0);
    const CBackground* tileset = Background_Data(tileset_index);
    if (tileset == nullptr) {
        Console("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t data = static_cast<uint32_t>(ZOGetInt32(args, 1));
    // Only the index bits are compared, without the turn bits: a count of 64 accepts 0 to 63.
    if (static_cast<int64_t>(data & TILE_INDEX_MASK) >= tileset->TileSet().tileCount) {
        Console("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Layer_DrawTile(tileset_index, data, ZOGetInt32(args, 2), ZOGetFloat(args, 3), ZOGetFloat(args, 4),
                   CallerDepth(self));
}

const BuiltinImpl kTilemapDrawBuiltins[] = {
    {"draw_tilemap", F_DrawTilemap},
    {"draw_tile", F_DrawTile},
};

} // namespace
} // namespace layer_builtins

BuiltinImplList TilemapDraw_Builtins() {
    return MakeBuiltinImplList(layer_builtins::kTilemapDrawBuiltins);
}
