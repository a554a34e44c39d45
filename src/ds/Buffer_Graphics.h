// What buffers use of the graphics layer: surfaces (their size and 32-bit pixels) and the
// script vertex buffers (their bytes, vertex count, frozen flag and format), reached through
// ds's hooks (Ds_Hooks().surfaces, .vertices); without them no surface and no vertex buffer
// exists.
#pragma once

#include <cstdint>

struct BufferSurfaceAccess {
    // False when the surface does not exist.
    bool (*SurfaceSize)(int surface, int* width, int* height);
    // Reads width * height pixels (4 bytes each, rows packed) into `pixels`; false when the
    // surface's texture gives no pixels.
    bool (*ReadPixels)(int surface, uint8_t* pixels);
    // Writes width * height packed pixels into the surface's texture.
    void (*WritePixels)(int surface, const uint8_t* pixels);
};

struct BufferVertexSource {
    const uint8_t* data;
    int vertexCount;
    bool frozen;
    int formatId; // -1 before a format is known
};

struct BufferVertexAccess {
    // False when no vertex buffer has the id.
    bool (*GetVertexBuffer)(int id, BufferVertexSource* out);
    // The vertex size in bytes of the format, or -1 when no such format exists.
    int (*VertexSize)(int formatId);
};

bool Buffer_SurfaceExists(int surface);
// False when the vertex buffer does not exist.
bool Buffer_GetVertexBuffer(int id, BufferVertexSource* out);
// -1 when the format does not exist.
int Buffer_VertexSize(int formatId);
