/*
 * Collects 3D primitives as plain triangle, line and point lists and draws them from device vertex
 * buffers. AddPrims expands strips and fans into list vertices, with Reserve growing the memory
 * behind them. The vertices in memory stay the master copy: ReplaceColour and ReleaseDevice drop
 * only the device buffers, and Draw makes the missing ones again from memory. Draw changes the
 * world matrix and the texture repeat setting for its own calls and puts both back at the end.
 */
#include "gfx/GR_Model_Recorder.h"

#include "core/Memory_Manager.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Math_Matrix.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// The most vertices whose size in bytes still fits a signed 32-bit integer: at 36 bytes each,
// 59652323. The byte count in GR_Recorder_CreateVB relies on it.
constexpr int32_t kMaxRecordedVertices = std::numeric_limits<int32_t>::max() / int32_t(sizeof(GR_Vertex36));

// Appends `n` vertices to a list through `write(at)`; nothing when the list cannot grow.
template <typename Write>
void AppendTo(RecordedList& list, int32_t n, Write&& write) {
    // Strips and fans that are too short arrive as zero or less, such as 3 * 1 - 6 = -3 for a
    // single vertex. They must stop here, since Reserve takes -1 as a request to trim.
    if (n <= 0) return;
    // The old count is kept because Reserve raises it, and list.vertices is read only after
    // Reserve, which may have moved the block.
    int32_t at = list.count;
    if (!GraphicsRecorder::Reserve(list, n)) return;
    write(list.vertices + at);
}

void Recolour(RecordedList& list, uint32_t from, uint32_t to) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.vertices[i].colour == from) list.vertices[i].colour = to;
}

void ReleaseList(RecordedList& list) {
    if (list.buffer) list.buffer->Release();
    // The null tells Draw to make the buffer again and makes a second release harmless.
    list.buffer = nullptr;
}

} // namespace

bool GraphicsRecorder::Reserve(RecordedList& list, int32_t n) {
    if (n == 0) return true;
    if (n == -1) {
        if (list.count == list.capacity) return true;
        // Stays null for an empty list, so trimming one gives its whole block back.
        GR_Vertex36* trimmed = nullptr;
        if (list.count > 0) {
            trimmed = static_cast<GR_Vertex36*>(MEM_ALLOC(sizeof(GR_Vertex36) * size_t(list.count)));
            // The old block is still untouched at this point, so a failed trim leaves the list
            // usable.
            if (!trimmed) return false;
            std::memcpy(trimmed, list.vertices, sizeof(GR_Vertex36) * size_t(list.count));
        }
        MEM_FREE(list.vertices);
        list.vertices = trimmed;
        list.capacity = list.count;
        return true;
    }
    // The sum is tested by subtraction because count + n could overflow.
    if (n < 0 || list.count > kMaxRecordedVertices - n) return false;
    int64_t needed = int64_t(list.count) + n;
    if (list.capacity < needed) {
        // Doubling keeps repeated appends cheap: with a capacity of 4 and 13 vertices needed it
        // goes 4, 8, 16.
        int64_t capacity = list.capacity == 0 ? n : list.capacity;
        while (capacity < needed) capacity *= 2;
        // Near the limit the exact need is taken instead, which the test above has already kept
        // within it.
        if (capacity > kMaxRecordedVertices) capacity = needed;
        auto* grown = static_cast<GR_Vertex36*>(MEM_ALLOC(sizeof(GR_Vertex36) * size_t(capacity)));
        if (!grown) return false;
        if (list.count > 0) std::memcpy(grown, list.vertices, sizeof(GR_Vertex36) * size_t(list.count));
        MEM_FREE(list.vertices);
        list.vertices = grown;
        list.capacity = int32_t(capacity);
    }
    list.count += n;
    return true;
}

void GraphicsRecorder::AddPrims(int32_t kind, int32_t count, const GR_Vertex36* v) {
    switch (kind) {
    case 2: // line list
        AppendTo(lines, count, [&](GR_Vertex36* out) { std::memcpy(out, v, sizeof(GR_Vertex36) * size_t(count)); });
        return;
    case 3: // line strip: the pairs v[i], v[i + 1]
        // Four vertices give 2 * 4 - 2 = 6, which is three separate lines.
        AppendTo(lines, 2 * count - 2, [&](GR_Vertex36* out) {
            for (int32_t i = 0; i + 1 < count; ++i) {
                *out++ = v[i];
                *out++ = v[i + 1];
            }
        });
        return;
    case 4: // triangle list
        AppendTo(triangles, count, [&](GR_Vertex36* out) { std::memcpy(out, v, sizeof(GR_Vertex36) * size_t(count)); });
        return;
    case 5: // triangle strip: every other triangle turned round to keep the winding
        // Four vertices give 3 * 4 - 6 = 6: the triangles v0 v1 v2 and v3 v2 v1.
        AppendTo(triangles, 3 * count - 6, [&](GR_Vertex36* out) {
            for (int32_t i = 0; i + 2 < count; ++i) {
                bool even = i % 2 == 0;
                *out++ = even ? v[i] : v[i + 2];
                *out++ = v[i + 1];
                *out++ = even ? v[i + 2] : v[i];
            }
        });
        return;
    case 6: // triangle fan round v[0]
        // Five vertices give nine: v0 v1 v2, v0 v2 v3 and v0 v3 v4.
        AppendTo(triangles, 3 * count - 6, [&](GR_Vertex36* out) {
            for (int32_t i = 1; i + 1 < count; ++i) {
                *out++ = v[0];
                *out++ = v[i];
                *out++ = v[i + 1];
            }
        });
        return;
    default: // point list and anything else
        AppendTo(points, count, [&](GR_Vertex36* out) { std::memcpy(out, v, sizeof(GR_Vertex36) * size_t(count)); });
        return;
    }
}

void GraphicsRecorder::ReplaceColour(uint32_t colour) {
    uint32_t replacement = colour & ~1u;
    // The old key picks the vertices to change, so colourKey may be set only after this loop. The
    // buffers go because they hold copies in the old colour.
    for (RecordedList* list : {&triangles, &lines, &points}) Recolour(*list, colourKey, replacement);
    ReleaseDevice();
    colourKey = replacement;
}

void GraphicsRecorder::ReleaseDevice() {
    ReleaseList(triangles);
    ReleaseList(lines);
    ReleaseList(points);
}

void GraphicsRecorder::Free() {
    // Must come first, as resetting the lists below forgets the buffer pointers.
    ReleaseDevice();
    for (RecordedList* list : {&triangles, &lines, &points}) {
        MEM_FREE(list->vertices);
        *list = RecordedList{};
    }
}

// The caller owns the returned buffer and must release it; Draw leaves it in the list, where
// ReleaseList finds it.
gfx::DeviceVertexBuffer* GR_Recorder_CreateVB(const GR_Vertex36* vertices, int32_t count) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device || !vertices || count <= 0) return nullptr;
    int32_t bytes = count * int32_t(sizeof(GR_Vertex36));
    gfx::DeviceVertexBuffer* buffer =
        device->CreateVertexBuffer(bytes, false, gfx::kFvfPositionNormalColourTexture, gfx::MemoryPool::Managed);
    if (!buffer) return nullptr;
    void* target = buffer->Lock(0, bytes, gfx::kLockNone);
    if (!target) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(target, vertices, size_t(bytes));
    buffer->Unlock();
    return buffer;
}

void GraphicsRecorder::Draw(float x, float y, float z) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device) return;
    // What the batch has gathered so far belongs to the old matrix and state, so it goes out
    // before either changes.
    GR_Batch_Flush();
    gfx::DeviceMatrix world;
    GR_Matrix_Get(kMatrixWorld, &world);
    GR_Matrix offset, moved;
    GR_Matrix_Translation(&offset, x, y, z);
    // The offset comes first in the product, so the current world matrix also acts on the
    // position.
    GR_Matrix_Multiply(&moved, offset, std::bit_cast<GR_Matrix>(world));
    GR_Matrix_Set(kMatrixWorld, std::bit_cast<gfx::DeviceMatrix>(moved));
    GR_MarkViewChanged();
    const bool repeat = GR_Texture_GetRepeat();
    GR_Texture_SetRepeatAll(true);
    g_GPUState.Apply(); // the draws below go straight to the device
    STexture* texture = GR_Texture_Get(textureId);
    // When the id no longer names the record seen at recording time, no texture is bound, rather
    // than a stranger's.
    GR_Tex_Bind(0, textureRecord == texture ? texture : nullptr);
    struct Pass {
        RecordedList* list;
        gfx::PrimitiveKind kind;
    };
    const Pass passes[3] = {{&triangles, gfx::PrimitiveKind::TriangleList},
                            {&lines, gfx::PrimitiveKind::LineList},
                            {&points, gfx::PrimitiveKind::PointList}};
    for (const Pass& pass : passes) {
        RecordedList& list = *pass.list;
        if (!list.vertices) continue;
        if (!list.buffer) {
            // The result can be ignored: a failed trim leaves a list that draws just the same.
            Reserve(list, -1);
            list.buffer = GR_Recorder_CreateVB(list.vertices, list.count);
            if (!list.buffer) continue;
        }
        // Too few vertices for one whole primitive, such as two in the triangle list, give nothing
        // to draw.
        int32_t primitives = gfx::PrimitiveCountFor(pass.kind, list.count);
        if (primitives <= 0) continue;
        device->SetStreamSource(list.buffer, 0, int32_t(sizeof(GR_Vertex36)));
        device->SetFvf(gfx::kFvfPositionNormalColourTexture);
        device->DrawPrimitive(pass.kind, 0, primitives);
    }
    GR_Texture_SetRepeatAll(repeat);
    GR_Matrix_Set(kMatrixWorld, world);
    GR_MarkViewChanged();
}
