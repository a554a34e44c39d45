// The vertex-buffer built-ins: buffers are created, written vertex by vertex in the layout of a
// format between vertex_begin and vertex_end, drawn, frozen into a device buffer, and made from
// binary buffers. Errors are fatal unless said otherwise.
//
// The writers each store one element of the vertex being written. The checked forms find the
// element by its type (and usage) in the format, so elements may come in any order, and report
// every misuse; the unchecked forms of release mode store at the write offset in the order the
// caller writes.
#include "builtins/Builtin_Vertex.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/Buffer_Table.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_VertexBuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Script calls for vertex buffers arrive here as routines that check their arguments, look up the
// buffer and hand the real work to the VertexBuffer functions. The element writers are stamped out
// of one table: each row gives the argument count, the element's type and usage, and the encoding
// by which Store turns script values into bytes. A buffer passes from creation through begin,
// writes and end before it can be submitted or frozen, and a frozen one takes no more writes.
// Writers, submit and freeze exist in two forms, which Vertex_SetChecked exchanges in the function
// table by name.
enum class Encoding { Floats, Colour, Argb, Bytes };
// One row describes one writer. Since argc counts the buffer as argument 0, the element's values
// are arguments 1 to argc - 1, and Store relies on that for its loop.
struct Writer {
    const char* name;
    int32_t argc; // the buffer included
    int32_t type;
    int32_t usage; // 0: any usage
    Encoding encoding;
};
// The float and ubyte4 rows have usage 0, so the checked vertex_float2 can fill a two-float
// element whatever its usage, while vertex_position and vertex_texcoord ask for theirs. Both
// spellings of colour need a row of their own, because the name in the row is also the name
// replaced when the forms are swapped.
constexpr Writer kWriters[] = {
    {"vertex_position", 3, kVertexFloat2, kUsagePosition, Encoding::Floats},
    {"vertex_position_3d", 4, kVertexFloat3, kUsagePosition, Encoding::Floats},
    {"vertex_colour", 3, kVertexColour, kUsageColour, Encoding::Colour},
    {"vertex_color", 3, kVertexColour, kUsageColour, Encoding::Colour},
    {"vertex_argb", 2, kVertexColour, kUsageColour, Encoding::Argb},
    {"vertex_texcoord", 3, kVertexFloat2, kUsageTexCoord, Encoding::Floats},
    {"vertex_normal", 4, kVertexFloat3, kUsageNormal, Encoding::Floats},
    {"vertex_float1", 2, kVertexFloat1, 0, Encoding::Floats},
    {"vertex_float2", 3, kVertexFloat2, 0, Encoding::Floats},
    {"vertex_float3", 4, kVertexFloat3, 0, Encoding::Floats},
    {"vertex_float4", 5, kVertexFloat4, 0, Encoding::Floats},
    {"vertex_ubyte4", 5, kVertexUByte4, 0, Encoding::Bytes},
};
constexpr int kWriterCount = int(sizeof kWriters / sizeof kWriters[0]);

// Stores the element's values (arguments 1 onwards) at `at`.
void Store(const Writer& writer, uint8_t* at, const RValue* args) {
    switch (writer.encoding) {
    case Encoding::Floats:
        // Value i lands at byte (i - 1) * 4: vertex_position_3d has argc 4, so its three floats go
        // to offsets 0, 4 and 8. Copying with memcpy puts no alignment demand on the destination,
        // which is a plain byte address.
        for (int i = 1; i < writer.argc; ++i) {
            float value = ZOGetFloat(args, i);
            std::memcpy(at + (i - 1) * 4, &value, 4);
        }
        return;
    case Encoding::Colour: {
        // Colour and alpha are two script arguments but one four-byte element, so they are packed
        // before being stored.
        uint32_t colour = GR_Colour_ToARGBf(ZOGetUint32(args, 1), ZOGetFloat(args, 2));
        std::memcpy(at, &colour, 4);
        return;
    }
    case Encoding::Argb: {
        // The caller's 32 bits are stored as they come, with no conversion and no separate alpha
        // argument.
        uint32_t colour = ZOGetUint32(args, 1);
        std::memcpy(at, &colour, 4);
        return;
    }
    case Encoding::Bytes:
        // Each value keeps its low eight bits rather than being clamped, so 255 stays 255, 256
        // becomes 0 and 300 becomes 44. The fixed bound of 5 matches the argc of the only row with
        // this encoding.
        for (int i = 1; i < 5; ++i) at[i - 1] = uint8_t(ZOGetUint32(args, i) & 0xFF);
        return;
    }
}

// The buffer the checked writers write to, after the shared checks; null after the report.
SUserVertexBuffer* WriteTarget(RValue& result, int argc, RValue* args, int32_t expected) {
    // Setting the result first means the checked writers return 0 on every path, whether the write
    // succeeds or is refused.
    RValue_SetReal(result, 0.0);
    if (argc != expected) {
        Error_Runtime("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer || buffer->frozen) {
        Error_Runtime("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (!buffer->Building()) {
        Error_Runtime("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    return buffer;
}

// The table row is a template argument, so each writer becomes a separate routine with the plain
// signature the function table takes, and needs no lookup by name when called.
template <int Index>
BUILTIN_ROUTINE(F_WriteChecked) {
    const Writer& writer = kWriters[Index];
    SUserVertexBuffer* buffer = WriteTarget(result, argc, args, writer.argc);
    if (!buffer) return;
    VertexWriteError error;
    // The address is used only when error comes back as None; every other case reports and leaves
    // the element unstored.
    uint8_t* at = VertexBuffer_LocateElement(buffer, writer.type, writer.usage, &error);
    switch (error) {
    case VertexWriteError::None:
        Store(writer, at, args);
        return;
    case VertexWriteError::FormatInvalid:
        Error_Runtime("VERTEX BUILDER: vertex format invalid\n\n");
        return;
    case VertexWriteError::AlreadyWritten:
        Error_Runtime("VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
        return;
    case VertexWriteError::NotInFormat:
        Error_Runtime("VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    case VertexWriteError::NoMemory:
        Error_Runtime("VERTEX BUILDER: out of memory");
        return;
    }
}

// Surplus arguments are ignored here, where the checked form insists on the exact count. The usage
// in the row plays no part: only the type's size is passed on, to get the place for the element,
// and a null place means nothing is stored.
template <int Index>
BUILTIN_ROUTINE(F_WriteUnchecked) {
    const Writer& writer = kWriters[Index];
    // No messages, but no write either where there is no buffer being written or too few values.
    if (argc < writer.argc) return;
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer || buffer->frozen || !buffer->Building()) return;
    if (uint8_t* at = VertexBuffer_NextElement(buffer, VertexElement_Size(writer.type))) Store(writer, at, args);
}

// --- buffers ------------------------------------------------------------------------------------------

constexpr uint32_t kDefaultBufferBytes = 32768;
// Lower limit for the sizes asked of vertex_create_buffer_ext and
// vertex_create_buffer_from_buffer.
constexpr uint32_t kSmallestBufferBytes = 256;

BUILTIN_ROUTINE(F_CreateBuffer) {
    if (argc != 0) {
        Error_Runtime("vertex_create_buffer: Illegal argument count");
        RValue_SetReal(result, -1.0);
        return;
    }
    RValue_SetReal(result, VertexBuffer_Create(kDefaultBufferBytes));
}

BUILTIN_ROUTINE(F_CreateBufferExt) {
    // A missing argument counts as 0 and is then raised to the minimum, so no argument or 100 both
    // give 256 bytes, while 1000 stays 1000.
    uint32_t bytes = argc > 0 ? ZOGetUint32(args, 0) : 0;
    int32_t id = VertexBuffer_Create(std::max(bytes, kSmallestBufferBytes));
    // The negative id is still returned to the script after the report.
    if (id < 0) Error_Runtime("vertex_create_buffer_ext: could not create vertex buffer");
    RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_DeleteBuffer) {
    // The result is -1 after a successful delete as well, so a script cannot use it to tell
    // success from failure.
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Error_Runtime("vertex_delete_buffer: Illegal argument count");
        return;
    }
    if (!VertexBuffer_Delete(int32_t(ZOGetUint32(args, 0))))
        Error_Runtime("vertex_delete_buffer: Invalid vertex buffer specified");
}

BUILTIN_ROUTINE(F_Begin) {
    RValue_SetReal(result, 0.0);
    if (argc != 2) {
        Error_Runtime("vertex_begin: Illegal argument count");
        return;
    }
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer || buffer->frozen) {
        Error_Runtime("vertex_begin: Illegal vertex buffer specified.");
        return;
    }
    // The format is looked up before the buffer is touched, so an unknown format id leaves the
    // buffer as it was.
    const SVertexFormat* format = VertexFormat_Find(ZOGetInt32(args, 1));
    if (!format) {
        Error_Runtime("vertex_begin: Illegal vertex format specified.");
        return;
    }
    VertexBuffer_Begin(buffer, *format);
}

BUILTIN_ROUTINE(F_VertexEnd) {
    RValue_SetReal(result, 0.0);
    if (argc != 1) {
        Error_Runtime("vertex_end: Illegal argument count");
        return;
    }
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer || buffer->frozen) {
        Error_Runtime("vertex_end: Illegal vertex buffer specified.");
        return;
    }
    // Bits left in writtenMask mean that some elements of the current vertex are written and
    // others are not. Refusing here skips VertexBuffer_End, so the script can still supply the
    // missing elements and end again.
    if (buffer->writtenMask != 0) {
        Error_Runtime("vertex_end: Must finish writing vertex before end.");
        return;
    }
    VertexBuffer_End(buffer);
}

// The texture record a drawing texture value names (null for -1); false after the report for a
// value that is neither a texture id nor a page entry.
bool TextureOf(const RValue* args, int index, STexture** out) {
    // The resolving call does the reporting for an illegal value, so callers just stop on false;
    // `out` is not written in that case.
    TextureValue value = GR_TextureValue_ResolveOrError(int64_t(ZOGetPtrOrInt(args, index)));
    if (value.kind == TextureValueKind::Illegal) return false;
    *out = value.kind == TextureValueKind::None ? nullptr : GR_Texture_Get(value.texture);
    return true;
}

// Both submit forms end here, so a format the draw rejects is reported in release mode too.
void Submit(SUserVertexBuffer* buffer, int32_t kind, STexture* texture) {
    if (!VertexBuffer_Submit(buffer, kind, texture)) Error_Runtime("vertex_submit: vertex format invalid");
}

BUILTIN_ROUTINE(F_SubmitChecked) {
    // The result is -1 whether or not anything is drawn.
    RValue_SetReal(result, -1.0);
    if (argc != 3) {
        Error_Runtime("vertex_submit: Illegal argument count");
        return;
    }
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer) {
        Error_Runtime("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    // A format of -1 marks a buffer with no completed build, so there is no layout to draw it
    // with.
    if (buffer->format == -1) {
        Error_Runtime("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    // A frozen buffer cannot be drawn as a triangle fan.
    int32_t kind = ZOGetInt32(args, 1);
    if (kind < 1 || kind > (buffer->frozen ? 5 : 6)) {
        Error_Runtime("vertex_submit: Primitive type error.");
        return;
    }
    STexture* texture = nullptr;
    if (TextureOf(args, 2, &texture)) Submit(buffer, kind, texture);
}

// The same conditions as the checked form, but failing them returns silently and extra arguments
// are accepted. An illegal texture value is still reported, through TextureOf.
BUILTIN_ROUTINE(F_SubmitUnchecked) {
    RValue_SetReal(result, -1.0);
    if (argc < 3) return;
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    int32_t kind = ZOGetInt32(args, 1);
    if (!buffer || buffer->format == -1 || kind < 1 || kind > (buffer->frozen ? 5 : 6)) return;
    STexture* texture = nullptr;
    if (TextureOf(args, 2, &texture)) Submit(buffer, kind, texture);
}

BUILTIN_ROUTINE(F_FreezeChecked) {
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Error_Runtime("vertex_freeze: Illegal argument count");
        return;
    }
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer || buffer->frozen) {
        Error_Runtime("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // Freezing must wait for vertex_end; a buffer still being built is left as it is, so the
    // script can end it and freeze it afterwards.
    if (buffer->Building()) {
        Error_Runtime("vertex_freeze: must end the vertex builder first");
        return;
    }
    VertexBuffer_Freeze(buffer);
}

// Missing, already frozen and still building buffers are all passed over without a message, and
// the result is -1 in every case.
BUILTIN_ROUTINE(F_FreezeUnchecked) {
    RValue_SetReal(result, -1.0);
    if (argc < 1) return;
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (buffer && !buffer->frozen && !buffer->Building()) VertexBuffer_Freeze(buffer);
}

BUILTIN_ROUTINE(F_GetNumber) {
    RValue_SetReal(result, 0.0);
    if (argc != 1) {
        Error_Runtime("vertex_get_number: Illegal argument count");
        return;
    }
    SUserVertexBuffer* buffer = VertexBuffer_Get(ZOGetInt32(args, 0));
    if (!buffer) {
        Error_Runtime("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // Only the number field is assigned, which relies on RValue_SetReal above having already made
    // the result a real.
    result.real = buffer->vertexCount;
}

// A call without arguments is treated like an unknown id. The answer is the buffer's capacity, not
// the amount written to it.
BUILTIN_ROUTINE(F_GetBufferSize) {
    SUserVertexBuffer* buffer = argc > 0 ? VertexBuffer_Get(ZOGetInt32(args, 0)) : nullptr;
    if (!buffer) {
        RValue_SetReal(result, -1.0);
        Error_Runtime("Vertex Buffer index is out of range");
        return;
    }
    RValue_SetReal(result, buffer->capacity);
}

// Vertex buffers from binary buffers: the checks of both forms, then the copy.
void CreateFromBuffer(RValue& result, int argc, RValue* args, bool ext) {
    const std::string prefix = ext ? "vertex_create_buffer_from_buffer_ext: " : "vertex_create_buffer_from_buffer: ";
    RValue_SetReal(result, -1.0);
    // The ext form takes an offset and a vertex count after the buffer and format; the plain form
    // takes the whole used part of the source.
    if (argc != (ext ? 4 : 2)) {
        Error_Runtime("%sIllegal argument count", prefix.c_str());
        return;
    }
    IBuffer* source = Buffer_Get(ZOGetInt32(args, 0));
    if (!source) {
        Error_Runtime("%sspecified buffer doesn't exists", prefix.c_str());
        return;
    }
    const SVertexFormat* format = VertexFormat_Find(ZOGetInt32(args, 1));
    if (!format) {
        Error_Runtime("%sspecified vertex format doesn't exist", prefix.c_str());
        return;
    }
    const uint32_t stride = uint32_t(format->stride);
    int32_t id = -1;
    if (!ext) {
        // A negative size is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number.
        const uint32_t used = uint32_t(std::max(source->GetUsedSize(), 0));
        // The vertex count rounds down: 100 used bytes at a stride of 24 give 4 vertices in a
        // 256-byte buffer, and the last 4 bytes are copied but belong to no vertex. A stride of 0
        // gives 0 vertices instead of a division by zero.
        id = VertexBuffer_CreateEnded(std::max(used, kSmallestBufferBytes), used, *format,
                                      stride > 0 ? used / stride : 0);
        if (id >= 0 && used > 0) std::memcpy(VertexBuffer_Get(id)->data, source->GetData(), used);
    } else {
        const int32_t offset = ZOGetInt32(args, 2);
        const int64_t count = ZOGetInt32(args, 3);
        // The product is taken in 64 bits so that the limit below sees its true size: 200,000,000
        // vertices of 24 bytes make 4,800,000,000, which 32 bits would wrap to 505,032,704.
        const int64_t bytes = count * int64_t(stride);
        // A negative count or too many bytes leaves id at -1, which ends in the same report as a
        // failed creation. No minimum size is applied in this form.
        if (count >= 0 && bytes <= int64_t(kVertexBufferMaxBytes))
            id = VertexBuffer_CreateEnded(uint32_t(bytes), uint32_t(bytes), *format, uint32_t(count));
        // The copy wraps round a wrapping buffer; otherwise it starts at the offset clamped into the
        // buffer and stops at its end, and bytes not copied stay zero.
        if (id >= 0 && bytes > 0 && source->GetSize() > 0) {
            const bool wraps = source->GetType() == eBuffer_Wrap;
            // For a source of 100 bytes, offset 150 becomes 99 and -5 becomes 0. The test for a
            // size above 0 must come first, since an empty source would give std::clamp an upper
            // bound of -1, below its lower one, which is undefined.
            const int32_t start = wraps ? offset : std::clamp(offset, 0, source->GetSize() - 1);
            Memory_CopyWrapped(VertexBuffer_Get(id)->data, int32_t(bytes), source->GetData(), source->GetSize(), start,
                               int32_t(bytes), 0, false, wraps);
        }
    }
    if (id < 0) {
        Error_Runtime("%scould not create vertex buffer", prefix.c_str());
        return;
    }
    result.real = id;
}

BUILTIN_ROUTINE(F_CreateFromBuffer) {
    CreateFromBuffer(result, argc, args, false);
}

BUILTIN_ROUTINE(F_CreateFromBufferExt) {
    CreateFromBuffer(result, argc, args, true);
}

// The built-ins release mode swaps, each with its checked and unchecked form.
struct SwappedForms {
    // Function_Replace is given this name, so it has to be spelled as in kVertexBuiltins.
    const char* name;
    TRoutine checked;
    TRoutine unchecked;
};

// The pack expands to one entry per writer row, and the 2 counts the submit and freeze entries
// written out after it: 12 rows make 14 entries. Another hand-written pair needs that number
// raised.
template <int... Index>
constexpr auto WriterForms(std::integer_sequence<int, Index...>) {
    return std::array<SwappedForms, sizeof...(Index) + 2>{
        SwappedForms{kWriters[Index].name, F_WriteChecked<Index>, F_WriteUnchecked<Index>}...,
        SwappedForms{"vertex_submit", F_SubmitChecked, F_SubmitUnchecked},
        SwappedForms{"vertex_freeze", F_FreezeChecked, F_FreezeUnchecked}};
}
// A row added to kWriters joins this list by itself through kWriterCount, but needs its own line
// in kVertexBuiltins.
constexpr auto kSwappedForms = WriterForms(std::make_integer_sequence<int, kWriterCount>{});

// The template numbers are positions in kWriters, so 5 is vertex_texcoord. Inserting or moving a
// row there without renumbering here would bind names to the wrong writers, and nothing would fail
// to compile.
const BuiltinImpl kVertexBuiltins[] = {
    {"vertex_create_buffer", F_CreateBuffer},
    {"vertex_create_buffer_ext", F_CreateBufferExt},
    {"vertex_delete_buffer", F_DeleteBuffer},
    {"vertex_begin", F_Begin},
    {"vertex_end", F_VertexEnd},
    {"vertex_position", F_WriteChecked<0>},
    {"vertex_position_3d", F_WriteChecked<1>},
    {"vertex_colour", F_WriteChecked<2>},
    {"vertex_color", F_WriteChecked<3>},
    {"vertex_argb", F_WriteChecked<4>},
    {"vertex_texcoord", F_WriteChecked<5>},
    {"vertex_normal", F_WriteChecked<6>},
    {"vertex_float1", F_WriteChecked<7>},
    {"vertex_float2", F_WriteChecked<8>},
    {"vertex_float3", F_WriteChecked<9>},
    {"vertex_float4", F_WriteChecked<10>},
    {"vertex_ubyte4", F_WriteChecked<11>},
    {"vertex_submit", F_SubmitChecked},
    {"vertex_freeze", F_FreezeChecked},
    {"vertex_get_number", F_GetNumber},
    {"vertex_get_buffer_size", F_GetBufferSize},
    {"vertex_create_buffer_from_buffer", F_CreateFromBuffer},
    {"vertex_create_buffer_from_buffer_ext", F_CreateFromBufferExt},
};

} // namespace

// The list holds the checked forms, so these are in force until Vertex_SetChecked(false) is
// called.
BuiltinImplList Vertex_Builtins() {
    return MakeBuiltinImplList(kVertexBuiltins);
}

// Works in both directions and can be repeated, as each call sets every swapped name outright.
// Creation, deletion, begin, end and the queries have a single form and keep their checks in
// either mode.
void Vertex_SetChecked(bool checked) {
    for (const SwappedForms& forms : kSwappedForms)
        Function_Replace(forms.name, checked ? forms.checked : forms.unchecked);
}
