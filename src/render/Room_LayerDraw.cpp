// The layer walks of the room drawing pass, the element drawers and tilemap drawing.
//
// Tilemaps whose tile set lies untrimmed on its texture take the direct path: only the cells
// that can meet the view box are visited and their vertices are written straight into space
// reserved in the vertex batch, in runs of at most a batch's worth of tiles; what a run reserved
// for empty cells is given back before the next run. Tile sets whose image was trimmed on its
// page go through the part drawing of the background instead, cell by cell.
#include "render/Room_LayerDraw.h"

#include "core/Script_Table.h"
#include "core/Value_RValue.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "particles/Particle_Draw.h"
#include "render/Room_Draw.h"
#include "resources/Background_Class.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Layers.h"
#include "world/Room_Main.h"

#include <algorithm>
#include <cmath>

namespace {

// Passed as the event type to the layers' begin and end scripts while the room's elements are
// drawn, with 0 as the sub-event.
constexpr int32_t kLayerDrawEvent = 8;
constexpr int32_t kTexturedLayout = 24;
constexpr int32_t kColourLayout = 16;
constexpr int32_t kTriangleStrip = 5;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Counted in vertices, six a tile, and added to only when a run of the direct tilemap path closes;
// Layer_DrawTile and the part path leave it alone.
TilemapDrawStats g_tilemapStats;

// Texture coordinates of a tile's four corners.
struct TileCorners {
    float u[4], v[4]; // top-left, top-right, bottom-left, bottom-right
};

// The cell of the tile set image that tile index `index` shows at animation frame `frame`, and
// its corner coordinates turned as the word's mirror, flip and rotate bits ask. False when the
// cell is empty, the frame table has no such entry or the set has no columns.
bool TileCoordinates(const CBackground& tileset, const TileSetTexture& t, uint32_t word, int32_t frame,
                     TileCorners* out) {
    // The low bits of the word hold the tile index, and index 0 stands for an empty cell, so
    // nothing is looked up for it.
    const uint32_t index = word & TILE_INDEX_MASK;
    if (index == 0) return false;
    const SBackgroundRecord& set = tileset.TileSet();
    const uint32_t cell = tileset.TileFrame(static_cast<int32_t>(index), frame);
    // The animation table may map a tile to cell 0, which is empty too. The column test also keeps
    // the division and remainder below from dividing by zero.
    if (cell == 0 || set.tileColumns <= 0) return false;
    const uint32_t columns = static_cast<uint32_t>(set.tileColumns);
    // Cells are numbered row by row. With 8 columns, cell 19 lies in column 3 (19 % 8) and row 2
    // (19 / 8), so its left edge is u_base + 3 * u_stride and its top v_base + 2 * v_stride.
    const float left = t.u_base + static_cast<float>(cell % columns) * t.u_stride;
    const float top = t.v_base + static_cast<float>(cell / columns) * t.v_stride;
    // The far edges lie one tile size away, not one stride, so the border around each cell stays
    // out of the picture.
    const float right = left + t.tile_u, bottom = top + t.tile_v;
    TileCorners c{{left, right, left, right}, {top, top, bottom, bottom}};
    // Mirror and flip swap corners before the rotation turns them. The order matters, since a
    // mirror followed by a quarter turn differs from the turn followed by the mirror, and
    // DrawTilePart has to give the same picture for the same word.
    if (word & TILE_MIRROR) {
        std::swap(c.u[0], c.u[1]);
        std::swap(c.u[2], c.u[3]);
    }
    if (word & TILE_FLIP) {
        std::swap(c.v[0], c.v[2]);
        std::swap(c.v[1], c.v[3]);
    }
    if (word & TILE_ROTATE) {
        // One corner clockwise: top-left takes bottom-left's, top-right top-left's, bottom-right
        // top-right's and bottom-left bottom-right's.
        const TileCorners o = c;
        // Entry i names the old corner whose coordinates corner i takes. It reads from the copy
        // because c is overwritten while the loop runs.
        const int from[4] = {2, 0, 3, 1};
        for (int i = 0; i < 4; ++i) {
            c.u[i] = o.u[from[i]];
            c.v[i] = o.v[from[i]];
        }
    }
    *out = c;
    return true;
}

// Six vertices: (top-left, top-right, bottom-left) and (bottom-left, top-right, bottom-right).
void WriteTile(GR_QuadVertex* v, float x, float y, float w, float h, float z, const TileCorners& c) {
    // Corners come in the order of TileCorners, so index k picks a position and its texture
    // coordinates together. Rotation has only moved the coordinates, so the quad itself stays w by
    // h.
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    // The two triangles share the diagonal from top-right (1) to bottom-left (2), and both run in
    // the same winding direction.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = GR_QuadVertex{xs[k], ys[k], z, kOpaqueWhite, c.u[k], c.v[k]};
    }
}

// The part path of one cell of a trimmed tile set.
void DrawTilePart(CBackground& tileset, const TileSetTexture& t, uint32_t word, int32_t frame, float px, float py) {
    // Makes the same cell choice as TileCoordinates, but works in pixels of the image as stored on
    // its page and leaves the trimming to DrawGeneral.
    const uint32_t index = word & TILE_INDEX_MASK;
    if (index == 0) return;
    const SBackgroundRecord& set = tileset.TileSet();
    const uint32_t cell = tileset.TileFrame(static_cast<int32_t>(index), frame);
    if (cell == 0 || set.tileColumns <= 0) return;
    const float tw = static_cast<float>(set.tileWidth), th = static_cast<float>(set.tileHeight);
    // Sizes and borders are scaled down to the stored image. A 16 pixel tile with a border of 2 at
    // scale 0.5 becomes 8 with a border of 1, so column 3 starts at 1 + 3 * (2 + 8) = 31.
    const float tws = tw * t.scale_x, ths = th * t.scale_y;
    const float bxs = static_cast<float>(set.borderX) * t.scale_x, bys = static_cast<float>(set.borderY) * t.scale_y;
    const uint32_t columns = static_cast<uint32_t>(set.tileColumns);
    const float left = bxs + static_cast<float>(cell % columns) * (2 * bxs + tws);
    const float top = bys + static_cast<float>(cell / columns) * (2 * bys + ths);
    const float sx = (word & TILE_MIRROR) ? -1.0f : 1.0f;
    const float sy = (word & TILE_FLIP) ? -1.0f : 1.0f;
    const bool rotate = (word & TILE_ROTATE) != 0;
    float x, y;
    if (!rotate) {
        // A negative scale draws backwards from the start point, so a mirrored tile starts at its
        // far edge: with sx = -1, x is px + tw and the tile still covers px to px + tw. The flip
        // does the same for y.
        x = px + tw / 2 - sx * tw / 2;
        y = py + th / 2 - sy * th / 2;
    } else {
        // After a quarter turn clockwise the image's x axis points down and its y axis points
        // left. The unflipped tile therefore starts at px + th and covers th across and tw down,
        // with mirror now moving y and flip moving x.
        x = px + th / 2 + sy * th / 2;
        y = py + tw / 2 - sx * tw / 2;
    }
    // Dividing by the page scale brings the stored size back to the tile size: 8 stored pixels at
    // scale 0.5 are drawn 16 wide.
    tileset.DrawGeneral(left, top, tws, ths, x, y, sx / t.scale_x, sy / t.scale_y, rotate ? -90.0f : 0.0f, 0xFFFFFF,
                        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
}

int32_t LayerDraw_Frame(float frame) {
    // Written as a negated comparison so that NaN also gives frame 0. The upper bound keeps the
    // cast inside int32_t, as converting a larger float is undefined; 3.9 gives 3.
    if (!(frame >= 0.0f) || frame >= 2147483520.0f) return 0;
    return static_cast<int32_t>(frame);
}

// Tells whether a rectangle touches the box, edges included. Negative sizes, which come from
// negative scales, are put in order first: x = 100 with w = -32 spans 68 to 100.
bool Meets(const int32_t box[4], float x, float y, float w, float h) {
    const float x2 = x + w, y2 = y + h;
    const float min_x = std::fmin(x, x2), max_x = std::fmax(x, x2);
    const float min_y = std::fmin(y, y2), max_y = std::fmax(y, y2);
    return static_cast<float>(box[2]) >= min_x && static_cast<float>(box[3]) >= min_y &&
           max_x >= static_cast<float>(box[0]) && max_y >= static_cast<float>(box[1]);
}

// Draws the element's sprite tiled over the view box, or fills the target with the blend colour
// when the sprite index finds no sprite.
void DrawBackgroundElement(const CLayer* layer, const CLayerBackgroundData* data, const int32_t box[4]) {
    if (data == nullptr || !data->visible) return;
    if (CSprite* sprite = Sprite_Data(data->sprite)) {
        float xscale = data->xscale, yscale = data->yscale;
        // Stretching replaces the element's own scales so that one copy spans the room: a 256
        // pixel sprite in a 1024 pixel room gets scale 4. Without a current room the element's
        // scales stay, and a sprite without a size gets 1.
        if (data->stretch) {
            if (const CRunningRoom* room = Room_Current()) {
                xscale = sprite->width > 0 ? static_cast<float>(room->width) / static_cast<float>(sprite->width) : 1.0f;
                yscale =
                    sprite->height > 0 ? static_cast<float>(room->height) / static_cast<float>(sprite->height) : 1.0f;
            }
        }
        // The layer position has to place the sprite's corner, not its origin. The sprite is
        // shared with everything else that draws it, so its origin must be put back before leaving
        // this branch.
        const int32_t ox = sprite->origin_x, oy = sprite->origin_y;
        sprite->origin_x = sprite->origin_y = 0;
        sprite->DrawTiled(static_cast<int32_t>(std::trunc(data->image_index)), layer->x, layer->y, xscale, yscale,
                          data->htiled, data->vtiled, static_cast<float>(box[0]), static_cast<float>(box[1]),
                          static_cast<float>(box[2] - box[0]), static_cast<float>(box[3] - box[1]),
                          data->blend & 0xFFFFFFu, data->alpha);
        sprite->origin_x = ox;
        sprite->origin_y = oy;
        return;
    }
    // No sprite: the colour fills the whole target, whatever the view.
    gfx::DeviceMatrix saved[3];
    // With all three matrices at identity the corners from -1 to 1 are already clip space, so the
    // quad covers the target without regard to the camera.
    for (int i = 0; i < 3; ++i) GR_Matrix_Get(i, &saved[i]);
    for (int i = 0; i < 3; ++i) GR_Matrix_Set(i, gfx::DeviceMatrix::Identity());
    // Pairs with the Pop at the end, which brings back the culling mode changed here.
    g_GPUState.Push();
    g_GPUState.SetRenderState(kGPUCullMode, 0);
    const uint32_t colour = GR_Colour_ToARGBf(data->blend & 0xFFFFFFu, data->alpha);
    auto* v = static_cast<GR_ColourVertex*>(GR_Batch_Alloc(kTriangleStrip, nullptr, kColourLayout, 4));
    if (v != nullptr) {
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) v[i] = GR_ColourVertex{corners[i][0], corners[i][1], 1.0f, colour};
    }
    // The quad has to leave the batch while the identity matrices and the culling mode still hold;
    // drawn after they are restored, it would be placed by the room's view.
    GR_Batch_Flush();
    GR_Matrix_Set(kMatrixWorld, saved[kMatrixWorld]);
    GR_Matrix_Set(kMatrixView, saved[kMatrixView]);
    // The flag is off only while the saved projection is put back, and then regains its old value
    // for later projection changes.
    const bool offset = g_GRTransform.halfPixelOffset;
    g_GRTransform.halfPixelOffset = false;
    GR_Matrix_Set(kMatrixProjection, saved[kMatrixProjection]);
    g_GRTransform.halfPixelOffset = offset;
    g_GPUState.Pop();
}

// Draws one rectangle cut from frame 0 of a sprite, shared by batched tiles and single tile
// elements. Positions are relative to the layer, so the layer offset is added before the test
// against the view box, which uses the scaled size.
void DrawTilePartRecord(const CLayer* layer, int32_t sprite_index, bool visible, float x, float y, int32_t left,
                        int32_t top, int32_t width, int32_t height, float xscale, float yscale, uint32_t blend,
                        float alpha, const int32_t box[4]) {
    if (!visible) return;
    CSprite* sprite = Sprite_Data(sprite_index);
    if (sprite == nullptr) return;
    const float dx = x + layer->x, dy = y + layer->y;
    if (!Meets(box, dx, dy, static_cast<float>(width) * xscale, static_cast<float>(height) * yscale)) return;
    sprite->DrawPart(0, static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                     static_cast<float>(height), dx, dy, xscale, yscale, blend & 0xFFFFFFu, alpha);
}

// Callers rely on this to prove both the instance and its object non-null before they use them.
bool DrawableInstance(const CInstance* instance) {
    return instance != nullptr && !instance->marked && !instance->deactivated && instance->visible &&
           instance->object != nullptr;
}

} // namespace

// Returns the counters themselves, so a caller can clear them by assigning through the reference.
TilemapDrawStats& Layer_TilemapDrawStats() {
    return g_tilemapStats;
}

// Borrows the global current event for the length of the script. The old event is restored
// afterwards, so code that was in the middle of another event reads its own values again, and the
// script's result is freed because nobody uses it.
void Layer_RunScript(int32_t layer_id, int32_t script, int32_t type, int32_t sub) {
    if (script == -1) return;
    CInstance* self = Layer_ScriptInstance();
    if (self == nullptr) return;
    const CurrentEvent saved = Event_Current();
    Event_SetCurrent({type, sub, layer_id});
    RValue result = make_real(0);
    Script_Perform(script, self, self, 0, result, nullptr);
    RValue_Free(result);
    Event_SetCurrent(saved);
}

// Handles two kinds of texture handle: a texture of its own, or an entry on a texture page. The
// output is reset first, so a failed call never leaves values from an earlier tile set, though it
// may have been partly filled.
bool Layer_TileSetTexture(const CBackground* tileset, TileSetTexture* out) {
    *out = TileSetTexture{};
    if (tileset == nullptr) return false;
    const SBackgroundRecord& set = tileset->TileSet();
    const int64_t handle = tileset->GetTexture();
    if (handle >= 0 && handle < kPageEntryIdBase && GR_Texture_Exists(static_cast<int32_t>(handle))) {
        const int32_t id = static_cast<int32_t>(handle);
        const float w = static_cast<float>(tileset->GetWidth()), h = static_cast<float>(tileset->GetHeight());
        if (w <= 0 || h <= 0) return false;
        // The part of the device texture the image covers.
        const float cover_u = GR_Texture_GetWidth(id) / w, cover_v = GR_Texture_GetHeight(id) / h;
        out->texture = GR_Texture_Get(id);
        // The cover values are texture units per image pixel. An image 200 wide that covers 0.5 of
        // its texture gives 0.0025 a pixel, and a 16 pixel tile is then 0.04 wide.
        out->tile_u = static_cast<float>(set.tileWidth) * cover_u;
        out->tile_v = static_cast<float>(set.tileHeight) * cover_v;
        out->u_base = static_cast<float>(set.borderX) * cover_u;
        out->v_base = static_cast<float>(set.borderY) * cover_v;
        out->u_stride = 2 * out->u_base + out->tile_u;
        out->v_stride = 2 * out->v_base + out->tile_v;
        out->direct = true;
        return out->texture != nullptr;
    }
    // The upper limit guards the narrowing to int32_t below, where a larger handle could turn into
    // the number of some other entry.
    if (handle == -1 || handle > INT32_MAX) return false;
    const TPageEntry* entry = GR_PageEntry_Get(static_cast<int32_t>(handle));
    if (entry == nullptr || !GR_Texture_Exists(entry->texture)) return false;
    const STextureEntry* page = GR_Texture_Entry(entry->texture);
    if (page == nullptr || page->texture == nullptr) return false;
    out->texture = page->texture;
    // Images may be stored smaller than they were made: 512 pixels on the page for an image of
    // 1024 give 0.5. A zero original size falls back to 1 instead of dividing by zero.
    out->scale_x = entry->untrimmed_width != 0 ? static_cast<float>(entry->width) / entry->untrimmed_width : 1.0f;
    out->scale_y = entry->untrimmed_height != 0 ? static_cast<float>(entry->height) / entry->untrimmed_height : 1.0f;
    // When the stored part is not the whole image, cells no longer lie at regular steps from its
    // corner. The coordinate fields then stay 0, so callers must check `direct` before asking for
    // TileCoordinates.
    if (entry->target_x != 0 || entry->target_y != 0 || entry->target_width != entry->untrimmed_width ||
        entry->target_height != entry->untrimmed_height) {
        out->direct = false;
        return true;
    }
    const float tu = page->texel_width, tv = page->texel_height;
    out->tile_u = static_cast<float>(set.tileWidth) * tu * out->scale_x;
    out->tile_v = static_cast<float>(set.tileHeight) * tv * out->scale_y;
    // The border is kept apart from u_base here, because the base also holds the entry's place on
    // the page and doubling it would spoil the stride.
    const float border_u = static_cast<float>(set.borderX) * tu * out->scale_x;
    const float border_v = static_cast<float>(set.borderY) * tv * out->scale_y;
    out->u_base = static_cast<float>(entry->x) * tu + border_u;
    out->v_base = static_cast<float>(entry->y) * tv + border_v;
    out->u_stride = 2 * border_u + out->tile_u;
    out->v_stride = 2 * border_v + out->tile_v;
    out->direct = true;
    return true;
}

// Takes the tile set's texture first and then one of two paths: trimmed sets go cell by cell
// through DrawTilePart, others write quads into the batch in runs. On the part path neither the
// view box nor z is used.
void Layer_DrawTilemap(const CLayerTilemapElement* tilemap, float ox, float oy, float z, uint32_t mask,
                       const int32_t box[4]) {
    if (tilemap == nullptr || tilemap->cells == nullptr) return;
    CBackground* tileset = Background_Data(tilemap->tileset);
    TileSetTexture t;
    if (!Layer_TileSetTexture(tileset, &t)) return;
    const SBackgroundRecord& set = tileset->TileSet();
    const int32_t tw = set.tileWidth, th = set.tileHeight;
    // A tile set without a tile size has nothing to draw.
    if (tw <= 0 || th <= 0) return;
    const int32_t frame = LayerDraw_Frame(tilemap->frame);
    const int64_t width = tilemap->width, height = tilemap->height;
    if (!t.direct) {
        for (int64_t row = 0; row < height; ++row) {
            for (int64_t column = 0; column < width; ++column) {
                // Cells are stored row by row, and the mask removes bits before the index and the
                // turn bits are read, so it can hide a tile or undo its turning.
                const uint32_t word = Tilemap_Cell(tilemap, column + row * width) & mask;
                DrawTilePart(*tileset, t, word, frame, ox + static_cast<float>(column * tw),
                             oy + static_cast<float>(row * th));
            }
        }
        return;
    }
    // NaN becomes 0, and the limit of 4e18 stays well inside int64_t, leaving room for the box and
    // tile size to be added or subtracted below without overflow.
    const auto clamp_int = [](float value) -> int64_t {
        if (!(value == value)) return 0;
        return static_cast<int64_t>(std::fmax(-4.0e18f, std::fmin(4.0e18f, value)));
    };
    const int64_t ix = clamp_int(ox), iy = clamp_int(oy);
    // The end is exclusive. With 32 pixel tiles, the map at 0 and a box from 100 to 200, the first
    // column is 100 / 32 = 3 and the end is 232 / 32 = 7, so columns 3 to 6 are visited, covering
    // 96 to 224. The limits 0 and width keep cells outside the map from being read.
    const int64_t first_column = std::max<int64_t>(0, (box[0] - ix) / tw);
    const int64_t end_column = std::min<int64_t>(width, (box[2] - ix + tw) / tw);
    const int64_t first_row = std::max<int64_t>(0, (box[1] - iy) / th);
    const int64_t end_row = std::min<int64_t>(height, (box[3] - iy + th) / th);
    if (first_column >= end_column || first_row >= end_row) return;
    const int64_t run_tiles = GR_Batch_MaxVertices() / 6;
    // Counts every cell still to visit, empty ones too, and falls in the loop header so that
    // `continue` lowers it as well.
    int64_t left_to_visit = (end_column - first_column) * (end_row - first_row);
    GR_QuadVertex* run = nullptr;
    int64_t run_left = 0, run_reserved = 0, run_written = 0;
    // Written tiles are packed at the front of a run, so the unused tail can be given back: 1000
    // tiles reserved and 960 written return 240 vertices. Clearing the pointer makes a second call
    // do nothing.
    const auto close_run = [&] {
        if (run == nullptr) return;
        GR_Batch_Unreserve(static_cast<int32_t>((run_reserved - run_written) * 6));
        g_tilemapStats.reserved += run_reserved * 6;
        g_tilemapStats.written += run_written * 6;
        run = nullptr;
    };
    for (int64_t row = first_row; row < end_row; ++row) {
        for (int64_t column = first_column; column < end_column; ++column, --left_to_visit) {
            // Runs are counted in visited cells, not written ones. If a batch holds 1000 tiles,
            // 2500 cells make runs of 1000, 1000 and 500. The old run must be closed before the
            // next is reserved.
            if (run_left == 0) {
                close_run();
                run_reserved = std::min(run_tiles, left_to_visit);
                run = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kPrimTriangleList, t.texture, kTexturedLayout,
                                                                 static_cast<int32_t>(run_reserved * 6)));
                if (run == nullptr) return;
                run_left = run_reserved;
                run_written = 0;
            }
            --run_left;
            const uint32_t word = Tilemap_Cell(tilemap, column + row * width) & mask;
            TileCorners c;
            // An empty cell leaves run_written as it is, so the next tile takes the slot and no
            // gap of unset vertices stays inside the run.
            if (!TileCoordinates(*tileset, t, word, frame, &c)) continue;
            WriteTile(run + run_written * 6, ox + static_cast<float>(column * tw), oy + static_cast<float>(row * th),
                      static_cast<float>(tw), static_cast<float>(th), z, c);
            ++run_written;
        }
    }
    close_run();
}

void Layer_DrawTile(int32_t tileset_index, uint32_t data, int32_t frame, float x, float y, float z) {
    CBackground* tileset = Background_Data(tileset_index);
    TileSetTexture t;
    if (!Layer_TileSetTexture(tileset, &t)) return;
    const SBackgroundRecord& set = tileset->TileSet();
    if (set.tileWidth <= 0 || set.tileHeight <= 0) return;
    // Frame 7 of a set with 4 frames per tile shows frame 3. A set without frames uses 0, which
    // also avoids a remainder by zero.
    const int32_t picked = set.framesPerTile > 0 ? frame % set.framesPerTile : 0;
    if (!t.direct) {
        DrawTilePart(*tileset, t, data & Layer_Globals().tile_mask, picked, x, y);
        return;
    }
    TileCorners c;
    if (!TileCoordinates(*tileset, t, data, picked, &c)) return;
    auto* v = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kPrimTriangleList, t.texture, kTexturedLayout, 6));
    if (v != nullptr) WriteTile(v, x, y, static_cast<float>(set.tileWidth), static_cast<float>(set.tileHeight), z, c);
}

// The element's kind decides which type it is cast to, so the two must agree.
void Layer_DrawElement(CLayer* layer, CLayerElement* element, const int32_t box[4]) {
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        DrawBackgroundElement(layer, static_cast<CLayerBackgroundElement*>(element)->data, box);
        break;
    case LAYER_ELEMENT_INSTANCE: {
        CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        // The walk stops only at deactivated instances; marked or invisible ones reach this point
        // and are passed over here.
        if (DrawableInstance(instance)) Room_DrawInstance(instance);
        break;
    }
    case LAYER_ELEMENT_TILE_BATCH: {
        auto* batch = static_cast<CLayerTileBatchElement*>(element);
        // A batch keeps its tiles in a linked list of chunks, and only the first `count` records
        // of each are drawn.
        for (const CLayerTileChunk* chunk = batch->first_chunk; chunk != nullptr; chunk = chunk->next) {
            for (int32_t i = 0; i < chunk->count; ++i) {
                const LayerPreparedTile& r = chunk->tiles[i];
                DrawTilePartRecord(layer, r.resource, r.visible, r.x, r.y, r.left, r.top, r.width, r.height, r.xscale,
                                   r.yscale, static_cast<uint32_t>(r.blend), r.alpha, box);
            }
        }
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* s = static_cast<CLayerSpriteElement*>(element);
        if (CSprite* sprite = Sprite_Data(s->sprite)) {
            sprite->Draw(static_cast<int32_t>(std::trunc(s->image_index)), s->x + layer->x, s->y + layer->y, s->xscale,
                         s->yscale, s->angle, s->blend & 0xFFFFFFu, s->alpha);
        }
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* t = static_cast<CLayerTilemapElement*>(element);
        // A bit survives only when both the element's mask and the global mask keep it. The depth
        // is the one WalkLayers set for this layer before its elements.
        Layer_DrawTilemap(t, t->x + layer->x, t->y + layer->y, g_GRTransform.depth, t->mask & Layer_Globals().tile_mask,
                          box);
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM:
        ParticleSystem_DrawIfAutomatic(static_cast<CLayerParticleElement*>(element)->system);
        break;
    case LAYER_ELEMENT_TILE: {
        auto* t = static_cast<CLayerTileElement*>(element);
        DrawTilePartRecord(layer, t->sprite, t->visible, t->x, t->y, t->left, t->top, t->width, t->height, t->xscale,
                           t->yscale, t->blend, t->alpha, box);
        break;
    }
    default:
        break;
    }
}

namespace {

// The walk shared by drawing and draw events: each visible layer from the greatest depth, its
// shader and begin script, its elements until the first deactivated instance, its end script.
// A layer that a script destroys ends the walk of its elements (or the walk itself).
template <typename Visit>
void WalkLayers(CRoom* room, int32_t type, int32_t sub, bool set_depth, Visit visit) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return;
    for (CLayer* layer = m->last; layer != nullptr;) {
        if (!layer->visible) {
            layer = layer->previous;
            continue;
        }
        // The id is copied because scripts may destroy the layer, after which it can no longer be
        // read from it.
        const int32_t id = layer->id;
        const LayerGlobals& globals = Layer_Globals();
        if (set_depth) GR_SetDepth(static_cast<float>(globals.depth_forced ? globals.forced_depth : layer->depth));
        // The shader is set before the begin script and reset after the end script.
        const int32_t shader = layer->shader;
        Shader_LayerBegin(shader);
        Layer_RunScript(id, layer->begin_script, type, sub);
        // Only the pointer is compared, so a destroyed layer is not touched.
        if (Layer_FindById(room, id) == layer) {
            for (CLayerElement* e = layer->first; e != nullptr;) {
                // Read before the visit, because drawing or an event may remove this element from
                // the list.
                CLayerElement* next = e->next;
                if (e->kind == LAYER_ELEMENT_INSTANCE) {
                    const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
                    // This ends the element loop rather than skipping one element: with A, a
                    // deactivated B and then C, C is not visited either. The end script still
                    // runs.
                    if (instance != nullptr && instance->deactivated) break;
                }
                visit(layer, e);
                e = next;
            }
            Layer_RunScript(id, layer->end_script, type, sub);
        }
        Shader_LayerEnd(shader);
        // The next layer is reached through this one, so the walk cannot go on once it is gone.
        // The shader has been ended by then, which keeps begin and end paired.
        if (Layer_FindById(room, id) != layer) return;
        layer = layer->previous;
    }
}

} // namespace

void Room_DrawLayers(CRoom* room, const int32_t box[4]) {
    // Passing true makes the walk set the depth for each layer, which the event walk leaves alone.
    WalkLayers(room, kLayerDrawEvent, 0, true,
               [box](CLayer* layer, CLayerElement* e) { Layer_DrawElement(layer, e, box); });
    GR_Batch_Flush();
}

bool Room_DrawLayerEvents(CRoom* room, int32_t type, int32_t sub, void (*before)(void* context), void* context) {
    bool started = false;
    // The stage is begun before any script or event of the walk runs, and each instance is tested
    // against it before its event.
    const uint64_t stage = Instance_BeginStage();
    WalkLayers(room, type, sub, false, [&](CLayer*, CLayerElement* e) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) return;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        // The order of the tests matters: DrawableInstance proves the object exists before
        // HasEvent is called on it.
        if (!DrawableInstance(instance) || !Instance_InStage(instance, stage) || !instance->object->HasEvent(type, sub))
            return;
        // `before` runs once at most and only when an instance really has the event. Layer scripts
        // do not count, so a begin script can run ahead of it and the result can be false although
        // scripts ran.
        if (!started && before != nullptr) before(context);
        started = true;
        Event_Perform(instance, instance, type, sub);
    });
    return started;
}
