// Surface transfers of buffers and the graphics access they go through.
#include "ds/Buffer_Graphics.h"

#include "core/Memory_Manager.h"
#include "ds/Buffer_Object.h"
#include "ds/Ds_Hooks.h"

#include <cstring>

namespace {
// Looked up in the hooks on each use and null when none are set, so callers test it before using a
// member.
const BufferSurfaceAccess* Surfaces() {
    return Ds_Hooks().surfaces;
}
const BufferVertexAccess* Vertices() {
    return Ds_Hooks().vertices;
}

// The surface's size when it exists and its pixels fit in 31 bits.
bool SurfaceSize(int surface, int64_t* width, int64_t* height) {
    // Since this fails without the access table, GetSurface and SetSurface can use Surfaces() once
    // it has returned true. The outputs are written only on success.
    if (Surfaces() == nullptr || Surfaces()->SurfaceSize == nullptr) return false;
    int w = 0;
    int h = 0;
    if (!Surfaces()->SurfaceSize(surface, &w, &h) || w <= 0 || h <= 0) return false;
    // Widened first: 30000 by 30000 pixels need 3,600,000,000 bytes, which an int cannot hold.
    if (int64_t{w} * h * 4 > kBufferMaxSize) return false;
    *width = w;
    *height = h;
    return true;
}
} // namespace

bool Buffer_SurfaceExists(int surface) {
    int w = 0;
    int h = 0;
    // Applies no size limit, so a surface can exist here and still be refused by SurfaceSize.
    return Surfaces() != nullptr && Surfaces()->SurfaceSize != nullptr && Surfaces()->SurfaceSize(surface, &w, &h);
}

bool Buffer_GetVertexBuffer(int id, BufferVertexSource* out) {
    if (Vertices() == nullptr || Vertices()->GetVertexBuffer == nullptr || out == nullptr) return false;
    *out = {};
    // The output was cleared first, so a field the hook leaves alone reads as zero.
    if (!Vertices()->GetVertexBuffer(id, out)) return false;
    // A buffer without bytes counts as empty.
    if (out->data == nullptr || out->vertexCount < 0) out->vertexCount = 0;
    return true;
}

int Buffer_VertexSize(int formatId) {
    if (Vertices() == nullptr || Vertices()->VertexSize == nullptr || formatId < 0) return -1;
    const int size = Vertices()->VertexSize(formatId);
    // Folds zero and negative sizes into -1, leaving callers one failure value.
    return size > 0 ? size : -1;
}

void IBuffer::GetSurface(int surface, int, int offset, int rowGap) {
    int64_t w = 0;
    int64_t h = 0;
    if (!SurfaceSize(surface, &w, &h) || Surfaces()->ReadPixels == nullptr) return;
    const int64_t rowBytes = w * 4;
    // Every row must lie inside the buffer; a negative gap or offset would step outside it.
    if (offset < 0 || rowGap < 0) return;
    // The last row needs no gap after it. A surface 4 wide and 3 high with offset 16 and gap 8
    // needs 16 + 3 * 24 - 8 = 80 bytes.
    const int64_t needed = int64_t{offset} + h * (rowBytes + rowGap) - rowGap;
    if (needed > m_Size) return;
    auto* pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(w * h * 4)));
    if (pixels == nullptr) return;
    // Pixels arrive packed in a temporary block and are then spread out row by row. A failed read
    // leaves the buffer unchanged, and the gap bytes keep their old values.
    if (Surfaces()->ReadPixels(surface, pixels)) {
        int64_t at = offset;
        for (int64_t row = 0; row < h; ++row) {
            std::memcpy(m_pData + at, pixels + row * rowBytes, static_cast<size_t>(rowBytes));
            at += rowBytes + rowGap;
        }
    }
    MEM_FREE(pixels);
}

void IBuffer::SetSurface(int surface, int offset, int) {
    int64_t w = 0;
    int64_t h = 0;
    if (!SurfaceSize(surface, &w, &h) || Surfaces()->WritePixels == nullptr) return;
    // The rows are read packed from the offset, so one bound covers the whole transfer.
    if (offset < 0 || int64_t{offset} + w * h * 4 > m_Size) return;
    Surfaces()->WritePixels(surface, m_pData + offset);
}
