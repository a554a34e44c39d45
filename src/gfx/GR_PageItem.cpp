// Quads of textures and page entries, written straight into the vertex batch.
#include "gfx/GR_PageItem.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"

#include <algorithm>
#include <cmath>

namespace {

// Switched by GR_SetCornerIds and read while vertices are written, so a change affects later quads
// and not those already in the batch.
bool g_CornerIds = false;

constexpr int32_t kVertexLayout = 24;

// The texture an entry draws from, with its texel sizes; null when the entry or its texture is
// missing.
const STextureEntry* EntryTexture(const TPageEntry* entry) {
    if (!entry) return nullptr;
    const STextureEntry* texture = GR_Texture_Entry(entry->texture);
    return texture && texture->texture ? texture : nullptr;
}

// The same test for a plain texture id: an entry that exists but holds no texture also gives null,
// so callers need one check.
const STextureEntry* IdTexture(int32_t id) {
    const STextureEntry* texture = GR_Texture_Entry(id);
    return texture && texture->texture ? texture : nullptr;
}

// Hides a corner number from 0 to 3 in the colour: its low bit goes to bit 0, its high bit to bit
// 16. Both bits are cleared first, so the colour's own values there can't be mistaken for a code.
// 0xFFFFFFFF with code 2 becomes 0xFFFFFFFE, with code 1 0xFFFEFFFF.
uint32_t WithCode(uint32_t colour, int code) {
    colour &= ~0x00010001u;
    if (code & 1) colour |= 0x00000001u;
    if (code & 2) colour |= 0x00010000u;
    return colour;
}

// Alpha 0..1 rounded to the nearest byte.
uint32_t RoundedColour(uint32_t colour, float alpha) {
    // Clamping comes before the cast to a byte, which would otherwise wrap. An alpha of 0.5 gives
    // 127.5 and so 128; 1.7 gives 255, and NaN ends as 0 because fmax returns its other argument.
    float clamped = std::fmin(1.0f, std::fmax(0.0f, alpha));
    return GR_Colour_ToARGB(colour, uint8_t(std::lround(clamped * 255.0f)));
}

// Turns corners given relative to (x, y) about that point: (px, py) lands at
// (x + px cos a + py sin a, y - px sin a + py cos a); below the threshold they are only moved.
void PlaceCorners(float x, float y, float angle, float threshold, float xs[4], float ys[4]) {
    // A tiny angle skips the sine and cosine, so unturned quads keep their exact corners. The
    // angle is in radians.
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            xs[i] = x + xs[i];
            ys[i] = y + ys[i];
        }
        return;
    }
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        // Both values are copied first, because xs[i] is overwritten before ys[i] is worked out
        // from it. At a quarter turn the corner (10, 0) lands at (x, y - 10).
        float px = xs[i], py = ys[i];
        xs[i] = x + px * c + py * s;
        ys[i] = y - px * s + py * c;
    }
}

// Corners of the axis-aligned rectangle left..right, top..bottom in the order TL, TR, BR, BL.
void RectCorners(float left, float top, float right, float bottom, float xs[4], float ys[4]) {
    xs[0] = left, ys[0] = top;
    xs[1] = right, ys[1] = top;
    xs[2] = right, ys[2] = bottom;
    xs[3] = left, ys[3] = bottom;
}

// Gives the four corners one colour. The result is true in each case, so callers can end with it
// once they have found their texture.
bool Quad(const STextureEntry* texture, const float xs[4], const float ys[4], float u0, float v0, float u1, float v1,
          uint32_t colour, bool codes) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    GR_Batch_AddQuad(texture->texture, xs, ys, u0, v0, u1, v1, colours, codes);
    return true;
}

// Texture coordinates over an entry's source rectangle.
void SourceCoordinates(const TPageEntry& entry, const STextureEntry& texture, float* u0, float* v0, float* u1,
                       float* v1) {
    *u0 = float(entry.x) * texture.texel_width;
    *v0 = float(entry.y) * texture.texel_height;
    *u1 = float(entry.x + entry.width) * texture.texel_width;
    *v1 = float(entry.y + entry.height) * texture.texel_height;
}

// Changes the entry itself, so the new size stays for later draws. PartCoordinates divides by
// these sizes, so it must run before that.
void FixEmptyTarget(TPageEntry* entry) {
    if (entry->target_width == 0) entry->target_width = 1;
    if (entry->target_height == 0) entry->target_height = 1;
}

// A part of an entry clipped to its trimmed rectangle: the position moved, the offset inside
// the trimmed rectangle, and the size left. False when nothing is left.
struct ClippedPart {
    // x and y are a drawing position with the scale already applied; the offsets and sizes are
    // still unscaled, and the caller scales the size.
    float x, y, x_offset, y_offset, width, height;
};
// Cuts left and top first, then right and bottom against what remains. With target_x 4,
// target_width 20, left 0, width 10, scale 1 and no angle, the part loses 4: x moves by 4, the
// offset becomes 0 and the width 6.
bool ClipPart(const TPageEntry& entry, float left, float top, float width, float height, float x, float y,
              float x_scale, float y_scale, float angle, ClippedPart* part) {
    float c = std::cos(angle), s = std::sin(angle);
    // Holds when the part starts inside the trimmed rectangle; the branch below sets it to 0 when
    // the part starts before it.
    part->x_offset = left - float(entry.target_x);
    if (float(entry.target_x) > left) {
        float d = float(entry.target_x) - left;
        width -= d;
        // The position moves to where the cut edge begins, with the signs PlaceCorners uses for a
        // point (d, 0). The move is cut to a whole number: 3 * 1.5 = 4.5 moves it by 4.
        x += float(int32_t(d * c * x_scale));
        y -= float(int32_t(d * s * y_scale));
        part->x_offset = 0.0f;
    }
    part->y_offset = top - float(entry.target_y);
    if (float(entry.target_y) > top) {
        float d = float(entry.target_y) - top;
        height -= d;
        // The same for a point (0, d), whose turned position adds to both coordinates.
        x += float(int32_t(d * s * x_scale));
        y += float(int32_t(d * c * y_scale));
        part->y_offset = 0.0f;
    }
    // What is left to the right of the offset is the limit: an offset of 15 in a target 20 wide
    // leaves at most 5. An offset past the edge gives a negative width, which the return value
    // below reports as nothing left.
    width = std::fmin(width, float(entry.target_width) - part->x_offset);
    height = std::fmin(height, float(entry.target_height) - part->y_offset);
    part->x = x;
    part->y = y;
    part->width = width;
    part->height = height;
    return width > 0.0f && height > 0.0f;
}

void PartCoordinates(const TPageEntry& entry, const STextureEntry& texture, const ClippedPart& part, float* u0,
                     float* v0, float* u1, float* v1) {
    // Source texels for each unit of the trimmed rectangle, since an entry may be stored at
    // another size than it is drawn. With width 16 and target_width 32 the factor is 0.5, so an
    // offset of 8 and a width of 8 cover texels 4 to 8 of the entry.
    float kx = float(entry.width) / float(entry.target_width);
    float ky = float(entry.height) / float(entry.target_height);
    *u0 = (float(entry.x) + kx * part.x_offset) * texture.texel_width;
    *v0 = (float(entry.y) + ky * part.y_offset) * texture.texel_height;
    *u1 = (float(entry.x) + kx * part.x_offset + kx * part.width) * texture.texel_width;
    *v1 = (float(entry.y) + ky * part.y_offset + ky * part.height) * texture.texel_height;
}

// The depth is taken from the shared transform at the moment of writing, so it must be set before
// the draw call.
GR_QuadVertex Vertex(float x, float y, uint32_t colour, float u, float v) {
    return GR_QuadVertex{x, y, g_GRTransform.depth, colour, u, v};
}

} // namespace

void GR_SetCornerIds(bool on) {
    g_CornerIds = on;
}

bool GR_GetCornerIds() {
    return g_CornerIds;
}

void GR_Batch_AddQuad(STexture* texture, const float xs[4], const float ys[4], float left, float top, float right,
                      float bottom, const uint32_t colours[4], bool corner_codes) {
    auto* out = static_cast<GR_QuadVertex*>(GR_Batch_AllocQuads(texture, kVertexLayout, 1));
    // Without room in the batch the quad is dropped, and the caller isn't told.
    if (!out) return;
    // Corner by corner in the order top left, top right, bottom right, bottom left, the same as
    // xs, ys and colours.
    const float us[4] = {left, right, right, left};
    const float vs[4] = {top, top, bottom, bottom};
    // Two triangles that share the diagonal from corner 0 to corner 2, six vertices in all.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    // Codes need both the caller's consent and the global switch.
    const bool codes = corner_codes && g_CornerIds;
    for (int i = 0; i < 6; ++i) {
        int corner = kOrder[i];
        // Corners 0 and 2 are written twice with the same code, so the code names the corner and
        // not the vertex.
        uint32_t colour = codes ? WithCode(colours[corner], corner) : colours[corner];
        out[i] = Vertex(xs[corner], ys[corner], colour, us[corner], vs[corner]);
    }
}

// --- textures ------------------------------------------------------------------------------------

bool GR_Texture_Draw(int32_t id, float x, float y) {
    const STextureEntry* texture = IdTexture(id);
    if (!texture) return false;
    float xs[4], ys[4];
    RectCorners(x, y, x + float(texture->width), y + float(texture->height), xs, ys);
    // The far coordinates come from the image size times the texel size, so an image that fills
    // only part of its texture is drawn without the rest.
    return Quad(texture, xs, ys, 0.0f, 0.0f, float(texture->width) * texture->texel_width,
                float(texture->height) * texture->texel_height, GR_Colour_ToARGB(0xFFFFFF, GR_Draw_GetAlphaByte()),
                true);
}

bool GR_Texture_DrawExt(int32_t id, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                        float angle, uint32_t colour, float alpha) {
    const STextureEntry* found = IdTexture(id);
    if (!found) return false;
    // An image without a size is drawn as an 8 x 8 one, and keeps that size.
    auto* texture = const_cast<STextureEntry*>(found);
    if (texture->width == 0 || texture->height == 0) {
        texture->width = texture->height = 8;
        // 8 * 0.125 is 1, so the coordinates below span the whole texture.
        texture->texel_width = texture->texel_height = 0.125f;
    }
    // Corners are laid out round the origin and scaled before the turn, which makes the origin the
    // pivot that lands on (x, y). For a width of 32, an origin of 16 and a scale of 2 they run
    // from -32 to 32.
    float left = (0.0f - x_origin) * x_scale, top = (0.0f - y_origin) * y_scale;
    float xs[4], ys[4];
    RectCorners(left, top, left + float(texture->width) * x_scale, top + float(texture->height) * y_scale, xs, ys);
    PlaceCorners(x, y, angle, 0.001f, xs, ys);
    return Quad(texture, xs, ys, 0.0f, 0.0f, float(texture->width) * texture->texel_width,
                float(texture->height) * texture->texel_height, GR_Colour_ToARGBf(colour, alpha), false);
}

namespace {
// Shared by the part and general draws. The part's top left corner is the pivot and lands on (x,
// y). The source rectangle is used as given, without clipping to the image, unlike EntryPart.
bool TexturePart(int32_t id, float left, float top, float width, float height, float x, float y, float x_scale,
                 float y_scale, float angle, float threshold, const uint32_t colours[4]) {
    const STextureEntry* texture = IdTexture(id);
    if (!texture) return false;
    float xs[4], ys[4];
    RectCorners(0.0f, 0.0f, width * x_scale, height * y_scale, xs, ys);
    PlaceCorners(x, y, angle, threshold, xs, ys);
    GR_Batch_AddQuad(texture->texture, xs, ys, left * texture->texel_width, top * texture->texel_height,
                     (left + width) * texture->texel_width, (top + height) * texture->texel_height, colours, false);
    return true;
}
} // namespace

bool GR_Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float x_scale,
                         float y_scale, float angle, uint32_t colour, float alpha) {
    uint32_t device = GR_Colour_ToARGBf(colour, alpha);
    const uint32_t colours[4] = {device, device, device, device};
    return TexturePart(id, left, top, width, height, x, y, x_scale, y_scale, angle, 0.001f, colours);
}

bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float x_scale, float y_scale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha) {
    // The four colours belong to top left, top right, bottom right and bottom left, in that order.
    const uint32_t colours[4] = {GR_Colour_ToARGBf(colour1, alpha), GR_Colour_ToARGBf(colour2, alpha),
                                 GR_Colour_ToARGBf(colour3, alpha), GR_Colour_ToARGBf(colour4, alpha)};
    // The threshold is ten times smaller than in GR_Texture_DrawPart: an angle of 0.0005 turns the
    // quad here and is ignored there.
    return TexturePart(id, left, top, width, height, x, y, x_scale, y_scale, angle, 0.0001f, colours);
}

bool GR_Texture_DrawTiled(int32_t id, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                          bool tile_x, bool tile_y, float area_left, float area_top, float area_width,
                          float area_height, uint32_t colour, float alpha) {
    const STextureEntry* texture = IdTexture(id);
    if (!texture) return false;
    // Tiles advance by a whole number, while each quad below keeps its full scaled size. A width
    // of 10 at scale 1.25 gives steps of 12 and quads 12.5 wide.
    int32_t tile_width = int32_t(float(texture->width) * x_scale);
    int32_t tile_height = int32_t(float(texture->height) * y_scale);
    // A step of 0 would divide by zero in the remainder below and keep the loops from ending; a
    // negative one would walk away from the area's far edge.
    if (tile_width <= 0 || tile_height <= 0) return false;
    // The quad's sides relative to an anchor, with the origin taken off, so that the origin point
    // of a tile falls on its anchor.
    const float left = -x_origin * x_scale, right = float(texture->width) * x_scale - x_origin * x_scale;
    const float top = -y_origin * y_scale, bottom = float(texture->height) * y_scale - y_origin * y_scale;
    const float u1 = float(texture->width) * texture->texel_width;
    const float v1 = float(texture->height) * texture->texel_height;
    const uint32_t device = RoundedColour(colour, alpha);

    // First anchor of a direction: the position reduced to one tile before the area's edge.
    auto first_anchor = [](float position, int32_t tile, bool tiled, float edge) {
        int32_t anchor = int32_t(std::lround(position));
        if (!tiled) return anchor;
        // The remainder keeps the sign of the position, so the step below brings a positive one to
        // zero or less. Position 70 with tile 32 and edge 0 gives 6, then -26, and that tile
        // reaches up to 6. With edge 100 the loop moves on to 70.
        anchor %= tile;
        if (anchor > 0) anchor -= tile;
        while (float(anchor + tile) < edge) anchor += tile;
        return anchor;
    };
    int32_t column = first_anchor(x, tile_width, tile_x, area_left);
    const int32_t first_row = first_anchor(y, tile_height, tile_y, area_top);
    // The body runs before the test, so a direction that isn't tiled still draws its one row or
    // column.
    do {
        int32_t row = first_row;
        do {
            auto* out =
                static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kPrimTriangleFan, texture->texture, kVertexLayout, 4));
            // Tiles written before the failure stay in the batch.
            if (!out) return false;
            float ax = float(column), ay = float(row);
            out[0] = Vertex(ax + left, ay + top, device, 0.0f, 0.0f);
            out[1] = Vertex(ax + right, ay + top, device, u1, 0.0f);
            out[2] = Vertex(ax + right, ay + bottom, device, u1, v1);
            out[3] = Vertex(ax + left, ay + bottom, device, 0.0f, v1);
            row += tile_height;
        } while (tile_y && float(row) < area_top + area_height);
        column += tile_width;
    } while (tile_x && float(column) < area_left + area_width);
    return true;
}

// --- page entries ------------------------------------------------------------------------------

bool GR_TPE_Draw(TPageEntry* entry, float x, float y) {
    const STextureEntry* texture = EntryTexture(entry);
    if (!texture) return false;
    FixEmptyTarget(entry);
    // The target offset puts the trimmed rectangle back at its place in the untrimmed image, so
    // (x, y) is the corner of the untrimmed one.
    float left = x + float(entry->target_x), top = y + float(entry->target_y);
    float xs[4], ys[4];
    RectCorners(left, top, left + float(entry->target_width), top + float(entry->target_height), xs, ys);
    float u0, v0, u1, v1;
    SourceCoordinates(*entry, *texture, &u0, &v0, &u1, &v1);
    return Quad(texture, xs, ys, u0, v0, u1, v1, GR_Colour_ToARGB(0xFFFFFF, GR_Draw_GetAlphaByte()), true);
}

bool GR_TPE_DrawPos(TPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha) {
    const STextureEntry* texture = EntryTexture(entry);
    if (!texture) return false;
    // The corners may form any four-sided shape, but must come as top left, top right, bottom
    // right, bottom left to match the texture. The target size plays no part, so it isn't fixed up
    // here.
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    float u0, v0, u1, v1;
    SourceCoordinates(*entry, *texture, &u0, &v0, &u1, &v1);
    return Quad(texture, xs, ys, u0, v0, u1, v1, GR_Colour_ToARGBf(colour, alpha), true);
}

bool GR_TPE_DrawExt(TPageEntry* entry, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                    float angle, uint32_t colour, float alpha) {
    const STextureEntry* texture = EntryTexture(entry);
    if (!texture) return false;
    FixEmptyTarget(entry);
    // The origin is measured in the untrimmed image, hence the target offset less the origin. With
    // target_x 4, an origin of 16 and a scale of 2, the left side lies at -24 from the pivot.
    float left = (float(entry->target_x) - x_origin) * x_scale;
    float top = (float(entry->target_y) - y_origin) * y_scale;
    float xs[4], ys[4];
    RectCorners(left, top, left + float(entry->target_width) * x_scale, top + float(entry->target_height) * y_scale, xs,
                ys);
    PlaceCorners(x, y, angle, 0.001f, xs, ys);
    float u0, v0, u1, v1;
    SourceCoordinates(*entry, *texture, &u0, &v0, &u1, &v1);
    return Quad(texture, xs, ys, u0, v0, u1, v1, GR_Colour_ToARGBf(colour, alpha), true);
}

namespace {
bool EntryPart(TPageEntry* entry, float left, float top, float width, float height, float x, float y, float x_scale,
               float y_scale, float angle, float threshold, const uint32_t colours[4]) {
    const STextureEntry* texture = EntryTexture(entry);
    if (!texture) return false;
    // Must come before PartCoordinates, which divides by the target size, and before ClipPart,
    // which would find nothing left in an empty one.
    FixEmptyTarget(entry);
    ClippedPart part;
    // A part that lies wholly in the trimmed margin counts as drawn; false is kept for a missing
    // entry or texture.
    if (!ClipPart(*entry, left, top, width, height, x, y, x_scale, y_scale, angle, &part)) return true;
    float xs[4], ys[4];
    RectCorners(0.0f, 0.0f, part.width * x_scale, part.height * y_scale, xs, ys);
    // Uses the position moved by the clipping, so what is left stays where it would lie in the
    // whole part.
    PlaceCorners(part.x, part.y, angle, threshold, xs, ys);
    float u0, v0, u1, v1;
    PartCoordinates(*entry, *texture, part, &u0, &v0, &u1, &v1);
    GR_Batch_AddQuad(texture->texture, xs, ys, u0, v0, u1, v1, colours, true);
    return true;
}
} // namespace

bool GR_TPE_DrawPart(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float x_scale, float y_scale, float angle, uint32_t colour, float alpha) {
    uint32_t device = GR_Colour_ToARGBf(colour, alpha);
    const uint32_t colours[4] = {device, device, device, device};
    return EntryPart(entry, left, top, width, height, x, y, x_scale, y_scale, angle, 0.001f, colours);
}

bool GR_TPE_DrawGeneral(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float x_scale, float y_scale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                        uint32_t colour4, float alpha) {
    // Alpha goes through RoundedColour here, while GR_TPE_DrawPart uses GR_Colour_ToARGBf.
    const uint32_t colours[4] = {RoundedColour(colour1, alpha), RoundedColour(colour2, alpha),
                                 RoundedColour(colour3, alpha), RoundedColour(colour4, alpha)};
    return EntryPart(entry, left, top, width, height, x, y, x_scale, y_scale, angle, 0.0001f, colours);
}

// The four unnamed values are the area that GR_Texture_DrawTiled takes; here they are ignored and
// the view box sets the bounds.
bool GR_TPE_DrawTiled(TPageEntry* entry, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                      bool tile_x, bool tile_y, float, float, float, float, uint32_t colour, float alpha) {
    const STextureEntry* texture = EntryTexture(entry);
    if (!texture) return false;
    // Also turns away negative scales, so the steps below can't be negative through the scale.
    if (x_scale < 0.0001f || y_scale < 0.0001f) return false;
    // Tiling covers the view's bounds, which say nothing of what a 3D camera shows.
    if ((!tile_x && !tile_y) || GR_ActiveCameraIs3D())
        return GR_TPE_DrawExt(entry, x_origin, y_origin, x, y, x_scale, y_scale, 0.0f, colour, alpha);
    FixEmptyTarget(entry);

    const int32_t* view = g_GRTransform.viewBox; // left, top, right, bottom
    // The step comes from the untrimmed size, so the trimmed margins stay as gaps between the
    // tiles.
    const float step_x = float(entry->untrimmed_width) * x_scale;
    const float step_y = float(entry->untrimmed_height) * y_scale;
    // A direction repeats from one step before the view's edge to one past its far edge.
    auto layout = [](bool tiled, float position, float step, int32_t low, int32_t high, float* start) {
        // A step of 0, from an entry without an untrimmed size, is treated like an untiled
        // direction, since fmod and the division below need a real step.
        if (!tiled || step <= 0.0f) {
            *start = position;
            return int64_t(1);
        }
        *start = float(low) + std::fmod(position - float(low), step) - step;
        // Position 70, step 32 and a view from 0 to 100 start at 6 - 32 = -26. The count is 131 /
        // 32 + 2, cut to 6, so the tiles begin at -26, 6, 38, 70, 102 and 134. The spare ones
        // cover a negative remainder, which starts the row up to one step earlier.
        return int64_t((float(high - low) + step - 1.0f) / step + 2.0f);
    };
    float start_x, start_y;
    const int64_t columns = layout(tile_x, x, step_x, view[0], view[2], &start_x);
    const int64_t rows = layout(tile_y, y, step_y, view[1], view[3], &start_y);

    float u0, v0, u1, v1;
    SourceCoordinates(*entry, *texture, &u0, &v0, &u1, &v1);
    const uint32_t device = GR_Colour_ToARGBf(colour, alpha);
    const bool codes = g_CornerIds;
    // Worked out once, as the four coded colours are the same for each tile.
    const uint32_t code_colour[4] = {WithCode(device, 0), WithCode(device, 1), WithCode(device, 2),
                                     WithCode(device, 3)};
    const float width = float(entry->target_width) * x_scale, height = float(entry->target_height) * y_scale;

    // A block is a whole number of quads: 65536 becomes 65532. The lower bound of 6 keeps the loop
    // moving forward even if the batch reports a smaller limit.
    const int64_t block = std::max<int64_t>(6, std::min<int64_t>(65536, GR_Batch_MaxVertices()) / 6 * 6);
    // Counted in 64 bits, because a tiny step over a large view can give more vertices than 32
    // bits hold.
    int64_t remaining = rows * columns * 6;
    int64_t tile = 0;
    while (remaining > 0) {
        const int32_t count = int32_t(std::min(remaining, block));
        auto* out = static_cast<GR_QuadVertex*>(GR_Batch_AllocQuads(texture->texture, kVertexLayout, count / 6));
        // Blocks finished earlier stay in the batch.
        if (!out) return false;
        for (int32_t i = 0; i < count; i += 6, ++tile) {
            // The tile number runs on across blocks and is split into column and row: with 6
            // columns, tile 8 is column 2 of row 1.
            const float left = start_x + float(tile % columns) * step_x + float(entry->target_x) * x_scale;
            const float top = start_y + float(tile / columns) * step_y + float(entry->target_y) * y_scale;
            const float right = left + width, bottom = top + height;
            // Codes here count from the bottom left corner, then top left, top right and bottom
            // right, while GR_Batch_AddQuad starts at the top left.
            auto c = [&](int code) { return codes ? code_colour[code] : device; };
            out[i + 0] = Vertex(left, bottom, c(0), u0, v1);
            out[i + 1] = Vertex(left, top, c(1), u0, v0);
            out[i + 2] = Vertex(right, top, c(2), u1, v0);
            // The second triangle repeats top right and bottom left, the ends of the shared
            // diagonal.
            out[i + 3] = Vertex(right, top, c(2), u1, v0);
            out[i + 4] = Vertex(right, bottom, c(3), u1, v1);
            out[i + 5] = Vertex(left, bottom, c(0), u0, v1);
        }
        remaining -= count;
    }
    return true;
}
