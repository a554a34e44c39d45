// The built-ins that make buffers from script vertex buffers and copy vertices into
// buffers. The checks run in a fixed order; the first that fails reports and returns.
#include "core/Function_Args.h"
#include "ds/Buffer_Builtins_Internal.h"
#include "ds/Buffer_Graphics.h"
#include "ds/Buffer_Table.h"

#include "core/Function_Table.h"

#include <string>

namespace {
// A vertex buffer that may be copied from, with its vertex size.
struct VertexSource {
    // Filled by CheckVertexBuffer. Its data pointer is borrowed from the graphics layer, so
    // nothing here frees it.
    BufferVertexSource buffer;
    // Bytes per vertex. It stays zero until CheckFormat sets it, so no byte offset may be computed
    // before that check.
    int vertexSize;
};

// The messages of one built-in, each after its prefix.
struct VertexMessages {
    // Ends in a colon and a space, because Report puts the message straight after it.
    const char* prefix;
    const char* missing;
    const char* frozen;
    const char* empty;
};

const VertexMessages kCreate = {"buffer_create_from_vertex_buffer: ", "Specified vertex buffer doesn't exist.",
                                "Can't create buffer from frozen vertex buffer.",
                                "Can't create buffer from empty vertex buffer."};
const VertexMessages kCreateExt = {"buffer_create_from_vertex_buffer_ext: ", "Specified vertex buffer doesn't exist.",
                                   "Can't create buffer from frozen vertex buffer.",
                                   "Can't create buffer from empty vertex buffer."};
const VertexMessages kCopy = {"buffer_copy_from_vertex_buffer: ", "Illegal Vertex Buffer Index",
                              "Can't copy from frozen vertex buffer.", "Can't copy from empty vertex buffer."};

// The joined string is a temporary that lives until the whole statement ends, so the pointer is
// valid only during the call.
void Report(const VertexMessages& messages, const char* text) {
    Buffer_ReportError((std::string(messages.prefix) + text).c_str());
}

// The first three checks every vertex built-in makes.
bool CheckVertexBuffer(int id, const VertexMessages& messages, VertexSource* out) {
    if (!Buffer_GetVertexBuffer(id, &out->buffer)) {
        Report(messages, messages.missing);
        return false;
    }
    // Tested before the vertex count, so a frozen buffer that is also empty is reported as frozen.
    if (out->buffer.frozen) {
        Report(messages, messages.frozen);
        return false;
    }
    // Buffer_GetVertexBuffer sets the count to zero when there are no bytes, so passing this test
    // also means that data is not null.
    if (out->buffer.vertexCount == 0 || out->buffer.formatId == -1) {
        Report(messages, messages.empty);
        return false;
    }
    return true;
}

// Start and count of a vertex range, the count cut to the vertices there are.
bool CheckRange(const VertexMessages& messages, const VertexSource& source, int start, int* count) {
    // With 100 vertices, start 90 and count 20, the count becomes 10. On success the count is at
    // least 1 and start + count stays within the buffer. A count of zero or less is an error and
    // does not mean "all".
    if (*count <= 0) {
        Report(messages, "Specified number of verts invalid.");
        return false;
    }
    if (start < 0 || start >= source.buffer.vertexCount) {
        Report(messages, "Specified start vertex out of range.");
        return false;
    }
    // Compares by subtraction because start + count could overflow an int. The start check above
    // keeps the difference at 1 or more.
    if (*count > source.buffer.vertexCount - start) *count = source.buffer.vertexCount - start;
    return true;
}

// Turns the format id into a byte size. Buffer_VertexSize gives -1 for an unknown format, so a
// single test for zero or less covers each failure.
bool CheckFormat(const VertexMessages& messages, VertexSource* source) {
    source->vertexSize = Buffer_VertexSize(source->buffer.formatId);
    if (source->vertexSize <= 0) {
        Report(messages, "vertex format is invalid.");
        return false;
    }
    return true;
}

// A new buffer holding `count` vertices from `start`; -1 when it cannot be made.
int CreateFromVertices(const VertexSource& source, int kind, int alignment, int start, int count) {
    // Multiplied in 64 bits, so the limit is tested on the true size before it is narrowed to int.
    const int64_t bytes = int64_t{source.vertexSize} * count;
    if (bytes > kBufferMaxSize) {
        Buffer_ReportError("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    const int id = Buffer_Create(static_cast<int>(bytes), kind, alignment);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) {
        Buffer_ReportError("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return id;
    }
    // With 24-byte vertices, start 10 and count 5, the copy begins at byte 240 and moves 120
    // bytes.
    const int64_t first = int64_t{source.vertexSize} * start;
    // The block is described as just the chosen range, so its length and count are equal and its
    // offset is 0. The new buffer was requested at exactly this size, so neither growth nor
    // wrapping is asked for.
    Buffer_CopyMemoryIn(buffer, source.buffer.data + first, static_cast<int>(bytes), 0, static_cast<int>(bytes), 0,
                        false, false, false);
    return id;
}
} // namespace

BUILTIN_ROUTINE(F_BUFFER_Create_From_Vertex_Buffer) {
    // Set first, so each early return below leaves -1 as the script's result.
    RValue_SetReal(result, -1);
    if (argc < 3) return;
    VertexSource source{};
    if (!CheckVertexBuffer(ZOGetInt32(args, 0), kCreate, &source)) return;
    const int kind = ZOGetInt32(args, 1);
    const int alignment = ZOGetInt32(args, 2);
    // 1024 is also the ceiling at which Buffer_AlignmentFor stops doubling.
    if (alignment < 1 || alignment > 1024) {
        Report(kCreate, "Illegal alignment size");
        return;
    }
    // The format may have gone since the vertices were written: nothing can be copied then.
    if (!CheckFormat(kCreate, &source)) return;
    RValue_SetReal(result, CreateFromVertices(source, kind, alignment, 0, source.buffer.vertexCount));
}

BUILTIN_ROUTINE(F_BUFFER_Create_From_Vertex_Buffer_Ext) {
    RValue_SetReal(result, -1);
    if (argc < 5) return;
    VertexSource source{};
    // Runs first because CheckRange relies on the vertex count it fetches.
    if (!CheckVertexBuffer(ZOGetInt32(args, 0), kCreateExt, &source)) return;
    const int kind = ZOGetInt32(args, 1);
    const int alignment = ZOGetInt32(args, 2);
    if (alignment < 1 || alignment > 1024) {
        Report(kCreateExt, "Illegal alignment size");
        return;
    }
    const int start = ZOGetInt32(args, 3);
    int count = ZOGetInt32(args, 4);
    // May lower count, so the creation below must use the variable and not read the argument
    // again.
    if (!CheckRange(kCreateExt, source, start, &count)) return;
    if (!CheckFormat(kCreateExt, &source)) return;
    RValue_SetReal(result, CreateFromVertices(source, kind, alignment, start, count));
}

BUILTIN_ROUTINE(F_BUFFER_Copy_From_Vertex_Buffer) {
    // The result stays 0 on success as well as on failure, so a script cannot tell the two apart
    // by it.
    RValue_SetReal(result, 0);
    if (argc < 5) return;
    VertexSource source{};
    if (!CheckVertexBuffer(ZOGetInt32(args, 0), kCopy, &source)) return;
    const int start = ZOGetInt32(args, 1);
    int count = ZOGetInt32(args, 2);
    if (!CheckRange(kCopy, source, start, &count)) return;
    if (!CheckFormat(kCopy, &source)) return;
    IBuffer* destination = Buffer_Get(ZOGetInt32(args, 3));
    if (destination == nullptr) {
        Report(kCopy, "Illegal Destination Buffer Index");
        return;
    }
    // Bounding the size of the whole source also bounds the int products below, since CheckRange
    // keeps start and start + count within the vertex count.
    const int64_t total = int64_t{source.vertexSize} * source.buffer.vertexCount;
    if (total > kBufferMaxSize) return;
    const int type = destination->GetType();
    const int destinationOffset = ZOGetInt32(args, 4);
    // The whole vertex block is passed and the range is picked by offset and count: 20-byte
    // vertices, start 3 and count 4 give offset 60 and 80 bytes. A grow buffer, or one of size
    // zero, is enlarged to fit; a wrap buffer continues at its start; others are cut at their end.
    Buffer_CopyMemoryIn(destination, source.buffer.data, static_cast<int>(total), start * source.vertexSize,
                        count * source.vertexSize, destinationOffset,
                        type == eBuffer_Grow || destination->GetSize() == 0, type == eBuffer_Wrap, false);
}
