// Vector sprite drawing: a frame is a display list whose placements are drawn in order, some of
// them clipping shapes that restrict the later ones through the stencil. Each shape's stored
// triangles are transformed into two fixed tables of points (so drawing allocates nothing),
// coloured by the fill and the placement's colour transform, and written straight into the
// vertex batch as triangle lists; anti-aliasing adds a fringe of two triangles along each
// outline edge, fading to the outer colour.
#include "resources/Sprite_VectorDraw.h"

#include "core/Console_Output.h"
#include "core/Support_Common.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

constexpr int32_t kTriangleList = 4;
constexpr int32_t kCompareEqual = 3, kCompareAlways = 8;
constexpr int32_t kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;
constexpr int32_t kAddressWrap = 0, kAddressClamp = 1;
// Edges (6 vertices each) and triangles (3 each) per batch request.
constexpr size_t kEdgesPerPiece = 65536 / 6, kTrianglesPerPiece = 65536 / 3;

// The transformed points and the outer fringe points of the mesh being drawn.
Vector_Point g_Inner[kVectorMaxPoints];
// A point has the same index in both tables and in the part's own arrays. Each DrawPart call
// overwrites them, so only one part can be in progress at a time.
Vector_Point g_Outer[kVectorMaxPoints];

int32_t Clamp255(int64_t value) {
    return value > 254 ? 255 : value < 0 ? 0 : int32_t(value);
}

// Nothing is masked here, so each channel must already be within 0 to 255; both callers clamp
// first.
uint32_t Device(const int32_t channel[4]) {
    return uint32_t(channel[VECTOR_ALPHA]) << 24 | uint32_t(channel[VECTOR_RED]) << 16 |
           uint32_t(channel[VECTOR_GREEN]) << 8 | uint32_t(channel[VECTOR_BLUE]);
}

// A solid fill or stroke of colour `paint` (0xAARRGGBB) under a draw colour, multiply and add.
uint32_t SolidColour(uint32_t paint, const Vector_Colour& draw, const int32_t* multiply, const int32_t* add) {
    const Vector_Colour d = Vector_Colour::FromDevice(paint);
    int32_t out[4];
    // The paint is scaled by the draw colour, then by the multiplier, where 256 is neutral, and
    // the addition comes last. Paint 255 under draw colour 255, multiplier 256 and addition 0
    // gives 65025 / 256 = 254. The wide product keeps large multipliers from overflowing.
    for (int32_t c = 0; c < 4; ++c)
        out[c] = Clamp255(int64_t(multiply[c]) * ((d.channel[c] * draw.channel[c]) / 256) / 256 + add[c]);
    return Device(out);
}

// A gradient or bitmap fill: the texture gives the colour, the draw colour and transform tint it.
uint32_t TintColour(const Vector_Colour& draw, const int32_t* multiply, const int32_t* add) {
    int32_t out[4];
    // There is one scaling fewer than for a solid colour, as the texture supplies the paint. Draw
    // channel 255 with multiplier 128 and addition 10 gives 127 + 10 = 137.
    for (int32_t c = 0; c < 4; ++c) out[c] = Clamp255(int64_t(draw.channel[c]) * multiply[c] / 256 + add[c]);
    return Device(out);
}

// How one part of a mesh is painted.
struct Paint {
    uint32_t inner = 0, outer = 0;
    STexture* texture = nullptr; // null: untextured (16-byte vertices)
    bool per_vertex_uv = false;  // texture coordinates from `uv` (else the fixed page_u, page_v)
    Vector_Matrix uv;
    float u = 0.0f, v = 0.0f;
    int32_t address = -1; // sampler addressing to set, or -1
};

// One mesh part: points, triangles, fringe edges and offsets.
struct Part {
    // The spans only view the mesh's arrays, which must outlive the part. Triangles are index
    // triples and edges index pairs into `points`, and `offsets` runs parallel to `points`.
    std::span<const Vector_Point> points;
    std::span<const uint16_t> triangles;
    std::span<const uint16_t> edges;
    std::span<const Vector_Point> offsets;
    // Decides what happens above kVectorMaxPoints: a stroke is cut to the limit, a fill is not
    // drawn.
    bool stroke = false;
};

// Turns texel positions into texture coordinates, with x and y as extra factors applied on the
// way. With a texel width of 1/1024, texel 512 becomes 0.5.
Vector_Matrix PageScale(const STextureEntry& texture, float x, float y) {
    return Vector_Matrix::Scaling(x * texture.texel_width, y * texture.texel_height);
}

// The page entry `index` of the sprite and its texture; false when either is missing.
bool PageEntry(const CSprite& sprite, int32_t index, const TPageEntry** entry, const STextureEntry** texture) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || size_t(index) >= sprite.page_entries.size() || sprite.page_entries[size_t(index)] == nullptr)
        return false;
    *entry = sprite.page_entries[size_t(index)];
    *texture = GR_Texture_Entry((*entry)->texture);
    return *texture != nullptr && (*texture)->texture != nullptr;
}

// The paint of a fill; false when the fill draws nothing (missing, or without its texture).
bool FillPaint(const CSprite& sprite, const Vector_Fill& fill, const Vector_ShapeDraw& draw, Paint* paint) {
    // Solid fills return early with their finished colours. Gradients and bitmaps only choose
    // texture, matrix and addressing here and share the tinting after the switch.
    switch (fill.kind) {
    case VECTOR_FILL_SOLID:
        paint->inner = SolidColour(fill.colour, draw.colour, draw.multiply, draw.add);
        // The fringe differs only in its draw colour and addition. DrawVector gives that draw
        // colour an alpha of 0, so without an alpha addition the fringe fades to transparent.
        paint->outer = SolidColour(fill.colour, draw.outer, draw.multiply, draw.outer_add);
        // With a page texture, each vertex samples the same point of the page, so a solid fill
        // uses the textured vertex layout like the other fills.
        if (draw.textured) {
            paint->texture = draw.page_texture;
            paint->u = draw.page_u;
            paint->v = draw.page_v;
        }
        return true;
    case VECTOR_FILL_GRADIENT: {
        // The fill's matrix takes shape points into gradient space and `fill_space` moves that to
        // 0..1. In DrawVector this is x / 32768 + 0.5, so -16384 becomes 0, 0 becomes 0.5 and
        // 16384 becomes 1.
        Vector_Matrix uv = Vector_Matrix::Multiply(fill.matrix, draw.fill_space);
        if (fill.page_entry < 0) {
            const STextureEntry* lookup = GR_Texture_Entry(fill.texture);
            if (lookup == nullptr || lookup->texture == nullptr) return false;
            paint->texture = lookup->texture;
        } else {
            const TPageEntry* entry = nullptr;
            const STextureEntry* page = nullptr;
            if (!PageEntry(sprite, fill.page_entry, &entry, &page)) return false;
            // One less than the size, so that 0..1 runs from the entry's first texel to its last:
            // with a width of 64, coordinate 1 lands 63 texels in. The move to the entry's place
            // on the page must follow this scaling.
            uv = Vector_Matrix::Multiply(uv, PageScale(*page, float(entry->width - 1), float(entry->height - 1)));
            uv = Vector_Matrix::Multiply(uv, Vector_Matrix::Translation(float(entry->x) * page->texel_width,
                                                                        float(entry->y) * page->texel_height));
            paint->texture = page->texture;
        }
        paint->per_vertex_uv = true;
        paint->uv = uv;
        paint->address = kAddressClamp;
        break;
    }
    case VECTOR_FILL_BITMAP: {
        // Both the index and the item's type are checked, because the fill refers to the sprite's
        // general item list, which holds shapes as well.
        if (fill.bitmap_item < 0 || size_t(fill.bitmap_item) >= sprite.vector_items.size()) return false;
        const Vector_Item& bitmap = sprite.vector_items[size_t(fill.bitmap_item)];
        if (bitmap.type != VECTOR_ITEM_BITMAP) return false;
        Vector_Matrix uv = fill.matrix;
        if (bitmap.page_entry < 0) {
            const STextureEntry* texture = GR_Texture_Entry(bitmap.texture);
            if (texture == nullptr || texture->texture == nullptr) return false;
            uv = Vector_Matrix::Multiply(uv, PageScale(*texture, 1.0f, 1.0f));
            paint->texture = texture->texture;
        } else {
            const TPageEntry* entry = nullptr;
            const STextureEntry* page = nullptr;
            if (!PageEntry(sprite, bitmap.page_entry, &entry, &page)) return false;
            // The untrimmed size is a divisor just below, and the entry's size becomes one through
            // sx and sy, so none of them may be zero.
            if (entry->untrimmed_width == 0 || entry->untrimmed_height == 0 || entry->width == 0 || entry->height == 0)
                return false;
            const float sx = float(entry->width) / float(entry->untrimmed_width);
            const float sy = float(entry->height) / float(entry->untrimmed_height);
            // The position is divided by the scale because the scaling comes after it. With an
            // untrimmed width of 100, an entry width of 50 and an entry x of 20, sx is 0.5 and
            // bitmap x 10 becomes (10 + 40) * 0.5 = 25, which is 20 plus half of 10.
            uv = Vector_Matrix::Multiply(uv, Vector_Matrix::Translation(float(entry->x) / sx, float(entry->y) / sy));
            uv = Vector_Matrix::Multiply(uv, PageScale(*page, sx, sy));
            paint->texture = page->texture;
        }
        paint->per_vertex_uv = true;
        paint->uv = uv;
        paint->address = fill.bitmap_kind == 0 || fill.bitmap_kind == 2 ? kAddressWrap : kAddressClamp;
        break;
    }
    default:
        return false;
    }
    // Reached by gradient and bitmap fills alone. A solid fill arriving here would lose its own
    // colour.
    paint->inner = TintColour(draw.colour, draw.multiply, draw.add);
    paint->outer = TintColour(draw.outer, draw.multiply, draw.outer_add);
    return true;
}

// Writes vertices of one layout: 16-byte untextured or 24-byte textured.
class VertexWriter {
public:
    // Keeps references, so paint, draw and part must outlive the writer. Each Reserve must be
    // followed by exactly `count` calls of Inner or Outer, as the write pointer advances without a
    // bounds check.
    VertexWriter(const Paint& paint, const Vector_ShapeDraw& draw, const Part& part)
        : m_paint(paint), m_draw(draw), m_part(part), m_z(g_GRTransform.depth) {}

    // Reserves `count` vertices; false when the batch gives no room.
    bool Reserve(int32_t count) {
        if (m_paint.texture == nullptr) {
            // Untextured vertices still go through a texture, a white one, so that their own
            // colour comes through.
            m_colour = static_cast<GR_ColourVertex*>(GR_Batch_Alloc(kTriangleList, GR_WhiteTexture(), 16, count));
            return m_colour != nullptr;
        }
        m_textured = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kTriangleList, m_paint.texture, 24, count));
        return m_textured != nullptr;
    }
    void Inner(uint16_t index) { Put(g_Inner[index], index, false); }
    void Outer(uint16_t index) { Put(g_Outer[index], index, true); }

private:
    void Put(const Vector_Point& at, uint16_t index, bool outer) {
        const uint32_t colour = outer ? m_paint.outer : m_paint.inner;
        // The paint's texture does not change during a writer's life, so Reserve sets only one of
        // the two pointers. The one that is not null tells which layout is being written.
        if (m_colour != nullptr) {
            *m_colour++ = GR_ColourVertex{at.x, at.y, m_z, colour};
            return;
        }
        float u = m_paint.u, v = m_paint.v;
        if (m_paint.per_vertex_uv) {
            // The untransformed point (pushed out along its offset for a fringe point).
            Vector_Point source = m_part.points[index];
            if (outer) {
                source.x += m_part.offsets[index].x * m_draw.fringe;
                source.y += m_part.offsets[index].y * m_draw.fringe;
            }
            // Coordinates come from shape space, not from the transformed position, because the
            // fill matrices are defined there. Pushing fringe points out by the same offset lets
            // the texture run on across the fringe.
            u = m_paint.uv.X(source.x, source.y);
            v = m_paint.uv.Y(source.x, source.y);
        }
        *m_textured++ = GR_QuadVertex{at.x, at.y, m_z, colour, u, v};
    }

    const Paint& m_paint;
    const Vector_ShapeDraw& m_draw;
    const Part& m_part;
    float m_z;
    GR_ColourVertex* m_colour = nullptr;
    GR_QuadVertex* m_textured = nullptr;
};

// Transforms the points into the shared tables, settles the paint, sets the sampler, then writes
// the fringe followed by the triangles. Fills pass `fill` and have their paint worked out here;
// strokes pass a ready paint and no fill.
void DrawPart(const Part& part, const Paint* paint_or_null, const Vector_ShapeDraw& draw, const CSprite& sprite,
              const Vector_Fill* fill) {
    size_t count = part.points.size();
    if (count > size_t(kVectorMaxPoints)) {
        if (!part.stroke) {
            g_DebugConsole->Output("SWF subshape has too many verts!!\n");
            return;
        }
        // Only the transformed points are limited; the stroke's triangle and edge lists are used
        // as they stand.
        count = kVectorMaxPoints;
    }
    const Vector_Matrix& m = draw.transform;
    for (size_t i = 0; i < count; ++i) {
        const Vector_Point& p = part.points[i];
        g_Inner[i] = Vector_Point{m.X(p.x, p.y), m.Y(p.x, p.y)};
    }
    bool fringes = false;
    if (draw.antialias) {
        size_t offsets = part.offsets.size();
        if (offsets > size_t(kVectorMaxPoints)) {
            if (!part.stroke) {
                g_DebugConsole->Output("SWF subshape has too many aa verts!!\n");
                return;
            }
            offsets = kVectorMaxPoints;
        }
        // Offsets are directions: transformed without the translation.
        for (size_t i = 0; i < std::min(count, offsets); ++i) {
            // The offset is scaled in shape units and then goes through the linear part of the
            // matrix, so it turns and stretches with the shape.
            const float ox = part.offsets[i].x * draw.fringe, oy = part.offsets[i].y * draw.fringe;
            g_Outer[i] = Vector_Point{g_Inner[i].x + m.a * ox + m.c * oy, g_Inner[i].y + m.b * ox + m.d * oy};
        }
        // Without edges there is no outline to soften, and the part is drawn as plain triangles.
        fringes = !part.edges.empty();
    }

    Paint paint;
    if (paint_or_null != nullptr) {
        paint = *paint_or_null;
    } else if (fill == nullptr || !FillPaint(sprite, *fill, draw, &paint)) {
        // Leaving here comes before any sampler change or batch request, so a fill without its
        // texture has no effect.
        return;
    }
    // Solid fills leave the address at -1 and keep whatever an earlier part set. DrawVector puts
    // the caller's addressing back at the end of the frame.
    if (paint.address >= 0) {
        g_GPUState.SetSamplerState(0, kGPUAddressU, paint.address);
        g_GPUState.SetSamplerState(0, kGPUAddressV, paint.address);
    }
    VertexWriter writer(paint, draw, part);
    if (fringes) {
        const size_t edges = part.edges.size() / 2;
        // Large outlines are split so that one request stays within 65536 vertices: 10922 edges
        // make 65532. An outline of 25000 edges goes out as 10922, 10922 and 3156.
        for (size_t first = 0; first < edges; first += kEdgesPerPiece) {
            const size_t piece = std::min(kEdgesPerPiece, edges - first);
            // When the batch has no room, the rest of the part is given up, its triangles
            // included; pieces already written stay.
            if (!writer.Reserve(int32_t(piece * 6))) return;
            for (size_t e = first; e < first + piece; ++e) {
                const uint16_t a = part.edges[e * 2], b = part.edges[e * 2 + 1];
                // The six vertices form two triangles, (a, b, outer a) and (outer a, b, outer b),
                // which together fill the strip between the outline edge and its pushed-out copy.
                writer.Inner(a);
                writer.Inner(b);
                writer.Outer(a);
                writer.Outer(a);
                writer.Inner(b);
                writer.Outer(b);
            }
        }
    }
    const size_t triangles = part.triangles.size() / 3;
    // The same split for triangles: 21845 of them make 65535 vertices. Leftover indices that do
    // not complete a triangle are dropped by the division above.
    for (size_t first = 0; first < triangles; first += kTrianglesPerPiece) {
        const size_t piece = std::min(kTrianglesPerPiece, triangles - first);
        if (!writer.Reserve(int32_t(piece * 3))) return;
        for (size_t t = first * 3; t < (first + piece) * 3; ++t) writer.Inner(part.triangles[t]);
    }
}

} // namespace

// Reads the states that the clipping calls change. It has to run before the first of them, or
// Restore would bring back clipping values instead of the caller's.
Vector_StencilStates Vector_StencilStates::Current() {
    Vector_StencilStates s;
    s.reference = g_GPUState.GetRenderState(kGPUStencilRef);
    s.enable = g_GPUState.GetRenderState(kGPUStencilEnable);
    s.function = g_GPUState.GetRenderState(kGPUStencilFunc);
    s.pass = g_GPUState.GetRenderState(kGPUStencilPass);
    s.colour_write = g_GPUState.GetRenderState(kGPUColourWriteEnable);
    s.z_write = g_GPUState.GetRenderState(kGPUZWriteEnable);
    return s;
}

// Writes back the same states that Current reads. A state added to one must be added to the other.
void Vector_StencilStates::Restore() const {
    g_GPUState.SetRenderState(kGPUStencilRef, reference);
    g_GPUState.SetRenderState(kGPUStencilEnable, enable);
    g_GPUState.SetRenderState(kGPUStencilFunc, function);
    g_GPUState.SetRenderState(kGPUStencilPass, pass);
    g_GPUState.SetRenderState(kGPUColourWriteEnable, colour_write);
    g_GPUState.SetRenderState(kGPUZWriteEnable, z_write);
}

// Starts drawing a clip shape into the stencil alone. Each pixel it covers passes the test and is
// counted up, or down when the clip is removed, while colour and depth writes are off so that the
// shape stays invisible. The counting relies on a stencil of 0 where the frame begins.
void Vector_StencilBeginClip(bool removing) {
    g_GPUState.SetRenderState(kGPUStencilEnable, 1);
    g_GPUState.SetRenderState(kGPUStencilFunc, kCompareAlways);
    g_GPUState.SetRenderState(kGPUStencilPass, removing ? kStencilDecrement : kStencilIncrement);
    g_GPUState.SetRenderState(kGPUColourWriteEnable, 0);
    g_GPUState.SetRenderState(kGPUZWriteEnable, 0);
}

// Limits later drawing to pixels whose count equals the number of active clips. With two clips, a
// pixel inside both holds 2 and passes, while one inside a single clip holds 1 and fails. The
// stencil is kept as it is, so ordinary shapes do not disturb the counts.
void Vector_StencilEndClip(int32_t depth, const Vector_StencilStates& found) {
    g_GPUState.SetRenderState(kGPUStencilRef, depth);
    g_GPUState.SetRenderState(kGPUStencilFunc, kCompareEqual);
    g_GPUState.SetRenderState(kGPUStencilPass, kStencilKeep);
    g_GPUState.SetRenderState(kGPUColourWriteEnable, found.colour_write);
    g_GPUState.SetRenderState(kGPUZWriteEnable, found.z_write);
}

// Splits 0xAARRGGBB. FromScript reads the opposite order of red and blue, so the two cannot stand
// in for each other.
Vector_Colour Vector_Colour::FromDevice(uint32_t argb) {
    Vector_Colour out;
    out.channel[VECTOR_BLUE] = int32_t(argb & 0xFFu);
    out.channel[VECTOR_GREEN] = int32_t(argb >> 8 & 0xFFu);
    out.channel[VECTOR_RED] = int32_t(argb >> 16 & 0xFFu);
    out.channel[VECTOR_ALPHA] = int32_t(argb >> 24);
    return out;
}

// Red is in the low byte here: 0x0000FF is pure red, where FromDevice would read blue. The top
// byte of the colour is ignored, and alpha is taken as given, without clamping.
Vector_Colour Vector_Colour::FromScript(uint32_t colour, int32_t alpha) {
    Vector_Colour out;
    out.channel[VECTOR_RED] = int32_t(colour & 0xFFu);
    out.channel[VECTOR_GREEN] = int32_t(colour >> 8 & 0xFFu);
    out.channel[VECTOR_BLUE] = int32_t(colour >> 16 & 0xFFu);
    out.channel[VECTOR_ALPHA] = alpha;
    return out;
}

// Returns how many shape units make `level` pixels on screen. It projects the shape's origin and
// the unit points on both axes and measures how far apart they land in the viewport.
float Vector_FringeWidth(const Vector_Matrix& transform, float level) {
    const gfx::DeviceMatrix& wvp = g_GRTransform.matrices[kMatrixWorldViewProjection];
    // The placement transform as a 4 x 4 row-vector matrix, then world, view and projection.
    auto project = [&](float x, float y, float* px, float* py) {
        const float tx = transform.X(x, y), ty = transform.Y(x, y);
        // Shapes lie in the plane z = 0, so the matrix's third row plays no part.
        const float cx = tx * wvp.m[0][0] + ty * wvp.m[1][0] + wvp.m[3][0];
        const float cy = tx * wvp.m[0][1] + ty * wvp.m[1][1] + wvp.m[3][1];
        const float cw = tx * wvp.m[0][3] + ty * wvp.m[1][3] + wvp.m[3][3];
        *px = cw != 0.0f ? cx / cw : cx;
        *py = cw != 0.0f ? cy / cw : cy;
    };
    float ox, oy, xx, xy, yx, yy;
    project(0.0f, 0.0f, &ox, &oy);
    project(1.0f, 0.0f, &xx, &xy);
    project(0.0f, 1.0f, &yx, &yy);
    const float width = float(g_GRTransform.viewport.width), height = float(g_GRTransform.viewport.height);
    // Both axes are measured because scaling may differ between them. The longer one counts, so
    // under uneven scaling the fringe is thinner than `level` along the other axis.
    const float along_x = std::hypot((xx - ox) * width, (xy - oy) * height);
    const float along_y = std::hypot((yx - ox) * width, (yy - oy) * height);
    // Clip space spans 2 across the viewport: half the length is screen pixels per shape unit.
    const float pixels = std::max(along_x, along_y) * 0.5f;
    // Zero, NaN and infinite scales all end here. The width of 0 puts the fringe points on the
    // outline itself instead of dividing by a useless scale.
    if (!(pixels > 0.0f) || !std::isfinite(pixels)) return 0.0f;
    // In a viewport 800 wide, a unit step of 0.01 in clip space is 0.01 * 800 * 0.5 = 4 pixels, so
    // a level of 1 gives a width of 0.25 shape units.
    return level / pixels;
}

// Chooses a fixed point, the top left corner of page entry 0, for solid fills to sample when a
// shader is in use. The page fields are written only together with `textured`, so they must not be
// read while it is false.
void Vector_UsePageTexture(const CSprite& sprite, bool shader, Vector_ShapeDraw* draw) {
    draw->textured = false;
    if (!shader) return;
    const TPageEntry* entry = nullptr;
    const STextureEntry* texture = nullptr;
    if (!PageEntry(sprite, 0, &entry, &texture)) return;
    draw->textured = true;
    draw->page_texture = texture->texture;
    draw->page_u = float(entry->x) * texture->texel_width;
    draw->page_v = float(entry->y) * texture->texel_height;
}

// Draws the meshes in stored order, each with its fill before its stroke, so the stroke lies on
// top. Items that are not shapes draw nothing.
void Vector_DrawVectorFrame(const CSprite& sprite, const Vector_Item& item, const Vector_ShapeDraw& draw) {
    if (item.type != VECTOR_ITEM_SHAPE) return;
    for (const Vector_Subshape& subshape : item.subshapes) {
        for (const Vector_Mesh& mesh : subshape.meshes) {
            if (mesh.fill_index >= 0 && !mesh.fill_triangles.empty()) {
                const Part fill{mesh.fill_points, mesh.fill_triangles, mesh.fill_edges, mesh.fill_offsets, false};
                // Only the lower bound of the index is tested above; the data must keep it below
                // the number of fills. The same holds for line colours.
                DrawPart(fill, nullptr, draw, sprite, &subshape.fills[size_t(mesh.fill_index)]);
            }
            if (mesh.line_index >= 0 && !mesh.stroke_triangles.empty()) {
                const Part stroke{mesh.stroke_points, mesh.stroke_triangles, mesh.stroke_edges, mesh.stroke_offsets,
                                  true};
                // A stroke is painted like a solid fill of its line colour.
                Vector_Fill line;
                line.kind = VECTOR_FILL_SOLID;
                line.colour = subshape.line_colours[size_t(mesh.line_index)];
                Paint paint;
                // The result can be ignored, since a solid fill succeeds on every path through
                // FillPaint.
                FillPaint(sprite, line, draw, &paint);
                DrawPart(stroke, &paint, draw, sprite, nullptr);
            }
        }
    }
}

// --- frames -----------------------------------------------------------------------------------

namespace {

// What the placements of one frame have in common. DrawVector fills it once, and DrawVectorShape
// combines it with each placement's own matrix and colour transform.
struct FrameDraw {
    Vector_Matrix frame; // T
    Vector_Matrix fill_space;
    Vector_Colour colour, outer;
    Vector_DrawOptions options;
};

void DrawVectorShape(const CSprite& sprite, const Vector_Placement& placement, const FrameDraw& frame, bool antialias) {
    Vector_ShapeDraw draw;
    // The placement's matrix acts first, moving the shape within the sprite, and the frame's
    // matrix then takes it to the target position.
    draw.transform = Vector_Matrix::Multiply(placement.matrix, frame.frame);
    draw.fill_space = frame.fill_space;
    draw.antialias = antialias;
    // The width depends on the combined matrix, so it is worked out anew for each placement.
    // Without anti-aliasing no fringe is built and the value goes unused.
    draw.fringe = antialias ? Vector_FringeWidth(draw.transform, frame.options.level) : 1.0f;
    draw.colour = frame.colour;
    draw.outer = frame.outer;
    // These point into the placement, which must therefore live until the drawing below has
    // finished.
    draw.multiply = placement.multiply;
    draw.add = placement.add;
    draw.outer_add = placement.outer_add;
    Vector_UsePageTexture(sprite, frame.options.shader, &draw);
    if (placement.draw == 0) return;
    Vector_DrawVectorFrame(sprite, sprite.vector_items[size_t(placement.item)], draw);
}

} // namespace

// Saves the sampler and stencil states, builds the frame's transform and colours, then walks the
// display list while keeping a stack of active clips. Whatever is left on the stack is removed
// before the saved states return.
void CSprite::DrawVector(int32_t frame, float x_origin, float y_origin, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha, const Vector_DrawOptions& options) {
    if (!HasVectorData() || vector_frames->frames.empty()) return;
    const int32_t address_u = g_GPUState.GetSamplerState(0, kGPUAddressU);
    const int32_t address_v = g_GPUState.GetSamplerState(0, kGPUAddressV);
    const Vector_StencilStates found = Vector_StencilStates::Current();

    // The frame number is wrapped by the frame count; the test for an empty list above ensures
    // that there is at least one frame.
    const Vector_Frame& shown =
        vector_frames->frames[size_t(Sprite_WrapFrame(frame, int32_t(vector_frames->frames.size())))];
    // The order matters: subtract the origin in shape units, scale to pixels, rotate, then move. A
    // point 10 pixels right of the origin, with xscale 2 and angle 0, lands at x + 20.
    FrameDraw draw;
    // The origin (in pixels) lands on (x, y).
    draw.frame = Vector_Matrix::Multiply(
        Vector_Matrix::Multiply(Vector_Matrix::Translation(-x_origin / kVectorUnit, -y_origin / kVectorUnit),
                                Vector_Matrix::Scaling(kVectorUnit * xscale, kVectorUnit * yscale)),
        Vector_Matrix::Multiply(Vector_Matrix::RotationZ(angle), Vector_Matrix::Translation(x, y)));
    draw.fill_space = Vector_Matrix::Multiply(Vector_Matrix::Scaling(1.0f / 32768.0f, 1.0f / 32768.0f),
                                              Vector_Matrix::Translation(0.5f, 0.5f));
    draw.colour = Vector_Colour::FromDevice(GR_Colour_ToARGBf(colour, alpha));
    // The same colour as the draw colour but with alpha 0, so the fringe fades out without
    // shifting in hue.
    draw.outer = Vector_Colour::FromScript(colour, 0);
    draw.options = options;

    // The active clipping placements, innermost last (kept between calls so that drawing does
    // not allocate; frames are not drawn from inside frames).
    static std::vector<const Vector_Placement*> stack;
    stack.clear();
    // Removes one clip by drawing its shape again with the count going down. It is erased first,
    // so the stack's size is already the new depth: going from two clips to one, pixels inside
    // both fall from 2 to 1 and are compared with 1.
    auto take_off = [&](size_t at) {
        const Vector_Placement* clip = stack[at];
        stack.erase(stack.begin() + ptrdiff_t(at));
        Vector_StencilBeginClip(true);
        // Drawn without anti-aliasing, as it was when the clip was added, so that the same pixels
        // are counted down as were counted up.
        DrawVectorShape(*this, *clip, draw, false);
        Vector_StencilEndClip(int32_t(stack.size()), found);
    };
    for (const Vector_Placement& placement : shown.placements) {
        // Goes from the innermost clip outwards, so erasing one does not shift those still to be
        // visited. A clip with clip_depth 5 still holds for a placement at depth 5 and is taken
        // off before one at depth 6.
        for (size_t at = stack.size(); at-- > 0;)
            if (stack[at]->clip_depth < placement.depth) take_off(at);
        if (placement.clip_depth >= 1) {
            // Pushed before the stencil calls, so that the size given to Vector_StencilEndClip
            // counts this clip too.
            stack.push_back(&placement);
            Vector_StencilBeginClip(false);
            DrawVectorShape(*this, placement, draw, false);
            Vector_StencilEndClip(int32_t(stack.size()), found);
            continue;
        }
        // Vector_StencilEndClip leaves the test enabled, so it is switched off here once no clip
        // remains. This also covers a frame without clips that starts with the caller's stencil
        // test on.
        if (stack.empty()) g_GPUState.SetRenderState(kGPUStencilEnable, 0);
        DrawVectorShape(*this, placement, draw, options.antialias);
    }
    while (!stack.empty()) take_off(stack.size() - 1);

    // Gradient and bitmap fills may have changed the addressing. By now the loop above has drawn
    // each remaining clip off, so the counts are back where the frame found them.
    g_GPUState.SetSamplerState(0, kGPUAddressU, address_u);
    g_GPUState.SetSamplerState(0, kGPUAddressV, address_v);
    found.Restore();
}

// Works out a grid of tiles covering the area and draws the whole frame once for each, without
// rotation. An axis that is not tiled has a single row or column at the given position.
void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tile_x, bool tile_y,
                              float area_left, float area_top, float area_width, float area_height, uint32_t colour,
                              float alpha, const Vector_DrawOptions& options) {
    if (xscale == 0.0f || yscale == 0.0f) return;
    const float tile_width = std::fabs(xscale) * float(width), tile_height = std::fabs(yscale) * float(height);
    // Written as negated comparisons so that NaN is refused along with zero sizes; the tile sizes
    // divide further down.
    if (!(tile_width > 0.0f) || !(tile_height > 0.0f)) return;
    // The distance from a tile's left (top) edge to its origin. A negative scale mirrors the tile:
    // with width 32, origin 8 and scale -1 it is -8 + 32 = 24.
    float u = float(origin_x) * xscale, v = float(origin_y) * yscale;
    if (u < 0.0f) u += tile_width;
    if (v < 0.0f) v += tile_height;
    // The first tile's left (top) edge: at or before the area's start, on the grid through the
    // position. A direction that is not tiled keeps its position.
    auto start = [](bool tiled, float position, float offset, float area, float tile) {
        if (!tiled) return position - offset;
        // With position 100, offset 10, area start 0 and tile 32, the remainder of 90 is 26, and
        // 26 - 32 = -6 is the first edge. A remainder of 0 stays, as the tile then starts exactly
        // at the area.
        float f = Math_FloorMod(position - area - offset, tile);
        if (f > 0.0f) f -= tile;
        return area + f;
    };
    const float left = start(tile_x, x, u, area_left, tile_width);
    const float top = start(tile_y, y, v, area_top, tile_height);
    // The extra column makes up for the first tile starting before the area. For an area of 100
    // and tiles of 32 that is 4 + 1 = 5, reaching from -6 to 154. Doubles hold even huge counts
    // until the limit below is checked.
    const double columns = tile_x ? std::ceil(double(area_width) / tile_width) + 1.0 : 1.0;
    const double rows = tile_y ? std::ceil(double(area_height) / tile_height) + 1.0 : 1.0;
    // A scale so small that the area takes more tiles than any screen shows draws nothing.
    constexpr double kMostTiles = 1 << 20;
    // The negated tests also refuse NaN, and the limit keeps both counts small enough for the
    // int32_t casts in the loops.
    if (!(columns >= 1.0) || !(rows >= 1.0) || columns * rows > kMostTiles) return;
    // DrawVector places the sprite's origin, not its edge, so u and v are added back to the edges
    // found above.
    for (int32_t row = 0; row < int32_t(rows); ++row)
        for (int32_t column = 0; column < int32_t(columns); ++column)
            DrawVector(frame, float(origin_x), float(origin_y), u + left + float(column) * tile_width,
                       v + top + float(row) * tile_height, xscale, yscale, 0.0f, colour, alpha, options);
}
