// Script vertex buffers: growable blocks of system memory that scripts fill vertex by vertex in
// the layout of one vertex format, then draw through the batch or freeze into a device buffer
// and draw whole.
//
// A buffer is empty (no format), building (between begin and end), ended (its format set; it
// may be begun again) or frozen (its bytes moved to the device; only drawing and deleting
// accept it). Scripts name buffers by their index in one table; a deleted buffer's slot is
// reused by the next creation.
#pragma once

#include "gfx/GR_VertexFormat.h"

#include <cstdint>

struct SVertexBuffer;
struct STexture;

struct SUserVertexBuffer {
    uint8_t* data = nullptr;     // system bytes; none once frozen
    uint32_t capacity = 0;       // bytes allocated
    uint32_t writeOffset = 0;    // bytes written: the buffer's length
    uint32_t elementCounter = 0; // elements of the current vertex written by the unchecked writers
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0; // elements of the current vertex written by the checked writers
    uint32_t vertexCount = 0;
    bool frozen = false;
    int32_t formatBuilding = -1;     // between begin and end
    int32_t format = -1;             // set by the last end
    int32_t buildingStride = 0;      // the stride of the format being built
    SVertexBuffer* device = nullptr; // when frozen

    bool Building() const { return formatBuilding != -1; }
    void Destroy();
};

// The largest buffer a script may make, in bytes.
constexpr uint32_t kVertexBufferMaxBytes = 0x40000000;

SUserVertexBuffer* VertexBuffer_Get(int32_t id);
// Whether the id is a slot of the table (taken or empty).
bool VertexBuffer_InTable(int32_t id);
// A new empty buffer of `bytes` cleared bytes in the first empty slot; its id, or -1 when the
// size is above the limit or the memory cannot be had.
int32_t VertexBuffer_Create(uint32_t bytes);
// Destroys the buffer and empties its slot; false when there is none.
bool VertexBuffer_Delete(int32_t id);
// Shutdown of the device: the device buffer of every frozen buffer is released.
void VertexBuffer_ReleaseDeviceAll();
// Every buffer destroyed and the table dropped (tests, process end).
void VertexBuffer_DeleteAll();

// Starts writing in a format (the caller has checked both): writing starts again at offset 0,
// the capacity and old bytes stay.
void VertexBuffer_Begin(SUserVertexBuffer* buffer, const SVertexFormat& format);
// Ends writing: the format becomes the buffer's.
void VertexBuffer_End(SUserVertexBuffer* buffer);
// Makes room for one more vertex when fewer than `stride` bytes remain; false when the buffer
// cannot grow.
bool VertexBuffer_EnsureVertexRoom(SUserVertexBuffer* buffer, int32_t stride);

// Where a checked writer stores an element of a type and usage (usage 0: any usage) of the vertex
// being written; null with the reason when it cannot. Writing the last missing element completes
// the vertex.
enum class VertexWriteError { None, FormatInvalid, AlreadyWritten, NotInFormat, NoMemory };
uint8_t* VertexBuffer_LocateElement(SUserVertexBuffer* buffer, int32_t type, int32_t usage, VertexWriteError* error);
// Where an unchecked writer stores the next element of `size` bytes: at the write offset, which
// then moves on; a vertex completes after its format's element count.
uint8_t* VertexBuffer_NextElement(SUserVertexBuffer* buffer, int32_t size);

// Freezes an ended buffer: a device buffer receives its bytes, which are then freed. False (the
// buffer unchanged) when the device gives no buffer.
bool VertexBuffer_Freeze(SUserVertexBuffer* buffer);
// Draws a buffer whose format is set: whole from the device when frozen, otherwise through the
// batch, split into chunks for list kinds that do not fit one allocation (strips and fans that do
// not fit are not drawn). False when the format no longer exists.
bool VertexBuffer_Submit(SUserVertexBuffer* buffer, int32_t kind, STexture* texture);
// A new ended buffer of `capacity` cleared bytes, in a format, with `length` bytes and
// `vertexCount` vertices written (the caller fills them); its id, or -1 as for a creation.
int32_t VertexBuffer_CreateEnded(uint32_t capacity, uint32_t length, const SVertexFormat& format, uint32_t vertexCount);
