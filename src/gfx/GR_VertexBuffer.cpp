/*
 * Keeps script vertex buffers in a table indexed by id and takes them through filling, ending,
 * freezing and drawing. VertexBuffer_Begin resets the write state, VertexBuffer_LocateElement or
 * VertexBuffer_NextElement then hands out addresses inside the system bytes, growing them as
 * needed, and VertexBuffer_End sets the format that drawing uses. VertexBuffer_Submit copies an
 * ended buffer into the batch, or draws the device buffer that VertexBuffer_Freeze made. An
 * address handed out holds only until the next growth, because a reallocation may move the block.
 */
#include "gfx/GR_VertexBuffer.h"

#include "core/Memory_Manager.h"
#include "core/Static_Defaults.h"
#include "gfx/GR_Batch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct VertexBufferTable;
std::vector<SUserVertexBuffer*>& g_Buffers = Static_KeptUntilExit<std::vector<SUserVertexBuffer*>, VertexBufferTable>();

// A full table doubles: 32 slots, then 64, then 128. Existing indices do not change, and the
// returned slot stays null until the caller stores a buffer in it.
int32_t FreeSlot() {
    for (size_t i = 0; i < g_Buffers.size(); ++i)
        if (!g_Buffers[i]) return int32_t(i);
    size_t first = g_Buffers.size();
    g_Buffers.resize(first == 0 ? 32 : first * 2, nullptr);
    return int32_t(first);
}

// Vertices of one list kind a single batch allocation may take: the most that fit the batch's
// byte and vertex limits, rounded down to whole primitives.
int32_t ChunkVertices(int32_t kind, int32_t stride) {
    static constexpr int32_t kStep[] = {0, 1, 2, 0, 3};
    int32_t step = kind >= 1 && kind <= 4 ? kStep[kind] : 0;
    if (step == 0) return 0;
    // With stride 20, a byte limit of 64000 and a vertex limit of 1000, the bounds are 3200 and
    // 1000; kind 4 rounds 1000 down to 999, so no group of three is split between allocations.
    int32_t most = std::min(GR_Batch_MaxBytes() / stride, GR_Batch_MaxVertices());
    return most - most % step;
}

bool CopyIntoBatch(int32_t kind, STexture* texture, int32_t format, const uint8_t* vertices, int32_t count,
                   int32_t stride) {
    void* target = GR_Batch_Alloc(kind, texture, format, count);
    if (!target) return false;
    std::memcpy(target, vertices, size_t(count) * size_t(stride));
    return true;
}

} // namespace

// The struct has no destructor, so this must run before the object is deleted or its bytes and
// device buffer leak.
void SUserVertexBuffer::Destroy() {
    MEM_FREE(data);
    data = nullptr;
    GR_VB_Release(device);
    device = nullptr;
}

SUserVertexBuffer* VertexBuffer_Get(int32_t id) {
    return id >= 0 && size_t(id) < g_Buffers.size() ? g_Buffers[size_t(id)] : nullptr;
}

bool VertexBuffer_InTable(int32_t id) {
    return id >= 0 && size_t(id) < g_Buffers.size();
}

int32_t VertexBuffer_Create(uint32_t bytes) {
    if (bytes > kVertexBufferMaxBytes) return -1;
    uint8_t* data = nullptr;
    // Size 0 leaves data null until the first write makes room. The bytes are allocated before a
    // slot is sought, so a failure leaves the table as it was.
    if (bytes > 0) {
        data = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(bytes));
        if (!data) return -1;
    }
    int32_t id = FreeSlot();
    auto* buffer = new SUserVertexBuffer;
    buffer->data = data;
    buffer->capacity = bytes;
    g_Buffers[size_t(id)] = buffer;
    return id;
}

bool VertexBuffer_Delete(int32_t id) {
    SUserVertexBuffer* buffer = VertexBuffer_Get(id);
    if (!buffer) return false;
    buffer->Destroy();
    delete buffer;
    // The slot is emptied rather than erased, since erasing would shift the ids of all later
    // buffers.
    g_Buffers[size_t(id)] = nullptr;
    return true;
}

void VertexBuffer_ReleaseDeviceAll() {
    for (SUserVertexBuffer* buffer : g_Buffers)
        if (buffer && buffer->device) {
            GR_VB_Release(buffer->device);
            // Null keeps a later Destroy from releasing the same device buffer again; the buffer
            // stays frozen and keeps its slot.
            buffer->device = nullptr;
        }
}

void VertexBuffer_DeleteAll() {
    for (size_t i = 0; i < g_Buffers.size(); ++i) VertexBuffer_Delete(int32_t(i));
    g_Buffers.clear();
    g_Buffers.shrink_to_fit();
}

// The format of the previous end stays in place until VertexBuffer_End replaces it; only the
// building fields change here.
void VertexBuffer_Begin(SUserVertexBuffer* buffer, const SVertexFormat& format) {
    buffer->writtenMask = 0;
    buffer->writeOffset = 0;
    buffer->vertexCount = 0;
    buffer->elementCounter = 0;
    buffer->formatBuilding = format.id;
    buffer->elementsPerVertex = uint32_t(format.ElementCount());
    buffer->buildingStride = format.stride;
}

// A vertex still incomplete at this point is not in vertexCount, so it is not drawn.
void VertexBuffer_End(SUserVertexBuffer* buffer) {
    buffer->format = buffer->formatBuilding;
    buffer->formatBuilding = -1;
    buffer->buildingStride = 0;
}

bool VertexBuffer_EnsureVertexRoom(SUserVertexBuffer* buffer, int32_t stride) {
    uint64_t need = uint64_t(std::max(stride, 0));
    if (buffer->data && uint64_t(buffer->capacity) - buffer->writeOffset >= need) return true;
    // Growing by half as well as by the need keeps reallocations few: capacity 100 with 90 bytes
    // written and stride 20 becomes 100 + 50 + 20 = 170.
    uint64_t grown = uint64_t(buffer->capacity) + buffer->capacity / 2 + need;
    if (grown > kVertexBufferMaxBytes) {
        // Past the limit the buffer takes only what the next vertex needs, if that still fits.
        grown = uint64_t(buffer->writeOffset) + need;
        if (grown > kVertexBufferMaxBytes) return false;
    }
    if (grown == 0) return buffer->data != nullptr || need == 0;
    void* resized = buffer->data ? MEM_REALLOC(buffer->data, size_t(grown)) : MEM_ALLOC_CLEAR(size_t(grown));
    // A failed resize leaves the pointer and the capacity as they were.
    if (!resized) return false;
    buffer->data = static_cast<uint8_t*>(resized);
    buffer->capacity = uint32_t(grown);
    return true;
}

uint8_t* VertexBuffer_LocateElement(SUserVertexBuffer* buffer, int32_t type, int32_t usage, VertexWriteError* error) {
    *error = VertexWriteError::None;
    const SVertexFormat* format = VertexFormat_Find(buffer->formatBuilding);
    if (!format) {
        *error = VertexWriteError::FormatInvalid;
        return nullptr;
    }
    // Room is checked only for the first element of a vertex, because writeOffset stays at the
    // vertex's start until its last element is taken.
    if (buffer->writtenMask == 0 && !VertexBuffer_EnsureVertexRoom(buffer, format->stride)) {
        *error = VertexWriteError::NoMemory;
        return nullptr;
    }
    bool matched = false;
    for (const SVertexElement& element : format->elements) {
        if (element.type != type || (usage != 0 && element.usage != usage)) continue;
        matched = true;
        // Elements may come in any order, and repeated ones fill in turn. With a position at 0
        // (bit 1) and two texture coordinates at 12 and 20 (bits 2 and 4), two coordinate writes
        // get offsets 12 and 20 and leave mask 6; a third is AlreadyWritten, while the position
        // makes 7 and completes the vertex.
        if (buffer->writtenMask & element.bit) continue;
        uint8_t* at = buffer->data + buffer->writeOffset + element.offset;
        buffer->writtenMask |= element.bit;
        if (buffer->writtenMask == format->bits) {
            // The vertex is complete; `at` still points into it.
            buffer->writtenMask = 0;
            ++buffer->vertexCount;
            buffer->writeOffset += uint32_t(format->stride);
        }
        return at;
    }
    *error = matched ? VertexWriteError::AlreadyWritten : VertexWriteError::NotInFormat;
    return nullptr;
}

uint8_t* VertexBuffer_NextElement(SUserVertexBuffer* buffer, int32_t size) {
    // Room for a whole vertex, and at least for this element whatever order it comes in.
    if (!VertexBuffer_EnsureVertexRoom(buffer, std::max(buffer->buildingStride, size))) return nullptr;
    uint8_t* at = buffer->data + buffer->writeOffset;
    buffer->writeOffset += uint32_t(size);
    // Only the number of elements completes a vertex; their sizes are not compared with the
    // stride.
    if (++buffer->elementCounter >= buffer->elementsPerVertex) {
        ++buffer->vertexCount;
        buffer->elementCounter = 0;
    }
    return at;
}

bool VertexBuffer_Freeze(SUserVertexBuffer* buffer) {
    SVertexBuffer* device = GR_VB_Create(uint32_t(buffer->format), int32_t(buffer->vertexCount), 0);
    if (!device) return false;
    if (!GR_VB_Upload(device, buffer->data, int32_t(std::min<uint32_t>(buffer->writeOffset, INT32_MAX)))) {
        GR_VB_Release(device);
        return false;
    }
    // The system bytes are freed only after creation and upload have both succeeded. The vertex
    // count and format stay, since VertexBuffer_Submit draws with them.
    buffer->device = device;
    buffer->frozen = true;
    MEM_FREE(buffer->data);
    buffer->data = nullptr;
    return true;
}

bool VertexBuffer_Submit(SUserVertexBuffer* buffer, int32_t kind, STexture* texture) {
    if (buffer->frozen) {
        GR_VB_Submit(kind, int32_t(buffer->vertexCount), uint32_t(buffer->format), texture, buffer->device);
        return true;
    }
    const SVertexFormat* format = VertexFormat_Find(buffer->format);
    if (!format) return false;
    int32_t stride = format->stride;
    int64_t count = buffer->vertexCount;
    if (count < 1 || stride <= 0 || !buffer->data) return true;
    // Never more vertices than the bytes written hold.
    count = std::min<int64_t>(count, buffer->writeOffset / uint32_t(stride));
    if (count * stride < GR_Batch_MaxBytes() && count < GR_Batch_MaxVertices()) {
        CopyIntoBatch(kind, texture, format->id, buffer->data, int32_t(count), stride);
        return true;
    }
    int32_t chunk = ChunkVertices(kind, stride);
    if (chunk <= 0) return true; // strips and fans must fit one allocation
    // With a chunk of 999, 2400 vertices go out as 999, 999 and 402. A refused allocation ends the
    // loop, but the result stays true, as false is kept for a missing format.
    for (int64_t first = 0; first < count; first += chunk) {
        int32_t n = int32_t(std::min<int64_t>(chunk, count - first));
        if (!CopyIntoBatch(kind, texture, format->id, buffer->data + first * stride, n, stride)) break;
    }
    return true;
}

int32_t VertexBuffer_CreateEnded(uint32_t capacity, uint32_t length, const SVertexFormat& format,
                                 uint32_t vertexCount) {
    int32_t id = VertexBuffer_Create(capacity);
    if (id < 0) return -1;
    SUserVertexBuffer* buffer = g_Buffers[size_t(id)];
    // The length cannot pass the allocated bytes, and VertexBuffer_Submit in turn limits the
    // vertex count of an unfrozen buffer by this length.
    buffer->writeOffset = std::min(length, capacity);
    buffer->vertexCount = vertexCount;
    buffer->elementsPerVertex = uint32_t(format.ElementCount());
    buffer->format = format.id;
    return id;
}
