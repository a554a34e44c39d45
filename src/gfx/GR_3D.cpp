/*
 * Gathers the vertices of one primitive in a single static array and hands them over as a block,
 * to the recorder if one is set and otherwise to the batch. A primitive is begun, fed vertices and
 * ended; when the array reaches its limit on the way, the full piece is submitted and the next one
 * starts with the vertices it shares. All of this lives in one global, so primitives cannot nest:
 * beginning another drops whatever was not yet submitted. The recorder is not reset by a new
 * primitive.
 */
#include "gfx/GR_3D.h"

#include "core/Error_Runtime.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Model_Recorder.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"

#include <cstring>

namespace {

struct Primitive3D {
    GR_Vertex36 vertices[kPrim3DMaxVertices];
    int32_t count = 0;
    int32_t kind = 0;
    int32_t limit = kPrim3DMaxVertices;
    int32_t texture = -1;        // texture id, -1 for none
    TPageEntry* entry = nullptr; // when the texture was given as a page entry
    float pageWidth = 1.0f, pageHeight = 1.0f;
    GraphicsRecorder* recorder = nullptr;
} g_Prim;

bool ValidKind(int32_t kind) {
    return kind >= 1 && kind <= 6;
}

uint32_t DrawColour() {
    // Bit 0 is the lowest bit of blue and serves as the marker: 0xFF102031 becomes 0xFF102030.
    // OwnColour sets the same bit, so a vertex with its own colour cannot equal the draw colour
    // even when the two were the same before.
    return GR_Draw_GetDeviceColour() & ~1u;
}

uint32_t OwnColour(uint32_t colour, float alpha) {
    return GR_Colour_ToARGBf(colour, alpha) | 1u;
}

// Writes one vertex at the end of the array, mapping texture coordinates into the page of an
// entry; the caller has made room.
void Put(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour) {
    if (const TPageEntry* entry = g_Prim.entry) {
        // Scales the coordinate to the entry's width in pixels, adds the entry's position and
        // divides by the page width. With width 64 at x 128 on a 256 page, u = 0.5 gives (32 +
        // 128) / 256 = 0.625.
        u = float(double(u) * double(entry->target_width) + double(entry->x)) / g_Prim.pageWidth;
        v = float(double(v) * double(entry->target_height) + double(entry->y)) / g_Prim.pageHeight;
    }
    g_Prim.vertices[g_Prim.count++] = GR_Vertex36{x, y, z, nx, ny, nz, colour, u, v};
}

void Append(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour) {
    // Continuing leaves at most three vertices in the array, so Put has room afterwards.
    if (g_Prim.count >= g_Prim.limit) GR_3D_PrimContinue();
    Put(x, y, z, nx, ny, nz, u, v, colour);
}

void Submit() {
    int32_t count = g_Prim.count;
    // The count is left as it is; both callers set it after submitting.
    if (!ValidKind(g_Prim.kind) || count < 1) return;
    if (g_Prim.recorder) {
        g_Prim.recorder->AddPrims(g_Prim.kind, count, g_Prim.vertices);
        return;
    }
    // 36 is the layout code as well as the vertex size. When nothing can be reserved the result is
    // null and the vertices are dropped.
    void* target = GR_Batch_Alloc(g_Prim.kind, GR_Texture_Get(g_Prim.texture), 36, count);
    if (target) std::memcpy(target, g_Prim.vertices, sizeof(GR_Vertex36) * size_t(count));
}

} // namespace

void GR_3D_PrimBegin(int32_t kind, int64_t texture) {
    g_Prim.count = 0;
    g_Prim.kind = kind;
    // 999 is 333 whole triangles, so a cut triangle list ends between triangles; 1000 would split
    // one.
    g_Prim.limit = kind == 4 ? kPrim3DMaxVertices - 1 : kPrim3DMaxVertices;
    g_Prim.texture = -1;
    g_Prim.entry = nullptr;
    TextureValue value = GR_TextureValue_ResolveOrError(texture);
    switch (value.kind) {
    case TextureValueKind::Illegal:
        // Kind 0 fails ValidKind, so the vertex calls and the end call that follow still work but
        // nothing is drawn or recorded.
        g_Prim.kind = 0; // collects, but submits nothing
        return;
    case TextureValueKind::None:
        return;
    case TextureValueKind::Texture:
        g_Prim.texture = value.texture;
        return;
    case TextureValueKind::PageEntry: {
        g_Prim.entry = value.entry;
        g_Prim.texture = value.texture;
        const STexture* page = GR_Texture_Get(value.texture);
        // A page without a usable size leaves the coordinates as they are.
        g_Prim.pageWidth = page && page->width > 0 ? float(page->width) : 1.0f;
        g_Prim.pageHeight = page && page->height > 0 ? float(page->height) : 1.0f;
        // Clearing the entry makes Put skip the mapping; the texture id set above is still used.
        if (!page || page->width <= 0 || page->height <= 0) g_Prim.entry = nullptr;
        return;
    }
    }
}

void GR_3D_Vertex(float x, float y, float z) {
    Append(x, y, z, 0, 0, 0, 0, 0, DrawColour());
}

void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha) {
    Append(x, y, z, 0, 0, 0, 0, 0, OwnColour(colour, alpha));
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v) {
    Append(x, y, z, 0, 0, 0, u, v, DrawColour());
}

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha) {
    Append(x, y, z, 0, 0, 0, u, v, OwnColour(colour, alpha));
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    Append(x, y, z, nx, ny, nz, 0, 0, DrawColour());
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha) {
    Append(x, y, z, nx, ny, nz, 0, 0, OwnColour(colour, alpha));
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Append(x, y, z, nx, ny, nz, u, v, DrawColour());
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha) {
    Append(x, y, z, nx, ny, nz, u, v, OwnColour(colour, alpha));
}

void GR_3D_PushBlockVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    // Checks the array size and not the kind's limit, and drops the vertex where Append would cut
    // the primitive.
    if (g_Prim.count >= kPrim3DMaxVertices) return;
    Put(x, y, z, nx, ny, nz, u, v, DrawColour());
}

void GR_3D_PrimEnd() {
    Submit();
    g_Prim.count = 0;
}

void GR_3D_PrimContinue() {
    const int32_t count = g_Prim.count;
    const GR_Vertex36* v = g_Prim.vertices;
    // Copied out first, because the kept vertices then move to the front of the array they came
    // from.
    GR_Vertex36 kept[3];
    int32_t keep = 0;
    switch (g_Prim.kind) {
    case 3: // line strip: the last vertex
        if (count >= 1) kept[keep++] = v[count - 1];
        break;
    case 5: // triangle strip: the last two in order; after an odd count the second-to-last twice
        if (count >= 2) {
            // Winding alternates along a strip. After 5 vertices the next triangle is an odd one,
            // so keeping v3, v3, v4 puts an empty triangle first and the next real one in an odd
            // place again. After 4 vertices, v2 and v3 are enough.
            if (count % 2 == 1) kept[keep++] = v[count - 2];
            kept[keep++] = v[count - 2];
            kept[keep++] = v[count - 1];
        }
        break;
    case 6: // triangle fan: the centre and the last vertex
        // A fan's triangles all share the first vertex, so it has to lead the next piece too.
        if (count >= 2) {
            kept[keep++] = v[0];
            kept[keep++] = v[count - 1];
        }
        break;
    default: // lists keep nothing
        break;
    }
    // Submits the whole piece before the array and the count are overwritten.
    Submit();
    std::memcpy(g_Prim.vertices, kept, sizeof(GR_Vertex36) * size_t(keep));
    g_Prim.count = keep;
}

int32_t GR_3D_PrimCount() {
    return g_Prim.count;
}

void GR_3D_SetRecorder(GraphicsRecorder* recorder) {
    g_Prim.recorder = recorder;
}

GraphicsRecorder* GR_3D_Recorder() {
    return g_Prim.recorder;
}
