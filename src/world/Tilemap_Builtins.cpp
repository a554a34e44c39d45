// The tilemap, tile data word and tile element built-ins (draw_tilemap and draw_tile are the
// drawing's: render/Tilemap_DrawBuiltins.cpp).
//
// Cells hold tile data words: bits 0-18 the tile index, 28 mirror, 29 flip, 30 rotate. A cell's
// word is masked (the tilemap's mask AND the global mask) where it is tested or drawn; the
// stored word never is. Pixel positions map to cells in single precision, as the tile sets'
// reciprocal sizes times the offset from the map's corner, floored.
#include "world/Layer_Builtins_Internal.h"

#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "resources/Background_Class.h"
#include "resources/Background_Main.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <cmath>

namespace layer_builtins {

// Resolves the first argument to an element of the room being acted on, then narrows it to a
// tilemap. Callers treat null as "no such tilemap". `owner` passes through to the element lookup;
// PixelToCell needs it because a map's pixel position includes its layer's offset.
CLayerTilemapElement* TilemapArgument(const RValue* args, CLayer** owner) {
    return ElementOfKind<CLayerTilemapElement>(ElementArgument(RoomActedOn(), args, 0, owner), LAYER_ELEMENT_TILEMAP);
}

// A bit survives when both masks have it. With a tilemap mask of 0x7FFFF and a global mask of
// 0xFF, a stored index of 0x1FF is tested as 0xFF.
uint32_t EffectiveMask(const CLayerTilemapElement* tilemap) {
    return tilemap->mask & Layer_Globals().tile_mask;
}

namespace {

// Goes through double so that a word with bit 31 set stays positive: 0x80000000 reads as
// 2147483648, not as a negative number.
void SetUnsigned(RValue& result, uint32_t value) {
    RValue_SetReal(result, static_cast<double>(value));
}

// Replaces the whole value, kind included, so what the result held before is released first. The
// setters call it once with false and again with true after the cell is written.
void SetBool(RValue& result, bool value) {
    RValue_Free(result);
    result = make_bool(value);
}

// The tilemap is found by name, not by kind: it is the element that carries the same name as its
// layer. An unnamed layer, no match, or a match of another kind leaves the -1 set at the start.
BUILTIN_ROUTINE(F_LayerTilemapGetId) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount("layer_tilemap_get_id").c_str())) return;
    CLayer* layer = LayerArgument(RoomActedOn(), args, 0);
    if (layer == nullptr) {
        Console("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    if (layer->name == nullptr) return;
    CLayerElement* element = Layer_FindElementByName(layer, layer->name);
    if (element != nullptr && element->kind == LAYER_ELEMENT_TILEMAP) result.real = element->id;
}

BUILTIN_ROUTINE(F_LayerTilemapExists) {
    ElementExists(result, argc, args, LAYER_ELEMENT_TILEMAP, "layer_tilemap_exists",
                  "layer_tilemap_exists() - specified tilemap not found\n");
}

// Answers the new element's id, or -1 on any failure. The room and layer are resolved before
// anything is taken from the pool, so those early returns have nothing to give back.
BUILTIN_ROUTINE(F_LayerTilemapCreate) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 6, WrongCount("layer_tilemap_create").c_str())) return;
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr) {
        Console("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t width = ZOGetInt32(args, 4), height = ZOGetInt32(args, 5);
    auto* element = static_cast<CLayerTilemapElement*>(ElementPool_New(LAYER_ELEMENT_TILEMAP));
    // At this point the element belongs to no layer, so when the cells cannot be made it has to go
    // back to the pool here or it would be lost.
    if (!Tilemap_AllocateCells(element, width, height)) {
        g_DebugConsole->Output("layer_tilemap_create() - a tilemap of %d by %d cells cannot be made\n", width, height);
        ElementPool_Free(element);
        return;
    }
    element->x = ZOGetFloat(args, 1);
    element->y = ZOGetFloat(args, 2);
    element->tileset = ZOGetInt32(args, 3);
    // Linked last, so the room receives an element whose cells, position and tile set are already
    // filled in.
    result.real = Layer_AddElement(room, layer, element, Layer_IsRunningRoom(room));
}

BUILTIN_ROUTINE(F_LayerTilemapDestroy) {
    DestroyElement(result, argc, args, "layer_tilemap_destroy");
}

// Tilemap fields: setters answer -1, getters -1 when the element is missing.
enum class TilemapField { Tileset, X, Y, Width, Height, TileWidth, TileHeight, Frame, Mask };

// One body for the three plain setters. The result stays -1 on success too, so a script cannot
// tell from it whether the tilemap existed.
template <TilemapField Field>
BUILTIN_ROUTINE(F_TilemapSet) {
    // Indexed by the TilemapField value, so the order must match the enum. There are entries for
    // Tileset, X and Y alone; instantiating the template with a later field would read past the
    // end.
    static const char* const names[] = {"tilemap_tileset", "tilemap_x", "tilemap_y"};
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount(names[static_cast<int>(Field)]).c_str())) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) return;
    if (Field == TilemapField::Tileset) tilemap->tileset = ZOGetInt32(args, 1);
    if (Field == TilemapField::X) tilemap->x = ZOGetFloat(args, 1);
    if (Field == TilemapField::Y) tilemap->y = ZOGetFloat(args, 1);
}

// One body for the nine getters. The -1 placed in the result first is what remains when the
// tilemap, or for the tile sizes its tile set, is missing.
template <TilemapField Field>
BUILTIN_ROUTINE(F_TilemapGet) {
    // Same order as TilemapField. Inserting a field in the middle of the enum means inserting its
    // name at the same place here.
    static const char* const names[] = {"tilemap_get_tileset",     "tilemap_get_x",      "tilemap_get_y",
                                        "tilemap_get_width",       "tilemap_get_height", "tilemap_get_tile_width",
                                        "tilemap_get_tile_height", "tilemap_get_frame",  "tilemap_get_mask"};
    const char* name = names[static_cast<int>(Field)];
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount(name).c_str())) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) {
        // The frame getter reports a missing tilemap on the console; the other getters answer -1
        // silently.
        if (Field == TilemapField::Frame) Console("tilemap_get_frame() - couldn't find specified tilemap\n");
        return;
    }
    switch (Field) {
    case TilemapField::Tileset:
        result.real = tilemap->tileset;
        break;
    case TilemapField::X:
        result.real = tilemap->x;
        break;
    case TilemapField::Y:
        result.real = tilemap->y;
        break;
    case TilemapField::Width:
        result.real = tilemap->width;
        break;
    case TilemapField::Height:
        result.real = tilemap->height;
        break;
    case TilemapField::Frame:
        result.real = tilemap->frame;
        break;
    case TilemapField::Mask:
        result.real = static_cast<double>(tilemap->mask);
        break;
    case TilemapField::TileWidth:
    case TilemapField::TileHeight: {
        // Tile sizes belong to the tile set, not to the tilemap, so these two fields need a lookup
        // that can fail even though the tilemap exists.
        const CBackground* tileset = Background_Data(tilemap->tileset);
        if (tileset == nullptr) {
            Error_Display((std::string(name) + "() - could not find tileset for this map").c_str(), false);
            return;
        }
        result.real = Field == TilemapField::TileWidth ? tileset->TileSet().tileWidth : tileset->TileSet().tileHeight;
        break;
    }
    }
}

// Stores the mask without touching the cells. Widening the mask later brings back the bits a
// narrower one hid. The result is -1 on success as well.
BUILTIN_ROUTINE(F_TilemapSetMask) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount("tilemap_set_mask").c_str())) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) {
        Console("tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    tilemap->mask = ZOGetUint32(args, 1);
}

// One mask shared by all tilemaps through Layer_Globals. EffectiveMask combines it with each
// tilemap's own mask at the time of use, so a change takes effect on the next test without
// visiting any tilemap.
BUILTIN_ROUTINE(F_TilemapSetGlobalMask) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount("tilemap_set_global_mask").c_str())) return;
    Layer_Globals().tile_mask = ZOGetUint32(args, 0);
}

BUILTIN_ROUTINE(F_TilemapGetGlobalMask) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 0, WrongCount("tilemap_get_global_mask").c_str())) return;
    SetUnsigned(result, Layer_Globals().tile_mask);
}

// Writes the same word to every cell, flags included. The result is -1 whether or not the map was
// filled.
BUILTIN_ROUTINE(F_TilemapClear) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount("tilemap_clear").c_str())) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) return;
    if (tilemap->cells == nullptr) {
        Error_Display("tilemap_clear() - tilemap element corrupted", false);
        return;
    }
    const uint32_t word = static_cast<uint32_t>(ZOGetInt32(args, 1));
    // Multiplied in 64 bits: 65536 by 65536 cells is 4294967296, which a 32-bit product could not
    // hold.
    const int64_t cells = static_cast<int64_t>(tilemap->width) * tilemap->height;
    for (int64_t i = 0; i < cells; ++i) Tilemap_SetCell(tilemap, i, word);
}

// The plain overload next to the F_TilemapSet template; it writes one cell from (tilemap, word, x,
// y). The result is true once the cell has been written, and false on every earlier return,
// including a cell outside the map, which gives no message.
BUILTIN_ROUTINE(F_TilemapSet) {
    SetBool(result, false);
    if (!CountIs(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) {
        Console("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    if (tilemap->cells == nullptr) {
        Console("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const uint32_t data = static_cast<uint32_t>(ZOGetInt32(args, 1));
    const int32_t x = ZOGetInt32(args, 2), y = ZOGetInt32(args, 3);
    if (x < 0 || x >= tilemap->width || y < 0 || y >= tilemap->height) return;
    // The index can be checked only against a known tile set. Without one the word is stored
    // unchecked.
    if (const CBackground* tileset = Background_Data(tilemap->tileset)) {
        // The check uses the masked index, but the word stored below is the unmasked `data`. With
        // 64 tiles and full masks, 0x10000005 passes as index 5 and keeps its mirror bit, while
        // index 64 is refused because indices run from 0 to 63.
        const uint32_t index = data & EffectiveMask(tilemap) & TILE_INDEX_MASK;
        if (static_cast<int64_t>(index) >= tileset->TileSet().tileCount) {
            Console("tilemap_set() - tile index outside tile set size\n");
            return;
        }
    }
    // Cells are stored row by row: in a map 10 cells wide, x 3 and y 2 give cell 3 + 2 * 10 = 23.
    // Widening y first keeps the product in 64 bits.
    Tilemap_SetCell(tilemap, x + static_cast<int64_t>(y) * tilemap->width, data);
    SetBool(result, true);
}

// Hands back the stored word without any mask. Because SetUnsigned keeps it non-negative, a result
// of -1 can only mean failure or a cell outside the map; even a word with all bits set reads as
// 4294967295.
BUILTIN_ROUTINE(F_TilemapGet) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 3, WrongCount("tilemap_get").c_str())) return;
    CLayerTilemapElement* tilemap = TilemapArgument(args);
    if (tilemap == nullptr) {
        Console("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (tilemap->cells == nullptr) {
        Error_Display("tilemap_get() - tilemap element corrupted", false);
        return;
    }
    const int32_t x = ZOGetInt32(args, 1), y = ZOGetInt32(args, 2);
    if (x < 0 || x >= tilemap->width || y < 0 || y >= tilemap->height) return;
    SetUnsigned(result, Tilemap_Cell(tilemap, x + static_cast<int64_t>(y) * tilemap->width));
}

// Pixel to cell: the shared steps of the four pixel functions. False (with the function's
// message) when there is no tilemap, no cells or no tile set, or the pixel lies outside the map.
struct PixelCell {
    // The pointers are filled in only when PixelToCell returns true; until then they are null.
    CLayerTilemapElement* tilemap = nullptr;
    const CBackground* tileset = nullptr;
    // The plain floored cell position. Single-precision rounding can make it equal to the map's
    // width or height, so CellIndex clamps it before it is used to reach a cell.
    int64_t column = 0, row = 0;
};

// `x_index` is the position of the pixel's x argument, with y right after it: 1 for the getters, 2
// for tilemap_set_at_pixel, whose argument 1 is the word. `corrupted_line_break` only decides
// whether two of the error messages end in a newline. `out` is written after every check has
// passed.
bool PixelToCell(const RValue* args, int x_index, const char* name, bool corrupted_line_break, PixelCell* out) {
    CLayer* owner = nullptr;
    CLayerTilemapElement* tilemap = TilemapArgument(args, &owner);
    if (tilemap == nullptr || owner == nullptr) {
        g_DebugConsole->Output("%s() - couldn't find specified tilemap\n", name);
        return false;
    }
    const char* line_break = corrupted_line_break ? "\n" : "";
    if (tilemap->cells == nullptr) {
        Error_Display((std::string(name) + "() - tilemap element corrupted" + line_break).c_str(), false);
        return false;
    }
    const CBackground* tileset = Background_Data(tilemap->tileset);
    if (tileset == nullptr) {
        Error_Display((std::string(name) + "() - could not find tileset for this map" + line_break).c_str(), false);
        return false;
    }
    const int32_t tw = tileset->TileSet().tileWidth, th = tileset->TileSet().tileHeight;
    // The map's corner in the room is the tilemap's own position plus its layer's, which is why a
    // tilemap without an owning layer is refused above.
    const float ox = tilemap->x + owner->x, oy = tilemap->y + owner->y;
    // The product is made in 64 bits and then rounded to float, so a large map cannot overflow it.
    const float map_width = static_cast<float>(static_cast<int64_t>(tw) * tilemap->width);
    const float map_height = static_cast<float>(static_cast<int64_t>(th) * tilemap->height);
    const float px = static_cast<float>(ZOGetReal(args, x_index)) - ox;
    const float py = static_cast<float>(ZOGetReal(args, x_index + 1)) - oy;
    // A tile set without a tile size has no pixels: every pixel is outside.
    if (!(px >= 0 && px < map_width && py >= 0 && py < map_height)) return false;
    // These divisions must stay after the bounds check. A tile size of 0 makes the map size 0,
    // which no pixel passes, so 1.0 / 0 is not reached. The negated form of that check also turns
    // away NaN coordinates.
    const float inverse_width = static_cast<float>(1.0 / static_cast<double>(tw));
    const float inverse_height = static_cast<float>(1.0 / static_cast<double>(th));
    out->tilemap = tilemap;
    out->tileset = tileset;
    // With tiles 16 wide and px 40, 0.0625 * 40 = 2.5 gives column 2. The product is rounded to
    // float before the floor, so changing the precision could move pixels near a cell border into
    // the neighbouring cell.
    out->column = static_cast<int64_t>(std::floor(static_cast<float>(inverse_width * px)));
    out->row = static_cast<int64_t>(std::floor(static_cast<float>(inverse_height * py)));
    return true;
}

// Turns the position into a row-by-row cell index. The clamp handles rounding at the far edge: in
// a map 85 cells wide, column 85 becomes 84. Its upper bound is not below 0, because no pixel lies
// inside a map without cells and PixelToCell must have succeeded first.
int64_t CellIndex(const PixelCell& cell) {
    const int64_t column = std::clamp<int64_t>(cell.column, 0, cell.tilemap->width - 1);
    const int64_t row = std::clamp<int64_t>(cell.row, 0, cell.tilemap->height - 1);
    return column + row * cell.tilemap->width;
}

// The pixel counterpart of tilemap_get: the word is unmasked, and -1 stands for a failed lookup or
// a pixel outside the map.
BUILTIN_ROUTINE(F_TilemapGetAtPixel) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 3, WrongCount("tilemap_get_at_pixel").c_str())) return;
    PixelCell cell;
    if (PixelToCell(args, 1, "tilemap_get_at_pixel", false, &cell))
        SetUnsigned(result, Tilemap_Cell(cell.tilemap, CellIndex(cell)));
}

// `Column` picks the x or the y result. A found position is 0 or more, since PixelToCell rejects
// pixels left of or above the map, so -1 is free to mean "no cell".
template <bool Column>
BUILTIN_ROUTINE(F_TilemapGetCellAtPixel) {
    const char* name = Column ? "tilemap_get_cell_x_at_pixel" : "tilemap_get_cell_y_at_pixel";
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 3, WrongCount(name).c_str())) return;
    PixelCell cell;
    if (PixelToCell(args, 1, name, false, &cell)) result.real = static_cast<double>(Column ? cell.column : cell.row);
}

// Arguments are (tilemap, word, x, y), so the pixel starts at index 2. PixelToCell has already
// required a tile set, so the index check here runs for every pixel that was found.
BUILTIN_ROUTINE(F_TilemapSetAtPixel) {
    SetBool(result, false);
    if (!CountIs(argc, 4, WrongCount("tilemap_set_at_pixel").c_str())) return;
    PixelCell cell;
    if (!PixelToCell(args, 2, "tilemap_set_at_pixel", true, &cell)) return;
    const uint32_t data = static_cast<uint32_t>(ZOGetInt32(args, 1));
    const uint32_t index = data & EffectiveMask(cell.tilemap) & TILE_INDEX_MASK;
    if (static_cast<int64_t>(index) >= cell.tileset->TileSet().tileCount) {
        Console("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    Tilemap_SetCell(cell.tilemap, CellIndex(cell), data);
    SetBool(result, true);
}

// --- tile data words ---------------------------------------------------------------------------------

enum class TileWord {
    // The enumerators index the message table in F_TileWord, so a new operation needs its message
    // at the same position.
    SetEmpty,
    SetIndex,
    SetFlip,
    SetMirror,
    SetRotate,
    GetEmpty,
    GetIndex,
    GetFlip,
    GetMirror,
    GetRotate
};

// Pure arithmetic on a word: no tilemap is read or changed, and a script has to store the result
// itself, for example with tilemap_set.
template <TileWord Op>
BUILTIN_ROUTINE(F_TileWord) {
    static const char* const messages[] = {"tile_set_empty() - wrong number of arguments",
                                           "tile_set_index() - wrong number of arguments",
                                           "tile_set_flip() - wrong number of arguments",
                                           "tile_set_mirror() - wrong number of arguments",
                                           "tile_set_rotate() - wrong number of arguments",
                                           "tilemap_tile_get_empty() - wrong number of arguments",
                                           "tilemap_tile_get_index() - wrong number of arguments",
                                           "tilemap_tile_get_flip() - wrong number of arguments",
                                           "tilemap_tile_get_mirror() - wrong number of arguments",
                                           "tilemap_tile_get_rotate() - wrong number of arguments"};
    // The setters that take a value need two arguments; clearing the index and the getters need
    // just the word.
    const int wanted =
        Op == TileWord::SetIndex || Op == TileWord::SetFlip || Op == TileWord::SetMirror || Op == TileWord::SetRotate
            ? 2
            : 1;
    RValue_SetReal(result, -1);
    if (!CountIs(argc, wanted, messages[static_cast<int>(Op)])) return;
    const uint32_t data = static_cast<uint32_t>(ZOGetInt32(args, 0));
    // Sets the bit when the second argument is above 0.5 and clears it otherwise, so exactly 0.5
    // clears. The other bits stay: flipping word 5 sets bit 29 and gives 536870917. It reads
    // argument 1, so only operations that take two arguments may call it.
    const auto flag = [&](uint32_t bit) { return ZOGetReal(args, 1) > 0.5 ? data | bit : data & ~bit; };
    uint32_t word = 0;
    switch (Op) {
    case TileWord::SetEmpty:
        // Emptying removes the index and keeps the flags: 0x10000007 becomes 0x10000000, still
        // mirrored.
        word = data & ~TILE_INDEX_MASK;
        break;
    case TileWord::SetIndex:
        // The old index is cleared before the new one is merged in; otherwise setting 5 over 2
        // would give 7.
        word = static_cast<uint32_t>(ZOGetInt32(args, 1)) | (data & ~TILE_INDEX_MASK);
        break;
    case TileWord::SetFlip:
        word = flag(TILE_FLIP);
        break;
    case TileWord::SetMirror:
        word = flag(TILE_MIRROR);
        break;
    case TileWord::SetRotate:
        word = flag(TILE_ROTATE);
        break;
    case TileWord::GetEmpty:
        // Index 0 is the empty tile whatever the flags say, so 0x10000000 counts as empty.
        word = (data & TILE_INDEX_MASK) == 0 ? 1 : 0;
        break;
    case TileWord::GetIndex:
        word = data & TILE_INDEX_MASK;
        break;
    case TileWord::GetFlip:
        word = (data & TILE_FLIP) != 0 ? 1 : 0;
        break;
    case TileWord::GetMirror:
        word = (data & TILE_MIRROR) != 0 ? 1 : 0;
        break;
    case TileWord::GetRotate:
        word = (data & TILE_ROTATE) != 0 ? 1 : 0;
        break;
    }
    // Words are handed back as the signed integers they were given as.
    result.real = static_cast<int32_t>(word);
}

// --- tile elements -------------------------------------------------------------------------------------

CLayerTileElement* TileArgument(const RValue* args) {
    return ElementOfKind<CLayerTileElement>(ElementArgument(RoomActedOn(), args, 0), LAYER_ELEMENT_TILE);
}

// Wraps the name in quotation marks, which the messages of the tile field built-ins carry and
// those from WrongCount's callers get from elsewhere.
std::string QuotedWrongCount(const char* name) {
    return std::string("\"") + name + "\"() - wrong number of arguments";
}

// Two forms: with two arguments the shared ElementExists does the check for the tile kind; with
// one, the question is just whether the room being acted on has an element with that id.
BUILTIN_ROUTINE(F_LayerTileExists) {
    RValue_SetReal(result, 0);
    if (argc == 2) {
        ElementExists(result, argc, args, LAYER_ELEMENT_TILE, "layer_tile_exists", nullptr);
        return;
    }
    if (argc != 1) {
        Error_Display("layer_tile_exists() - takes one or two parameters", false);
        return;
    }
    if (ElementArgument(RoomActedOn(), args, 0) != nullptr) result.real = 1;
}

BUILTIN_ROUTINE(F_LayerTileCreate) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 8, WrongCount("layer_tile_create").c_str())) return;
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr) {
        Console("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // The room and layer are known by now, so from here on there is no failure path that would
    // have to return the element to the pool.
    auto* element = static_cast<CLayerTileElement*>(ElementPool_New(LAYER_ELEMENT_TILE));
    element->visible = true;
    element->x = ZOGetFloat(args, 1);
    element->y = ZOGetFloat(args, 2);
    element->sprite = ZOGetInt32(args, 3);
    element->left = ZOGetInt32(args, 4);
    element->top = ZOGetInt32(args, 5);
    element->width = ZOGetInt32(args, 6);
    element->height = ZOGetInt32(args, 7);
    result.real = Layer_AddElement(room, layer, element, Layer_IsRunningRoom(room));
}

BUILTIN_ROUTINE(F_LayerTileDestroy) {
    DestroyElement(result, argc, args, "layer_tile_destroy");
}

// Replaces the whole source region at once. A missing tile is ignored silently, and the result is
// -1 in both cases.
BUILTIN_ROUTINE(F_LayerTileRegion) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 5, WrongCount("layer_tile_region").c_str())) return;
    if (CLayerTileElement* tile = TileArgument(args)) {
        tile->left = ZOGetInt32(args, 1);
        tile->top = ZOGetInt32(args, 2);
        tile->width = ZOGetInt32(args, 3);
        tile->height = ZOGetInt32(args, 4);
    }
}

// Hands the four values back in the order layer_tile_region takes them. The result stays -1 when
// there is no such tile.
BUILTIN_ROUTINE(F_LayerTileGetRegion) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount("layer_tile_get_region").c_str())) return;
    if (CLayerTileElement* tile = TileArgument(args))
        SetIds(result, {tile->left, tile->top, tile->width, tile->height});
}

// The values index the table in InfoOf, so both must keep the same order.
enum class TileField { Sprite, XScale, YScale, Blend, Alpha, X, Y, Visible };

struct TileFieldInfo {
    const char* setter;
    const char* getter;
    // What the getter answers when the tile is missing: 1 for the scales, so that multiplying by
    // it changes nothing, -1 for the sprite and 0 for the rest.
    double missing;
};

const TileFieldInfo& InfoOf(TileField field) {
    static const TileFieldInfo info[] = {
        {"layer_tile_change", "layer_tile_get_sprite", -1},
        {"layer_tile_xscale", "layer_tile_get_xscale", 1},
        {"layer_tile_yscale", "layer_tile_get_yscale", 1},
        {"layer_tile_blend", "layer_tile_get_blend", 0},
        {"layer_tile_alpha", "layer_tile_get_alpha", 0},
        {"layer_tile_x", "layer_tile_get_x", 0},
        {"layer_tile_y", "layer_tile_get_y", 0},
        {"layer_tile_visible", "layer_tile_get_visible", 0},
    };
    return info[static_cast<int>(field)];
}

// Lets the setter and getter templates treat the five float fields alike. Null tells them the
// field has another type (sprite, blend or visible). A new float field needs a case here, or it
// would fall through to their last branch and be handled as `visible`.
float* TileFloat(CLayerTileElement* t, TileField field) {
    switch (field) {
    case TileField::XScale:
        return &t->xscale;
    case TileField::YScale:
        return &t->yscale;
    case TileField::Alpha:
        return &t->alpha;
    case TileField::X:
        return &t->x;
    case TileField::Y:
        return &t->y;
    default:
        return nullptr;
    }
}

// Float fields are written through TileFloat's pointer; what remains is told apart by Field, with
// visible as the last case. Any non-zero value makes the tile visible, so 0.3 does too. The result
// is -1 even on success.
template <TileField Field>
BUILTIN_ROUTINE(F_TileSet) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, QuotedWrongCount(InfoOf(Field).setter).c_str())) return;
    CLayerTileElement* tile = TileArgument(args);
    if (tile == nullptr) return;
    if (float* f = TileFloat(tile, Field))
        *f = ZOGetFloat(args, 1);
    else if (Field == TileField::Sprite)
        tile->sprite = ZOGetInt32(args, 1);
    else if (Field == TileField::Blend)
        tile->blend = static_cast<uint32_t>(ZOGetInt32(args, 1));
    else
        tile->visible = ZOGetReal(args, 1) != 0;
}

// Mirrors F_TileSet branch for branch, so a field added to one needs the same branch in the other.
// The field's missing value is placed in the result first and overwritten once the tile is found.
template <TileField Field>
BUILTIN_ROUTINE(F_TileGet) {
    RValue_SetReal(result, InfoOf(Field).missing);
    if (!CountIs(argc, 1, QuotedWrongCount(InfoOf(Field).getter).c_str())) return;
    CLayerTileElement* tile = TileArgument(args);
    if (tile == nullptr) return;
    if (float* f = TileFloat(tile, Field))
        result.real = *f;
    else if (Field == TileField::Sprite)
        result.real = tile->sprite;
    else if (Field == TileField::Blend)
        result.real = static_cast<double>(tile->blend);
    else
        result.real = tile->visible ? 1 : 0;
}

// Ties script names to routines. Entries with template arguments select one instantiation, while
// the bare F_TilemapSet and F_TilemapGet select the plain functions that work on single cells.
const BuiltinImpl kTilemapBuiltins[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId},
    {"layer_tilemap_exists", F_LayerTilemapExists},
    {"layer_tilemap_create", F_LayerTilemapCreate},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy},
    {"tilemap_tileset", F_TilemapSet<TilemapField::Tileset>},
    {"tilemap_x", F_TilemapSet<TilemapField::X>},
    {"tilemap_y", F_TilemapSet<TilemapField::Y>},
    {"tilemap_set", F_TilemapSet},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel},
    {"tilemap_get_tileset", F_TilemapGet<TilemapField::Tileset>},
    {"tilemap_get_tile_width", F_TilemapGet<TilemapField::TileWidth>},
    {"tilemap_get_tile_height", F_TilemapGet<TilemapField::TileHeight>},
    {"tilemap_get_width", F_TilemapGet<TilemapField::Width>},
    {"tilemap_get_height", F_TilemapGet<TilemapField::Height>},
    {"tilemap_get_x", F_TilemapGet<TilemapField::X>},
    {"tilemap_get_y", F_TilemapGet<TilemapField::Y>},
    {"tilemap_get", F_TilemapGet},
    {"tilemap_get_at_pixel", F_TilemapGetAtPixel},
    {"tilemap_get_cell_x_at_pixel", F_TilemapGetCellAtPixel<true>},
    {"tilemap_get_cell_y_at_pixel", F_TilemapGetCellAtPixel<false>},
    {"tilemap_clear", F_TilemapClear},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask},
    {"tilemap_set_mask", F_TilemapSetMask},
    {"tilemap_get_mask", F_TilemapGet<TilemapField::Mask>},
    {"tilemap_get_frame", F_TilemapGet<TilemapField::Frame>},
    {"tile_set_empty", F_TileWord<TileWord::SetEmpty>},
    {"tile_set_index", F_TileWord<TileWord::SetIndex>},
    {"tile_set_flip", F_TileWord<TileWord::SetFlip>},
    {"tile_set_mirror", F_TileWord<TileWord::SetMirror>},
    {"tile_set_rotate", F_TileWord<TileWord::SetRotate>},
    {"tile_get_empty", F_TileWord<TileWord::GetEmpty>},
    {"tile_get_index", F_TileWord<TileWord::GetIndex>},
    {"tile_get_flip", F_TileWord<TileWord::GetFlip>},
    {"tile_get_mirror", F_TileWord<TileWord::GetMirror>},
    {"tile_get_rotate", F_TileWord<TileWord::GetRotate>},
    {"layer_tile_exists", F_LayerTileExists},
    {"layer_tile_create", F_LayerTileCreate},
    {"layer_tile_destroy", F_LayerTileDestroy},
    {"layer_tile_change", F_TileSet<TileField::Sprite>},
    {"layer_tile_xscale", F_TileSet<TileField::XScale>},
    {"layer_tile_yscale", F_TileSet<TileField::YScale>},
    {"layer_tile_blend", F_TileSet<TileField::Blend>},
    {"layer_tile_alpha", F_TileSet<TileField::Alpha>},
    {"layer_tile_x", F_TileSet<TileField::X>},
    {"layer_tile_y", F_TileSet<TileField::Y>},
    {"layer_tile_region", F_LayerTileRegion},
    {"layer_tile_visible", F_TileSet<TileField::Visible>},
    {"layer_tile_get_sprite", F_TileGet<TileField::Sprite>},
    {"layer_tile_get_xscale", F_TileGet<TileField::XScale>},
    {"layer_tile_get_yscale", F_TileGet<TileField::YScale>},
    {"layer_tile_get_blend", F_TileGet<TileField::Blend>},
    {"layer_tile_get_alpha", F_TileGet<TileField::Alpha>},
    {"layer_tile_get_x", F_TileGet<TileField::X>},
    {"layer_tile_get_y", F_TileGet<TileField::Y>},
    {"layer_tile_get_region", F_LayerTileGetRegion},
    {"layer_tile_get_visible", F_TileGet<TileField::Visible>},
};

} // namespace
} // namespace layer_builtins

// Sits outside layer_builtins so that it can be called without that namespace. The table has
// static lifetime, so it outlasts any list made from it.
BuiltinImplList Tilemap_Builtins() {
    return MakeBuiltinImplList(layer_builtins::kTilemapBuiltins);
}
