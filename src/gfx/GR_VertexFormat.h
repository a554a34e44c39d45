// Vertex formats that scripts describe: lists of typed elements (positions, colours, texture
// coordinates, normals, raw floats, bytes), each finished format with its id, stride, element
// offsets and device vertex declaration.
//
// A format's id is 0x1000000 | serial (the serial counts the formats finished since start and
// is never reused), which tells user formats from the batch's fixed layouts. Finished formats
// live in a table of 128 hash chains keyed by id, with a one-entry cache of the last one found.
// One format at a time is under construction.
#pragma once

#include "gfx/device/Device_Interface.h"

#include <cstdint>
#include <vector>

// Element types: 1 float1, 2 float2, 3 float3, 4 float4, 5 colour (0xAARRGGBB), 6 ubyte4.
enum VertexElementKind : int32_t {
    kVertexFloat1 = 1,
    kVertexFloat2 = 2,
    kVertexFloat3 = 3,
    kVertexFloat4 = 4,
    kVertexColour = 5,
    kVertexUByte4 = 6,
};
// Element usages 1..14.
enum VertexElementUsage : int32_t {
    kUsagePosition = 1,
    kUsageColour = 2,
    kUsageNormal = 3,
    kUsageTexCoord = 4,
    kUsageBlendWeight = 5,
    kUsageBlendIndices = 6,
    kUsagePointSize = 7,
    kUsageTangent = 8,
    kUsageBinormal = 9,
    kUsageTessFactor = 10,
    kUsagePositionT = 11,
    kUsageFog = 12,
    kUsageDepth = 13,
    kUsageSample = 14,
};
constexpr int32_t kVertexFormatMaxElements = 32;
constexpr int32_t kVertexFormatIdBit = 0x1000000;

// Bytes and 4-byte components of an element type; 0 for a type outside 1..6.
int32_t VertexElement_Size(int32_t type);
int32_t VertexElement_Components(int32_t type);

struct SVertexElement {
    int32_t offset; // bytes from the vertex start
    int32_t type;
    int32_t usage;
    uint32_t bit; // 1 << the element's position
};

struct SVertexFormat {
    int32_t id = -1;
    std::vector<SVertexElement> elements;
    gfx::DeviceVertexDeclaration* native = nullptr; // null when its creation failed
    uint32_t bits = 0;
    int32_t stride = 0;
    uint32_t usageMask = 0;

    int32_t ElementCount() const { return int32_t(elements.size()); }
    void AddElement(int32_t type, int32_t usage, uint32_t bit);
    // Makes the device declaration; on failure a line on the debug console and none.
    void CreateNative();
    void ReleaseNative();
    // Reverses the byte order of every 4-byte component of `count` vertices from byte `offset`
    // of `data` (`size` bytes, negative when unknown: taken linearly). With `wrap` the vertices
    // run round the buffer; without, they stop at its end.
    void ByteSwap(uint8_t* data, int32_t count, int32_t offset, int32_t size, bool wrap) const;
};

// The format of an id, or null.
SVertexFormat* VertexFormat_Find(int32_t id);

// Construction. The adders refuse without a format under construction or after 32 elements.
enum class VertexFormatAdd { Added, NotBuilding, TooMany };
bool VertexFormat_IsBuilding();
void VertexFormat_Begin();
VertexFormatAdd VertexFormat_Add(int32_t type, int32_t usage);
// Finishes the format under construction: its id, or -1 when none is under construction.
int32_t VertexFormat_End();

// Flushes the batch (it may hold vertices of the format), then removes the format; an unknown
// id does nothing.
void VertexFormat_Delete(int32_t id);
// Shutdown: every format removed (the format under construction too).
void VertexFormat_DeleteAll();
