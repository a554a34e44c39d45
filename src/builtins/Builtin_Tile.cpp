// Legacy tile built-ins: add, find, read, change and delete the tiles of the current room. Tiles
// are named by tile id; a tile layer is the set of tiles of one depth, compared exactly as 32-bit
// floats. Ids, backgrounds, rectangles and colours are 32-bit integers; positions, depths,
// scales and alphas 32-bit floats.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "resources/Background_Main.h"
#include "world/Room_Main.h"

namespace {

// The tile of argument 0 in the current room; null (after "Tile does not exist.") when none.
CRoomTile* FindTile(const DrawArgs& a) {
    // The room's FindTile gives an index, negative when the id is unknown, and TileAt is relied on
    // to turn that into null. Having no current room ends in the same report as an unknown id.
    CRunningRoom* room = Room_Current();
    CRoomTile* tile = room != nullptr ? room->TileAt(room->FindTile(a.Int(0))) : nullptr;
    if (tile == nullptr) Error_ReportRuntime("Tile does not exist.", false);
    return tile;
}

// A getter: the field's value, 0 (after the report) for a missing tile.
template <double (*Read)(const CRoomTile&)>
BUILTIN_ROUTINE(F_TileGet) {
    // The 0 is stored first and only overwritten for a found tile. Each reader below makes its own
    // routine from this template, so a new getter needs just a reader and a table row.
    RValue_SetReal(result, 0.0);
    if (const CRoomTile* tile = FindTile(DrawArgs(argc, args))) result.real = Read(*tile);
}

// Coordinates widen from float to double, so a script may read back slightly more digits than it
// wrote: 0.1 returns as about 0.1000000015.
double TileX(const CRoomTile& t) {
    return t.x;
}
double TileY(const CRoomTile& t) {
    return t.y;
}
double TileLeft(const CRoomTile& t) {
    return t.left;
}
double TileTop(const CRoomTile& t) {
    return t.top;
}
double TileWidth(const CRoomTile& t) {
    return t.width;
}
double TileHeight(const CRoomTile& t) {
    return t.height;
}
// Widening to double is exact, so a depth read here and passed back narrows to the same float and
// still matches its layer in the exact comparison.
double TileDepth(const CRoomTile& t) {
    return t.depth;
}
double TileVisible(const CRoomTile& t) {
    return t.visible ? 1.0 : 0.0;
}
double TileXScale(const CRoomTile& t) {
    return t.xscale;
}
double TileYScale(const CRoomTile& t) {
    return t.yscale;
}
double TileBlend(const CRoomTile& t) {
    return t.blend;
}
double TileAlpha(const CRoomTile& t) {
    return t.alpha;
}
double TileBackground(const CRoomTile& t) {
    return t.background;
}

// A setter: changes the tile from the arguments after the id; nothing for a missing tile.
template <void (*Write)(CRoomTile&, const DrawArgs&)>
BUILTIN_ROUTINE(F_TileSet) {
    // The same argument reader serves both steps: FindTile takes the id from argument 0 and the
    // writers start at argument 1. The tile pointer is used at once and not kept.
    const DrawArgs a(argc, args);
    if (CRoomTile* tile = FindTile(a)) Write(*tile, a);
}

void SetPosition(CRoomTile& t, const DrawArgs& a) {
    t.x = a.Float(1);
    t.y = a.Float(2);
}
void SetVisible(CRoomTile& t, const DrawArgs& a) {
    t.visible = a.Bool(1);
}
void SetBackground(CRoomTile& t, const DrawArgs& a) {
    t.background = a.Int(1);
}
// Takes the rectangle in the order tile_add uses: left, top, width, height, one argument further
// on than the id.
void SetRegion(CRoomTile& t, const DrawArgs& a) {
    t.left = a.Int(1);
    t.top = a.Int(2);
    t.width = a.Int(3);
    t.height = a.Int(4);
}
// Changing this field is all it takes to move the tile to another layer, since layers are not
// stored as objects here but found by comparing depths.
void SetDepth(CRoomTile& t, const DrawArgs& a) {
    t.depth = a.Float(1);
}
void SetScale(CRoomTile& t, const DrawArgs& a) {
    t.xscale = a.Float(1);
    t.yscale = a.Float(2);
}
void SetBlend(CRoomTile& t, const DrawArgs& a) {
    t.blend = a.Colour(1);
}
void SetAlpha(CRoomTile& t, const DrawArgs& a) {
    t.alpha = a.Float(1);
}

// The result starts as -1 and stays so on both failures: an unknown background is reported, a
// missing room is not.
BUILTIN_ROUTINE(F_TileAdd) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, -1.0);
    const int32_t background = a.Int(0);
    if (!Background_Exists(background)) {
        Error_ReportRuntime("Background does not exist.", false);
        return;
    }
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    // Scale, blend, alpha and visibility are not arguments of tile_add, so they keep what a new
    // CRoomTile starts with.
    CRoomTile tile;
    tile.background = background;
    tile.left = a.Int(1);
    tile.top = a.Int(2);
    tile.width = a.Int(3);
    tile.height = a.Int(4);
    tile.x = a.Float(5);
    tile.y = a.Float(6);
    tile.depth = a.Float(7);
    // AddTile returns an index, not an id. The id is read back from the tile in the room, because
    // the local one was never given an id here.
    result.real = room->Tile(room->AddTile(tile)).id;
}

BUILTIN_ROUTINE(F_TileDelete) {
    const DrawArgs a(argc, args);
    // This first lookup is there for the report. A tile found also proves that there is a current
    // room, so the room needs no null test before the second lookup, which gets the index
    // DeleteTile wants.
    if (FindTile(a) == nullptr) return;
    CRunningRoom* room = Room_Current();
    room->DeleteTile(room->FindTile(a.Int(0)));
}

// Uses the room's own lookup rather than the helper above, so asking about an unknown id gives 0
// without a report.
BUILTIN_ROUTINE(F_TileExists) {
    CRunningRoom* room = Room_Current();
    RValue_SetReal(result, room != nullptr && room->FindTile(DrawArgs(argc, args).Int(0)) >= 0 ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_TileGetCount) {
    const CRunningRoom* room = Room_Current();
    RValue_SetReal(result, room != nullptr ? room->TileCount() : 0);
}

// Turns a position into a tile id. With 3 tiles the positions 0 to 2 are valid; 3, a negative
// position or a missing room gives -1.
BUILTIN_ROUTINE(F_TileGetId) {
    const CRunningRoom* room = Room_Current();
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, room != nullptr && index >= 0 && index < room->TileCount() ? room->Tile(index).id : -1);
}

// The loop tests and then decrements, so for three ids it visits 2, 1, 0 and ends properly
// although size_t cannot go below zero. Writing the highest index first names the full length at
// once.
void SetIds(RValue& result, const std::vector<int32_t>& ids) {
    RValue_Free(result);
    result = make_array();
    for (size_t i = ids.size(); i-- > 0;) RefArray_SetValue(result, make_real(ids[i]), int32_t(i));
}

// With no tiles the result stays the number 0.
BUILTIN_ROUTINE(F_TileGetIds) {
    RValue_SetReal(result, 0.0);
    const CRunningRoom* room = Room_Current();
    if (room == nullptr || room->TileCount() == 0) return;
    // Checked after the empty-room test, so stray arguments are reported only when the room has
    // tiles. The result is then still 0.
    if (argc != 0) {
        Error_ReportRuntime("Incorrect argument count", false);
        return;
    }
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < room->TileCount(); ++i) ids.push_back(room->Tile(i).id);
    SetIds(result, ids);
}

// With no tiles in the room the number 0; with none of that depth a one-element array of 0.
BUILTIN_ROUTINE(F_TileGetIdsAtDepth) {
    RValue_SetReal(result, 0.0);
    const CRunningRoom* room = Room_Current();
    if (room == nullptr || room->TileCount() == 0) return;
    // Narrowed to float like the stored depths, so a depth such as 0.1, which float cannot hold
    // exactly, still compares equal to a tile given the same number.
    const float depth = DrawArgs(argc, args).Float(0);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < room->TileCount(); ++i)
        if (room->Tile(i).depth == depth) ids.push_back(room->Tile(i).id);
    // Keeps the result an array whenever the room has tiles, even if none of them match.
    if (ids.empty()) ids.push_back(0);
    SetIds(result, ids);
}

// A layer operation on the current room's tiles of the depth in argument 0.
template <void (*Apply)(CRunningRoom&, const DrawArgs&)>
BUILTIN_ROUTINE(F_TileLayer) {
    // Without a current room nothing happens: no report is made and the arguments are not read.
    // The operations return nothing to the script, so the result is left alone.
    if (CRunningRoom* room = Room_Current()) Apply(*room, DrawArgs(argc, args));
}

void LayerHide(CRunningRoom& r, const DrawArgs& a) {
    r.HideTileLayer(a.Float(0));
}
void LayerShow(CRunningRoom& r, const DrawArgs& a) {
    r.ShowTileLayer(a.Float(0));
}
void LayerDelete(CRunningRoom& r, const DrawArgs& a) {
    r.DeleteTileLayer(a.Float(0));
}
void LayerShift(CRunningRoom& r, const DrawArgs& a) {
    r.ShiftTileLayer(a.Float(0), a.Float(1), a.Float(2));
}
// Argument 0 picks the layer by its present depth and argument 1 is the depth passed on for it.
void LayerDepth(CRunningRoom& r, const DrawArgs& a) {
    r.SetTileLayerDepth(a.Float(0), a.Float(1));
}
// Reads its arguments in the same order as tile_layer_find: the depth first, then the two
// coordinates.
void LayerDeleteAt(CRunningRoom& r, const DrawArgs& a) {
    r.DeleteTileLayerAt(a.Float(0), a.Float(1), a.Float(2));
}

// Written apart from the layer template because it returns a value. The room answers with an
// index, which is turned into an id; a missing room and no hit both give -1, without a report.
BUILTIN_ROUTINE(F_TileLayerFind) {
    RValue_SetReal(result, -1.0);
    const CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    const DrawArgs a(argc, args);
    const int32_t index = room->FindTileAt(a.Float(0), a.Float(1), a.Float(2));
    if (index >= 0) result.real = room->Tile(index).id;
}

// Each template instance is a separate routine, so a row ties a script name to one reader, writer
// or layer operation. A wrong pairing would still compile, since all routines share one signature.
const BuiltinImpl kTileBuiltins[] = {
    {"tile_add", F_TileAdd},
    {"tile_delete", F_TileDelete},
    {"tile_exists", F_TileExists},
    {"tile_get_x", F_TileGet<TileX>},
    {"tile_get_y", F_TileGet<TileY>},
    {"tile_get_left", F_TileGet<TileLeft>},
    {"tile_get_top", F_TileGet<TileTop>},
    {"tile_get_width", F_TileGet<TileWidth>},
    {"tile_get_height", F_TileGet<TileHeight>},
    {"tile_get_depth", F_TileGet<TileDepth>},
    {"tile_get_visible", F_TileGet<TileVisible>},
    {"tile_get_xscale", F_TileGet<TileXScale>},
    {"tile_get_yscale", F_TileGet<TileYScale>},
    {"tile_get_blend", F_TileGet<TileBlend>},
    {"tile_get_alpha", F_TileGet<TileAlpha>},
    {"tile_get_background", F_TileGet<TileBackground>},
    {"tile_set_position", F_TileSet<SetPosition>},
    {"tile_set_visible", F_TileSet<SetVisible>},
    {"tile_set_background", F_TileSet<SetBackground>},
    {"tile_set_region", F_TileSet<SetRegion>},
    {"tile_set_depth", F_TileSet<SetDepth>},
    {"tile_set_scale", F_TileSet<SetScale>},
    {"tile_set_blend", F_TileSet<SetBlend>},
    {"tile_set_alpha", F_TileSet<SetAlpha>},
    {"tile_get_count", F_TileGetCount},
    {"tile_get_id", F_TileGetId},
    {"tile_get_ids", F_TileGetIds},
    {"tile_get_ids_at_depth", F_TileGetIdsAtDepth},
    {"tile_layer_hide", F_TileLayer<LayerHide>},
    {"tile_layer_show", F_TileLayer<LayerShow>},
    {"tile_layer_delete", F_TileLayer<LayerDelete>},
    {"tile_layer_shift", F_TileLayer<LayerShift>},
    {"tile_layer_depth", F_TileLayer<LayerDepth>},
    {"tile_layer_find", F_TileLayerFind},
    {"tile_layer_delete_at", F_TileLayer<LayerDeleteAt>},
};

} // namespace

// The one function here with external linkage; it wraps the table, which has static storage and so
// stays valid for the whole run.
BuiltinImplList Tile_Builtins() {
    return MakeBuiltinImplList(kTileBuiltins);
}
