/*
 * Answers the size and count questions behind drawing, locking and vertex setup: vertices against
 * primitives, and bytes per pixel, per vertex and per vertex element. The functions keep no state
 * and work from their arguments alone.
 */
#include "gfx/device/Device_Types.h"

namespace gfx {

// Whole-number division drops an incomplete primitive: 8 vertices of a triangle list give 2.
// Strips and fans can go below zero, as 1 vertex of a triangle strip gives -1.
int32_t PrimitiveCountFor(PrimitiveKind kind, int32_t vertexCount) {
    switch (kind) {
    case PrimitiveKind::PointList:
        return vertexCount;
    case PrimitiveKind::LineList:
        return vertexCount / 2;
    case PrimitiveKind::LineStrip:
        return vertexCount - 1;
    case PrimitiveKind::TriangleList:
        return vertexCount / 3;
    case PrimitiveKind::TriangleStrip:
    case PrimitiveKind::TriangleFan:
        return vertexCount - 2;
    }
    return 0;
}

int32_t VertexCountFor(PrimitiveKind kind, int32_t primitiveCount) {
    // Without this test a triangle strip of 0 primitives would count 2 vertices.
    if (primitiveCount <= 0) return 0;
    switch (kind) {
    case PrimitiveKind::PointList:
        return primitiveCount;
    case PrimitiveKind::LineList:
        return primitiveCount * 2;
    case PrimitiveKind::LineStrip:
        return primitiveCount + 1;
    case PrimitiveKind::TriangleList:
        return primitiveCount * 3;
    case PrimitiveKind::TriangleStrip:
    case PrimitiveKind::TriangleFan:
        return primitiveCount + 2;
    }
    return 0;
}

int32_t BytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::A4R4G4B4:
    case PixelFormat::D16:
    case PixelFormat::R16F:
        return 2;
    case PixelFormat::Unknown:
        return 0;
    default:
        return 4;
    }
}

int32_t FvfStride(uint32_t fvf) {
    // Position, colour and uv add up to 12 + 4 + 8 = 24 bytes.
    int32_t stride = 0;
    if (fvf & kFvfXyz) stride += 12;
    if (fvf & kFvfNormal) stride += 12;
    if (fvf & kFvfDiffuse) stride += 4;
    if (fvf & kFvfTex1) stride += 8;
    return stride;
}

int32_t VertexElementSize(VertexElementType type) {
    switch (type) {
    case VertexElementType::Float1:
        return 4;
    case VertexElementType::Float2:
        return 8;
    case VertexElementType::Float3:
        return 12;
    case VertexElementType::Float4:
        return 16;
    case VertexElementType::Colour:
    case VertexElementType::UByte4:
        return 4;
    }
    return 0;
}

DeviceMatrix DeviceMatrix::Identity() {
    DeviceMatrix result{};
    for (int i = 0; i < 4; ++i) result.m[i][i] = 1.0f;
    return result;
}

} // namespace gfx
