// The user primitive behind draw_primitive_begin, the draw_vertex family and
// draw_primitive_end: up to 1001 vertices kept between the begin and the end, then handed to the
// batch in one reservation. The buffer keeps its contents after the end; the next begin resets it.
#include "gfx/GR_Primitive.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"

#include <algorithm>
#include <cstring>

namespace {

struct UserPrimitiveData {
    GR_QuadVertex vertices[kPrimMaxVertices];
    int32_t count = 0;
    int32_t kind = 0;
    int32_t texture = -1;
    TPageEntry* entry = nullptr;
    float texelWidth = 1.0f, texelHeight = 1.0f; // 1 / the page's size in pixels
};
UserPrimitiveData g_UserPrim;

// Maps u and v into the page entry's place on its page; without an entry they stay as given.
void MapUV(float* u, float* v) {
    const TPageEntry* entry = g_UserPrim.entry;
    if (!entry) return;
    *u = (float(entry->target_width) * *u + float(entry->x)) * g_UserPrim.texelWidth;
    *v = (float(entry->target_height) * *v + float(entry->y)) * g_UserPrim.texelHeight;
}

void Append(float x, float y, uint32_t colour, float u, float v) {
    // Vertices past the buffer are dropped without a message.
    if (g_UserPrim.count >= kPrimMaxVertices) return;
    g_UserPrim.vertices[g_UserPrim.count++] = GR_QuadVertex{x, y, g_GRTransform.depth, colour, u, v};
}

// Primitives a count of vertices makes; 0 for a kind the batch does not know.
int32_t PrimitivesOf(int32_t kind, int32_t count) {
    switch (kind) {
    case 1:
        return count;
    case 2:
        return count / 2;
    case 3:
        return count - 1;
    case 4:
        return count / 3;
    case 5:
    case 6:
        return count - 2;
    default:
        return 0;
    }
}

// Vertices a whole number of list primitives uses (strips and fans use them all).
bool LeavesPartialPrimitive(int32_t kind, int32_t count) {
    return (kind == 2 && count % 2 != 0) || (kind == 4 && count % 3 != 0);
}

} // namespace

void GR_Prim_Begin(int32_t kind, int64_t texture) {
    g_UserPrim.count = 0;
    g_UserPrim.kind = kind;
    g_UserPrim.texture = -1;
    g_UserPrim.entry = nullptr;
    g_UserPrim.texelWidth = g_UserPrim.texelHeight = 1.0f;
    TextureValue value = GR_TextureValue_ResolveOrError(texture);
    switch (value.kind) {
    case TextureValueKind::Illegal:
    case TextureValueKind::None:
        return;
    case TextureValueKind::Texture:
        g_UserPrim.texture = value.texture;
        return;
    case TextureValueKind::PageEntry:
        g_UserPrim.entry = value.entry;
        g_UserPrim.texture = value.texture;
        if (const STextureEntry* page = GR_Texture_Entry(value.texture)) {
            g_UserPrim.texelWidth = page->texel_width;
            g_UserPrim.texelHeight = page->texel_height;
        }
        return;
    }
}

void GR_Prim_Vertex(float x, float y) {
    Append(x, y, GR_Draw_GetDeviceColour(), 0.0f, 0.0f);
}

void GR_Prim_VertexColour(float x, float y, uint32_t colour, float alpha) {
    Append(x, y, GR_Colour_ToARGB(colour, GR_Alpha_ToByte(alpha)), 0.0f, 0.0f);
}

void GR_Prim_VertexTexture(float x, float y, float u, float v) {
    MapUV(&u, &v);
    Append(x, y, GR_Draw_GetDeviceColour(), u, v);
}

void GR_Prim_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
    MapUV(&u, &v);
    Append(x, y, GR_Colour_ToARGB(colour, GR_Alpha_ToByte(alpha)), u, v);
}

void GR_Prim_End() {
    const int32_t count = g_UserPrim.count;
    if (PrimitivesOf(g_UserPrim.kind, count) < 1) return;
    STexture* texture = GR_Texture_Exists(g_UserPrim.texture) ? GR_Texture_Get(g_UserPrim.texture) : nullptr;
    void* out = GR_Batch_Alloc(g_UserPrim.kind, texture, 24, count);
    if (!out) return;
    std::memcpy(out, g_UserPrim.vertices, sizeof(GR_QuadVertex) * size_t(count));
    // A list left with a partial primitive is drawn at once, so that the stray vertices cannot
    // pair up with the next shape's in the same batch.
    if (LeavesPartialPrimitive(g_UserPrim.kind, count)) GR_Batch_Flush();
}

int32_t GR_Prim_Count() {
    return g_UserPrim.count;
}
