// The vertex batch every 2D and 3D drawing operation writes into. Consecutive primitives of the
// same kind, texture and vertex layout with no state change between them become one draw call;
// a change of any of these, a full buffer, or the frame end draws what was collected. Strips
// and fans are never extended. Vertices reach the device through one shared dynamic buffer
// (filled front to back, restarted with a discard when full), a pool of buffers per layout, or
// system memory, chosen at start-up.
#pragma once

#include "gfx/Colour_Convert.h"

#include "gfx/device/Device_Interface.h"

#include <cstdint>

struct STexture;

enum BatchMethod : int32_t {
    kBatchMethodShared = 0,
    kBatchMethodPool = 1,
    kBatchMethodNoBuffer = 2,
};

// A user vertex format id carries this bit; its stride and declaration come from the vertex
// formats the scripts define.
constexpr uint32_t kUserVertexFormatBit = 0x1000000;
struct SUserVertexFormat {
    int32_t stride = 0;
    gfx::DeviceVertexDeclaration* declaration = nullptr;
};
using UserVertexFormatLookup = bool (*)(uint32_t formatId, SUserVertexFormat* out);
void GR_Batch_SetUserFormatLookup(UserVertexFormatLookup lookup);

uint32_t GR_FVF_FromVertexSize(int32_t size);
int32_t GR_FVF_GetStride(uint32_t format);

// Reserves `count` vertices of a primitive kind drawn with a texture record and a layout (16, 24,
// 36, or a user format id); returns where to write them. Null only for a count below 1 or a
// layout without a stride. The caller writes exactly `count` vertices.
void* GR_Batch_Alloc(int32_t kind, STexture* texture, int32_t layout, int32_t count);
// Reserves `quads` quads of a triangle list, six vertices each, which the caller writes as the
// corners 0, 1, 2, 2, 3, 0 of each quad (the fourth vertex equal to the third, the sixth to the
// first). A batch made only of such quads is handed to the device as a quad list, which it may
// draw from four vertices a quad; it draws the same pixels.
void* GR_Batch_AllocQuads(STexture* texture, int32_t layout, int32_t quads);
void GR_Batch_Unreserve(int32_t count);
void GR_Batch_Flush();
void GR_Batch_DrawPrims(int32_t kind, int32_t count, const uint8_t* base, int32_t layout);
void GR_Batch_EndFrame();
// The batch forgets a record that is being freed or evicted (it is drawn first if pending).
void GR_Batch_ForgetTexture(const STexture* record);

void GR_Batch_SetMethod(int32_t method);
int32_t GR_Batch_GetMethod();
// With the frame-end driver workaround, pooled buffers are not refilled within a frame.
void GR_Batch_SetFrameEndWorkaround(bool on);
int32_t GR_Batch_MaxVertices();
int32_t GR_Batch_MaxBytes();

struct SBatchStatistics {
    int32_t drawCalls = 0;
    int32_t triangles = 0;
    int32_t lockFailures = 0;
    int32_t sharedBufferBytes = 0;
    int32_t buffersCreated = 0;
};
const SBatchStatistics& GR_Batch_Statistics();
void GR_Batch_ResetStatistics();

void GR_VB_FreeAll();

// Device vertex-buffer records kept outside the batch (frozen script vertex buffers): made,
// filled and released by their owner, drawn whole.
struct SVertexBuffer;
enum VertexBufferOptions : uint32_t {
    kVBOptionDynamic = 2,     // dynamic usage in system memory (else write-only)
    kVBOptionByteCounted = 8, // positions and capacity in bytes
};
// A record with a device buffer of `capacity` vertices of a layout (16, 24, 36 or a user format
// id); null when the device gives no buffer.
SVertexBuffer* GR_VB_Create(uint32_t format, int32_t capacity, uint32_t options);
// Copies up to the buffer's size from `data` into it from offset 0; false (with the runtime
// error) when it cannot be locked or unlocked.
bool GR_VB_Upload(SVertexBuffer* record, const void* data, int32_t bytes);
// Releases the device buffer and deletes the record.
void GR_VB_Release(SVertexBuffer* record);
// Flushes, binds the texture record on stage 0 and draws `vertexCount` vertices of the buffer as
// one primitive kind in its format; nothing for a missing buffer or a count below 1.
void GR_VB_Submit(int32_t kind, int32_t vertexCount, uint32_t format, STexture* texture, SVertexBuffer* record);
