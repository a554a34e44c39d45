/*
 * Collects vertices into batches so that many small primitives share one device draw. A request
 * either extends the open batch or flushes it and opens another, then returns a pointer for the
 * caller to fill. The memory is one shared device buffer, a pooled buffer per format or a
 * system-memory array, depending on the method, with the array also standing in when a buffer
 * cannot be locked. Flushing draws the open batch and then applies pending render state, so the
 * order of drawing and state changes is kept. Ending the frame makes pooled buffers reusable, and
 * script-owned buffers are drawn directly after a flush.
 */
#include "gfx/GR_Batch.h"

#include "gfx/GR_FrameStats.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Profiler_Marker.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_Texture.h"

#include <algorithm>
#include <cstring>

namespace {

// The runner's profiler marker of a flush.
constexpr uint32_t kProfileGraphicsFlush = 14;

// The written flag is set by the first lock of a pooled buffer in a frame and cleared at the
// frame's end; the shared buffer does not get it. Byte-counted records keep position, capacity and
// lockStart in bytes instead of vertices.
enum VertexBufferFlags : uint32_t {
    kVBLocked = 1,
    kVBDynamic = 2,
    kVBWrittenThisFrame = 4,
    kVBByteCounted = 8,
};
} // namespace

// One device vertex buffer; positions and capacity in vertices, or bytes for the shared buffer.
struct SVertexBuffer {
    // Links of the list of batch buffers. Records made by GR_VB_Create stay outside it and belong
    // to their caller.
    SVertexBuffer* previous = nullptr;
    SVertexBuffer* next = nullptr;
    uint32_t flags = 0;
    gfx::DeviceVertexBuffer* buffer = nullptr;
    uint32_t format = 0;
    int32_t stride = 0;
    // The position at the moment of locking: where the open batch begins, what `locked` points at
    // and where the draw starts reading.
    int32_t lockStart = 0;
    int32_t position = 0;
    int32_t capacity = 0;
    uint8_t* locked = nullptr;
    uint64_t lastUsedFrame = 0;

    int32_t ByteOffset(int32_t at) const { return (flags & kVBByteCounted) ? at : at * stride; }
    bool Lock();
    void Unlock();
};

bool SVertexBuffer::Lock() {
    // A buffer that is already locked keeps its lockStart, so the open batch does not lose its
    // beginning.
    if (flags & kVBLocked) return locked != nullptr;
    lockStart = position;
    uint32_t lockFlags = gfx::kLockNone;
    bool shared = (flags & kVBByteCounted) != 0;
    // The first lock of a pooled buffer in a frame discards the old contents if it is dynamic, as
    // its position was reset when the last frame that used it ended.
    if (!shared && !(flags & kVBWrittenThisFrame)) {
        flags |= kVBWrittenThisFrame;
        if (flags & kVBDynamic) lockFlags = gfx::kLockDiscard;
    } else if (flags & kVBDynamic) {
        // No-overwrite promises the device that data already handed over stays untouched, so it
        // need not wait for earlier draws. At position 0 that promise cannot hold, so the contents
        // are discarded instead; the shared buffer relies on this when it wraps.
        lockFlags = position == 0 ? gfx::kLockDiscard : gfx::kLockNoOverwrite;
    }
    int32_t offset = ByteOffset(position);
    // Locks everything from the position to the end, which lets later requests append without
    // another lock. A full buffer has nothing left to lock and fails.
    int32_t size = ByteOffset(capacity) - offset;
    void* pointer = size > 0 ? buffer->Lock(offset, size, lockFlags) : nullptr;
    if (!pointer) return false;
    locked = static_cast<uint8_t*>(pointer);
    flags |= kVBLocked;
    return true;
}

void SVertexBuffer::Unlock() {
    // Harmless on an unlocked buffer, so callers need not check first.
    if (!(flags & kVBLocked)) return;
    buffer->Unlock();
    flags &= ~uint32_t(kVBLocked);
    locked = nullptr;
}

namespace {

constexpr int32_t kInitialSharedBytes = 294912;
constexpr int32_t kInitialArrayBytes = 294912;
// Only the address matters. It differs from every real texture and from null, which is itself a
// valid batch texture meaning untextured.
char g_NoTextureMark;
STexture* const kNoTexture = reinterpret_cast<STexture*>(&g_NoTextureMark);

struct BatchState {
    // A kind of -1 means no batch is open.
    int32_t kind = -1;
    STexture* texture = kNoTexture;
    int32_t layout = 0;
    int32_t stride = 0;
    bool noAppend = true;
    uint8_t* base = nullptr;
    SVertexBuffer* current = nullptr;
    int32_t arrayCount = 0;
    // A lock failed: this batch is written to and drawn from system memory instead.
    bool fallback = false;
    // Every vertex of this batch came from GR_Batch_AllocQuads: it is a list of whole quads.
    bool quads = false;
} g_Batch;

int32_t g_Method = kBatchMethodShared;
bool g_FrameEndWorkaround = false;
SVertexBuffer* g_Head = nullptr;
SVertexBuffer* g_Tail = nullptr;
SVertexBuffer* g_Shared = nullptr;
int32_t g_SharedSize = kInitialSharedBytes;
uint8_t* g_Array = nullptr;
int32_t g_ArraySize = kInitialArrayBytes;
int32_t g_PoolMinimum = 16384;
// Starts above 7 because new records subtract 7 from it, and the unsigned counter would otherwise
// wrap.
uint64_t g_FrameCounter = 10;
int64_t g_CreatedBytes = 0;
SBatchStatistics g_Statistics;
UserVertexFormatLookup g_UserFormats = nullptr;

void ListAppend(SVertexBuffer* record) {
    record->previous = g_Tail;
    record->next = nullptr;
    if (g_Tail)
        g_Tail->next = record;
    else
        g_Head = record;
    g_Tail = record;
}

// Leaves g_Shared alone; a caller that removes the shared buffer has to clear that pointer itself.
void ListRemove(SVertexBuffer* record) {
    if (record->previous)
        record->previous->next = record->next;
    else
        g_Head = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        g_Tail = record->previous;
    record->previous = record->next = nullptr;
}

// Does not unlink the record, so one that is in the list must go through ListRemove first.
void DeleteRecord(SVertexBuffer* record) {
    if (record->flags & kVBLocked) record->Unlock();
    if (record->buffer) record->buffer->Release();
    delete record;
}

bool StrideOf(int32_t layout, int32_t* stride, gfx::DeviceVertexDeclaration** declaration) {
    uint32_t format = GR_FVF_FromVertexSize(layout);
    *declaration = nullptr;
    // User formats take stride and declaration from the registered lookup; without a lookup, or
    // with an unknown format, there is no usable stride and the caller draws nothing.
    if (format & kUserVertexFormatBit) {
        SUserVertexFormat user;
        if (!g_UserFormats || !g_UserFormats(format, &user) || user.stride <= 0) return false;
        *stride = user.stride;
        *declaration = user.declaration;
        return true;
    }
    *stride = GR_FVF_GetStride(format);
    return *stride > 0;
}

// Creates a device buffer, retrying write-only in the default pool; null (after the error
// message) when both attempts fail.
gfx::DeviceVertexBuffer* CreateDeviceBuffer(int32_t bytes, bool dynamic, uint32_t format) {
    gfx::GfxDevice* device = g_Display.device;
    // A user format is described by its declaration, not by an FVF code, so the buffer is created
    // with 0.
    uint32_t fvf = (format & kUserVertexFormatBit) ? 0 : format;
    gfx::DeviceVertexBuffer* buffer = device->CreateVertexBuffer(
        bytes, dynamic, fvf, dynamic ? gfx::MemoryPool::SystemMemory : gfx::MemoryPool::Managed);
    if (!buffer) buffer = device->CreateVertexBuffer(bytes, false, fvf, gfx::MemoryPool::Default);
    if (!buffer) {
        if (g_ErrorConsole)
            g_ErrorConsole->Output("Fatal Error: Can not create vertex buffer of size %d bytes\n%d vertex buffers "
                                   "allocated with total size of %d KB\n",
                                   bytes, g_Statistics.buffersCreated, int32_t(g_CreatedBytes / 1024));
        return nullptr;
    }
    ++g_Statistics.buffersCreated;
    g_CreatedBytes += bytes;
    return buffer;
}

SVertexBuffer* CreatePooled(uint32_t format, int32_t stride, int32_t count) {
    // The minimum is in vertices: at 36 bytes each, 16384 of them take 589824 bytes.
    int32_t capacity = std::max(count, g_PoolMinimum);
    gfx::DeviceVertexBuffer* buffer = CreateDeviceBuffer(capacity * stride, true, format);
    if (!buffer) return nullptr;
    auto* record = new SVertexBuffer;
    record->flags = buffer->IsDynamic() ? uint32_t(kVBDynamic) : 0u;
    record->buffer = buffer;
    record->format = format;
    record->stride = stride;
    record->capacity = capacity;
    // Counts as rested at once: made in frame 10 it is stamped 3, and 3 + 4 is below 10, so
    // FindFree can return it.
    record->lastUsedFrame = g_FrameCounter - 7;
    ListAppend(record);
    return record;
}

SVertexBuffer* FindFree(int32_t count, uint32_t format, int32_t stride) {
    for (SVertexBuffer* record = g_Head; record; record = record->next) {
        // The shared buffer counts in bytes and holds mixed layouts, so it cannot serve as a
        // pooled one.
        if (record == g_Shared || record->format != format) continue;
        if (record->position + count > record->capacity) continue;
        // A buffer written this frame may take more; otherwise it must have rested four frames.
        if (!(record->flags & kVBWrittenThisFrame) && record->lastUsedFrame + 4 >= g_FrameCounter) continue;
        return record;
    }
    return CreatePooled(format, stride, count);
}

bool EnsureArray(int32_t bytes) {
    if (g_Array && bytes <= g_ArraySize) return true;
    // The old contents are thrown away, which is fine because this runs when a new batch opens,
    // after the flush. The size doubles until it fits: 300000 bytes turn 294912 into 589824.
    if (bytes > g_ArraySize) {
        MEM_FREE(g_Array);
        g_Array = nullptr;
        while (g_ArraySize < bytes) g_ArraySize *= 2;
    }
    if (!g_Array) g_Array = static_cast<uint8_t*>(MEM_ALLOC(size_t(g_ArraySize)));
    return g_Array != nullptr;
}

bool UsesArray() {
    return g_Method == kBatchMethodNoBuffer || g_Batch.fallback;
}

bool HasRoom(int32_t count) {
    if (UsesArray()) return (g_Batch.arrayCount + count) * g_Batch.stride <= g_ArraySize && g_Array;
    SVertexBuffer* current = g_Batch.current;
    // After a flush the buffer is unlocked, so its base pointer is no longer valid and the batch
    // cannot go on in it.
    if (!current || !(current->flags & kVBLocked)) return false;
    if (current->flags & kVBByteCounted) return current->position + count * g_Batch.stride <= current->capacity;
    return current->position + count <= current->capacity;
}

// Opens a buffer for a new batch of `bytes`; false when no device buffer can be locked.
bool OpenBuffer(int32_t count, int32_t bytes) {
    uint32_t format = GR_FVF_FromVertexSize(g_Batch.layout);
    if (g_Method == kBatchMethodShared) {
        if (g_Shared && g_SharedSize < bytes) {
            // Unlinked before it is deleted, so the list does not keep a dangling pointer.
            ListRemove(g_Shared);
            DeleteRecord(g_Shared);
            g_Shared = nullptr;
        }
        while (g_SharedSize < bytes) g_SharedSize *= 2;
        if (!g_Shared) {
            // Created with format 0 because batches of different layouts follow each other in this
            // buffer.
            gfx::DeviceVertexBuffer* buffer = CreateDeviceBuffer(g_SharedSize, true, 0);
            if (!buffer) return false;
            g_Shared = new SVertexBuffer;
            g_Shared->flags = (buffer->IsDynamic() ? uint32_t(kVBDynamic) : 0u) | kVBByteCounted;
            g_Shared->buffer = buffer;
            g_Shared->capacity = g_SharedSize;
            // A stride of 1 matches positions counted in bytes.
            g_Shared->stride = 1;
            g_Shared->lastUsedFrame = g_FrameCounter - 7;
            ListAppend(g_Shared);
            g_Statistics.sharedBufferBytes = g_SharedSize;
        }
        // Starts over when the request does not fit behind the position; Lock then discards
        // instead of overwriting data that may still be in use.
        if (g_Shared->position + bytes > g_Shared->capacity) g_Shared->position = 0;
        g_Batch.current = g_Shared;
    } else {
        g_Batch.current = FindFree(count, format, g_Batch.stride);
        if (!g_Batch.current) return false;
    }
    return g_Batch.current->Lock();
}

} // namespace

void GR_Batch_SetUserFormatLookup(UserVertexFormatLookup lookup) {
    g_UserFormats = lookup;
}

uint32_t GR_FVF_FromVertexSize(int32_t size) {
    // The sizes 16, 24 and 36 stand for fixed formats, and other values are taken to be format
    // codes already. That is why `layout` arguments may carry either.
    switch (size) {
    case 16:
        return gfx::kFvfPositionColour;
    case 24:
        return gfx::kFvfPositionColourTexture;
    case 36:
        return gfx::kFvfPositionNormalColourTexture;
    default:
        return uint32_t(size);
    }
}

int32_t GR_FVF_GetStride(uint32_t format) {
    if (format & kUserVertexFormatBit) {
        SUserVertexFormat user;
        return g_UserFormats && g_UserFormats(format, &user) ? user.stride : 0;
    }
    return gfx::FvfStride(format);
}

namespace {

void* Batch_Reserve(int32_t kind, STexture* texture, int32_t layout, int32_t count, bool quads) {
    if (count < 1) return nullptr;
    // Appending needs the same texture, kind and layout, and no pending state change: the vertices
    // already gathered must be drawn with the old state, so a dirty state forces a flush.
    bool extend = texture == g_Batch.texture && kind == g_Batch.kind && layout == g_Batch.layout &&
                  !g_GPUState.anyDirty && !g_Batch.noAppend && HasRoom(count);
    if (!extend) {
        // Comes before the batch fields are replaced, because the flush still reads the old kind,
        // texture, layout and stride.
        GR_Batch_Flush();
        int32_t stride = 0;
        gfx::DeviceVertexDeclaration* declaration = nullptr;
        if (!StrideOf(layout, &stride, &declaration)) return nullptr;
        g_Batch.kind = kind;
        g_Batch.texture = texture;
        g_Batch.layout = layout;
        g_Batch.stride = stride;
        int32_t bytes = count * stride;
        g_Batch.fallback = false;
        if (g_Method != kBatchMethodNoBuffer && !(g_Display.device && OpenBuffer(count, bytes))) {
            // The device gave no buffer: this batch goes through system memory, so the
            // caller's writes land somewhere valid and are still drawn.
            ++g_Statistics.lockFailures;
            g_Batch.fallback = true;
            g_Batch.current = nullptr;
            g_Batch.arrayCount = 0;
        }
        if (UsesArray()) {
            if (!EnsureArray(bytes)) return nullptr;
            g_Batch.base = g_Array;
        } else {
            g_Batch.base = g_Batch.current->locked;
        }
        // Strips and fans would run on into the next primitive if joined, so each one gets its own
        // batch; lists can be appended to.
        g_Batch.noAppend = kind == 3 || kind == 5 || kind == 6;
        // Starts true and is combined with each request below, so one plain request turns quad
        // drawing off for the whole batch.
        g_Batch.quads = true;
    }
    g_Batch.quads = g_Batch.quads && quads;
    if (UsesArray()) {
        uint8_t* write = g_Batch.base + size_t(g_Batch.stride) * size_t(g_Batch.arrayCount);
        g_Batch.arrayCount += count;
        return write;
    }
    SVertexBuffer* current = g_Batch.current;
    if (current->flags & kVBByteCounted) {
        // The base pointer stands for lockStart, not for the start of the buffer. With lockStart
        // 720 and position 864 the write goes to base + 144.
        uint8_t* write = g_Batch.base + (current->position - current->lockStart);
        current->position += count * g_Batch.stride;
        return write;
    }
    // Same rule with positions in vertices, so the difference is multiplied by the stride.
    uint8_t* write = g_Batch.base + size_t(current->position - current->lockStart) * size_t(g_Batch.stride);
    current->position += count;
    return write;
}

} // namespace

// The caller must fill the memory before anything flushes the batch, since the flush draws and
// unlocks it. Null means that nothing was reserved.
void* GR_Batch_Alloc(int32_t kind, STexture* texture, int32_t layout, int32_t count) {
    return Batch_Reserve(kind, texture, layout, count, false);
}

void* GR_Batch_AllocQuads(STexture* texture, int32_t layout, int32_t quads) {
    // The upper bound keeps quads * 6 within 32 bits.
    if (quads < 1 || quads > INT32_MAX / 6) return nullptr;
    return Batch_Reserve(int32_t(gfx::PrimitiveKind::TriangleList), texture, layout, quads * 6, true);
}

// Gives back vertices from the end of the open batch, for callers that reserved more than they
// wrote. It has to come before the next flush; with no batch open it does nothing.
void GR_Batch_Unreserve(int32_t count) {
    if (count <= 0 || g_Batch.kind == -1) return;
    // Taking back a part of a quad leaves a list that is no longer whole quads.
    if (count % 6 != 0) g_Batch.quads = false;
    if (UsesArray()) {
        g_Batch.arrayCount = std::max(g_Batch.arrayCount - count, 0);
        return;
    }
    SVertexBuffer* current = g_Batch.current;
    if (!current) return;
    int32_t amount = (current->flags & kVBByteCounted) ? count * g_Batch.stride : count;
    // Stops at lockStart, because anything before it belongs to earlier batches in the same
    // buffer.
    current->position = std::max(current->position - amount, current->lockStart);
}

namespace {

// Draws the batch's vertices; `quads`: they are a list of whole quads (kind 4, six vertices each).
void Batch_DrawPrims(int32_t kind, int32_t count, const uint8_t* base, int32_t layout, bool quads) {
    gfx::GfxDevice* device = g_Display.device;
    auto primitive = gfx::PrimitiveKind(kind);
    int32_t primitives = gfx::PrimitiveCountFor(primitive, count);
    // Too few vertices for one primitive draw nothing; a buffer that is still locked is then left
    // for the flush to unlock.
    if (!device || primitives <= 0) return;
    if (kind == 4) g_Statistics.triangles += count / 3;
    // Each vertex after the first two adds a triangle, so 10 vertices make 8.
    if (kind == 5 || kind == 6) g_Statistics.triangles += count - 2;
    int32_t stride = 0;
    gfx::DeviceVertexDeclaration* declaration = nullptr;
    if (!StrideOf(layout, &stride, &declaration)) return;
    uint32_t format = GR_FVF_FromVertexSize(layout);
    if (declaration)
        device->SetVertexDeclaration(declaration);
    else
        device->SetFvf(format);
    ++g_Statistics.drawCalls;
    ++DebugOverlay_DrawCalls;
    if (UsesArray()) {
        device->DrawPrimitiveUp(primitive, primitives, base, stride);
        return;
    }
    SVertexBuffer* current = g_Batch.current;
    // The vertices must be handed back to the device before the draw reads them.
    current->Unlock();
    // A byte offset in both cases: a pooled batch starting at vertex 100 with stride 36 begins at
    // 3600. The draws below can then count from vertex 0, even when the shared buffer's position
    // is not a multiple of this stride.
    int32_t offset = (current->flags & kVBByteCounted) ? current->lockStart : stride * current->lockStart;
    device->SetStreamSource(current->buffer, offset, stride);
    // Twelve vertices go out as two quads.
    if (quads && primitive == gfx::PrimitiveKind::TriangleList && count % 6 == 0)
        device->DrawQuadList(0, count / 6);
    else
        device->DrawPrimitive(primitive, 0, primitives);
}

} // namespace

// `base` is read on the system-memory path; otherwise the vertices come from the batch's current
// buffer.
void GR_Batch_DrawPrims(int32_t kind, int32_t count, const uint8_t* base, int32_t layout) {
    Batch_DrawPrims(kind, count, base, layout, false);
}

void GR_Batch_Flush() {
    // Without an open batch the drawing is skipped, but pending state is still applied at the end.
    if (g_Batch.kind != -1) {
        ProfilerMarkerScope marker(PROFILER_CATEGORY_RUNNER, kProfileGraphicsFlush);
        GR_Tex_Bind(Shader_BaseTextureStage(), g_Batch.texture == kNoTexture ? nullptr : g_Batch.texture);
        if (UsesArray()) {
            Batch_DrawPrims(g_Batch.kind, g_Batch.arrayCount, g_Array, g_Batch.layout, false);
            g_Batch.arrayCount = 0;
        } else if (SVertexBuffer* current = g_Batch.current) {
            // The batch is what lies between lockStart and the position: bytes 720 to 864 with
            // stride 24 are 6 vertices.
            int32_t vertices = (current->flags & kVBByteCounted)
                                   ? (current->position - current->lockStart) / g_Batch.stride
                                   : current->position - current->lockStart;
            Batch_DrawPrims(g_Batch.kind, vertices, nullptr, g_Batch.layout, g_Batch.quads);
            // Needed when the draw returned early and left the buffer locked; after a normal draw
            // it does nothing.
            current->Unlock();
            // Marks the pooled buffer as full, so FindFree passes it over until the frame's end
            // resets its position.
            if (g_FrameEndWorkaround && !(current->flags & kVBByteCounted)) current->position = current->capacity;
        }
    }
    g_Batch.kind = -1;
    g_Batch.noAppend = true;
    g_Batch.texture = kNoTexture;
    g_Batch.layout = 0;
    g_Batch.fallback = false;
    g_Batch.quads = false;
    // Applied last, so the batch just drawn used the state it was gathered under and the next one
    // gets the changes.
    g_GPUState.Apply();
}

// Draws nothing itself, so an open batch has to be flushed first.
void GR_Batch_EndFrame() {
    g_Statistics.triangles = 0;
    for (SVertexBuffer* record = g_Head; record; record = record->next) {
        record->Unlock();
        if (record->flags & kVBWrittenThisFrame) {
            // Pooled buffers start again at 0 in a later frame. The shared buffer keeps its
            // position across frames and goes back when it runs out of room.
            if (!(record->flags & kVBByteCounted)) record->position = 0;
            record->lastUsedFrame = g_FrameCounter;
            record->flags &= ~uint32_t(kVBWrittenThisFrame);
        }
    }
    ++g_FrameCounter;
    g_Batch.current = nullptr;
    g_Batch.kind = -1;
    g_Batch.noAppend = true;
    g_Batch.texture = kNoTexture;
    g_Batch.fallback = false;
    g_Batch.quads = false;
    // Applies to pooled buffers created from now on; existing ones keep their capacity.
    if (g_FrameEndWorkaround) g_PoolMinimum = 4096;
}

void GR_Batch_ForgetTexture(const STexture* record) {
    // Draws the open batch while the texture can still be bound. Batches already flushed hold no
    // reference here.
    if (g_Batch.texture == record) GR_Batch_Flush();
}

void GR_Batch_SetMethod(int32_t method) {
    if (method < kBatchMethodShared || method > kBatchMethodNoBuffer) return;
    // The flush must run under the old method, which decides whether the vertices are in a device
    // buffer or in the array.
    GR_Batch_Flush();
    g_Method = method;
}

int32_t GR_Batch_GetMethod() {
    return g_Method;
}
void GR_Batch_SetFrameEndWorkaround(bool on) {
    g_FrameEndWorkaround = on;
}
int32_t GR_Batch_MaxVertices() {
    return 65536;
}
int32_t GR_Batch_MaxBytes() {
    return 0x240000;
}
const SBatchStatistics& GR_Batch_Statistics() {
    return g_Statistics;
}
void GR_Batch_ResetStatistics() {
    g_Statistics = SBatchStatistics{};
}

// Drops an open batch without drawing it. Script buffers are not in the list and need
// GR_VB_Release; the chosen method and the frame counter stay as they are.
void GR_VB_FreeAll() {
    while (g_Head) {
        SVertexBuffer* record = g_Head;
        ListRemove(record);
        DeleteRecord(record);
    }
    // The shared buffer was in the list and is already deleted, so clearing the pointer is enough.
    g_Shared = nullptr;
    g_SharedSize = kInitialSharedBytes;
    MEM_FREE(g_Array);
    g_Array = nullptr;
    g_ArraySize = kInitialArrayBytes;
    g_Batch = BatchState{};
    g_PoolMinimum = 16384;
    g_CreatedBytes = 0;
}

// --- whole vertex buffers of scripts --------------------------------------------------------------

SVertexBuffer* GR_VB_Create(uint32_t format, int32_t capacity, uint32_t options) {
    bool byteCounted = (options & kVBOptionByteCounted) != 0;
    // With a stride of 1 the capacity is a number of bytes; otherwise it counts vertices of the
    // format.
    int32_t stride = byteCounted ? 1 : GR_FVF_GetStride(format);
    // The stride is checked before it is used as a divisor, and the last test keeps capacity *
    // stride within 32 bits.
    if (!g_Display.device || capacity <= 0 || stride <= 0 || capacity > INT32_MAX / stride) return nullptr;
    bool dynamic = (options & kVBOptionDynamic) != 0;
    gfx::DeviceVertexBuffer* buffer = CreateDeviceBuffer(capacity * stride, dynamic, format);
    if (!buffer) return nullptr;
    auto* record = new SVertexBuffer;
    record->flags = (buffer->IsDynamic() ? uint32_t(kVBDynamic) : 0u) | (byteCounted ? uint32_t(kVBByteCounted) : 0u);
    record->buffer = buffer;
    record->format = format;
    record->stride = stride;
    record->capacity = capacity;
    record->lastUsedFrame = g_FrameCounter - 7;
    return record;
}

bool GR_VB_Upload(SVertexBuffer* record, const void* data, int32_t bytes) {
    if (!record || !data || (record->flags & kVBLocked)) return false;
    // Data beyond the buffer's capacity is cut off without an error.
    int32_t size = std::min(bytes, record->ByteOffset(record->capacity));
    if (size <= 0) return true;
    // Writing starts at byte 0. A dynamic buffer is discarded first, so a shorter upload does not
    // keep the old tail.
    void* target = record->buffer->Lock(0, size, (record->flags & kVBDynamic) ? gfx::kLockDiscard : gfx::kLockNone);
    if (!target) {
        Error_Runtime("Error: Could not update vertex buffer");
        return false;
    }
    std::memcpy(target, data, size_t(size));
    if (!record->buffer->Unlock()) {
        Error_Runtime("Error: Could not unlock vertex buffer");
        return false;
    }
    return true;
}

void GR_VB_Release(SVertexBuffer* record) {
    if (record) DeleteRecord(record);
}

void GR_VB_Submit(int32_t kind, int32_t vertexCount, uint32_t format, STexture* texture, SVertexBuffer* record) {
    gfx::GfxDevice* device = g_Display.device;
    if (!record || vertexCount < 1 || !device) return;
    // Draws what was batched before, so this buffer appears after it, and applies pending state.
    GR_Batch_Flush();
    GR_Tex_Bind(Shader_BaseTextureStage(), texture);
    auto primitive = gfx::PrimitiveKind(kind);
    int32_t primitives = gfx::PrimitiveCountFor(primitive, vertexCount);
    if (kind == 4) g_Statistics.triangles += vertexCount / 3;
    if (kind == 5 || kind == 6) g_Statistics.triangles += vertexCount - 2;
    if (primitives <= 0) return;
    int32_t stride = 0;
    gfx::DeviceVertexDeclaration* declaration = nullptr;
    if (!StrideOf(int32_t(format), &stride, &declaration)) return;
    record->Unlock();
    if (declaration)
        device->SetVertexDeclaration(declaration);
    else
        device->SetFvf(GR_FVF_FromVertexSize(int32_t(format)));
    // Nothing moves lockStart on a record from GR_VB_Create, so the offset is 0 and matches where
    // GR_VB_Upload writes.
    device->SetStreamSource(record->buffer, stride * record->lockStart, stride);
    ++g_Statistics.drawCalls;
    ++DebugOverlay_DrawCalls;
    device->DrawPrimitive(primitive, 0, primitives);
}
