/*
 * Turns the buffer functions that scripts call into calls on IBuffer objects and lists them in one
 * table. A routine typically stores its default result, checks the argument count, resolves the
 * buffer id, reads the other arguments by position and calls the buffer method. An early return
 * therefore leaves that default, often 0 or -1, as the script's answer. Typed values cross through
 * BufferArgument on the way in and through BufferValueOut with Buffer_SetResult on the way out.
 * The routines defined here have internal linkage, so the rest of the program reaches them through
 * kBufferFunctions, which Buffer_Builtins hands out.
 */
#include "ds/Buffer_Builtins.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/Buffer_Async.h"
#include "ds/Buffer_Builtins_Internal.h"
#include "ds/Buffer_Graphics.h"
#include "ds/Buffer_RValue.h"
#include "ds/Buffer_Table.h"

namespace {
const char kIllegalIndex[] = "Illegal Buffer Index";

// Every built-in reads its arguments by position; a call with fewer arguments than the
// built-in reads gives its default result instead of reading past the argument array.
bool Enough(int argc, int needed) {
    // Only a short call fails; surplus arguments are ignored. With 3 needed, a count of 2 is
    // refused and a count of 4 passes.
    return argc >= needed;
}

// The buffer named by argument `index`, or null after reporting `message`.
IBuffer* BufferArg(const RValue* args, int index, const char* message = kIllegalIndex) {
    // Reads the argument without checking that it is there, so callers test Enough first. A null
    // return has already been reported, and the caller just returns with its default result in
    // place.
    IBuffer* buffer = Buffer_Get(ZOGetInt32(args, index));
    if (buffer == nullptr) Buffer_ReportError(message);
    return buffer;
}

// buffer_exists, buffer_get_type and buffer_get_alignment take only a number, string,
// 32-bit or 64-bit integer or boolean (the whole kind word: a value carrying the
// data-structure marks is not accepted); anything else names no buffer, silently.
IBuffer* QuietBufferArg(const RValue* args, int index) {
    // The kind is tested before the conversion, so a value of another kind never reaches
    // ZOGetInt32 and simply yields null. Unlike BufferArg, an unknown id is not reported either,
    // which lets a script probe an id with buffer_exists.
    switch (args[index].kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return Buffer_Get(ZOGetInt32(args, index));
    default:
        return nullptr;
    }
}

// Gives the value returned by Buffer_Create, or -1 when the size or the alignment is refused. The
// kind is passed on without a check here.
BUILTIN_ROUTINE(F_BUFFER_Create) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 3)) return;
    const int size = ZOGetInt32(args, 0);
    const int kind = ZOGetInt32(args, 1);
    const int alignment = ZOGetInt32(args, 2);
    // The smallest size accepted is 1, so 0 and negative sizes are reported and make no buffer.
    if (size < 1) {
        Buffer_ReportError("buffer_create: Illegal size");
        return;
    }
    // Both ends are inclusive: 1 and 1024 pass, 0 and 1025 are refused. Powers of two are not
    // demanded at this point, so 3 passes as well.
    if (alignment < 1 || alignment > 1024) {
        Buffer_ReportError("buffer_create: Illegal alignment size");
        return;
    }
    RValue_SetReal(result, Buffer_Create(size, kind, alignment));
}

// An id that names no buffer is ignored silently, so deleting the same id twice raises no error
// here. The result is 0 in every case, including a refusal.
BUILTIN_ROUTINE(F_BUFFER_Delete) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 1)) return;
    const int id = ZOGetInt32(args, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) return;
    // Must come before Buffer_Delete: a buffer with a use count above 0 still has a user, which
    // would be left with a dangling pointer. Queuing an asynchronous load does not raise the count
    // in F_BUFFER_Load_Async; BufferAsync_ForgetBuffer exists for that case.
    if (buffer->GetUseCount() > 0) {
        Buffer_ReportError("Cannot delete buffer, it's in use");
        return;
    }
    Buffer_Delete(id);
}

BUILTIN_ROUTINE(F_BUFFER_Write) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 3)) return;
    const int id = ZOGetInt32(args, 0);
    const int type = ZOGetInt32(args, 1);
    // The id goes on unresolved, so what happens with an unknown buffer is decided by
    // Buffer_WriteValue, whose return value replaces the -1.
    RValue_SetReal(result, Buffer_WriteValue(id, type, BufferArgument(args, 2)));
}

BUILTIN_ROUTINE(F_BUFFER_Read) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 2)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    BufferValueOut value;
    // Only a successful read replaces the default 0. On failure the out value doubles as the
    // reason: the number kBufferReadOutside is reported as a read past the buffer, while other
    // failures return 0 with no message from here.
    if (buffer->Read(ZOGetInt32(args, 1), value) == kBufferOk) {
        Buffer_SetResult(result, value);
    } else if (value.kind == BufferValueOut::Kind::Number && value.number == kBufferReadOutside) {
        Buffer_ReportError("Attempting to read from outside the buffer, returning 0");
    }
}

BUILTIN_ROUTINE(F_BUFFER_Peek) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int offset = ZOGetInt32(args, 1);
    const int type = ZOGetInt32(args, 2);
    BufferValueOut value;
    // Unlike buffer_read, the position is given by the script and the outcome of Peek is not
    // examined: whatever it leaves in the out value becomes the result.
    buffer->Peek(offset, type, value);
    Buffer_SetResult(result, value);
}

BUILTIN_ROUTINE(F_BUFFER_Poke) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 4)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int offset = ZOGetInt32(args, 1);
    const int type = ZOGetInt32(args, 2);
    // The script order is offset, type, value, whereas buffer_write takes type and value with no
    // offset.
    buffer->Poke(offset, type, BufferArgument(args, 3));
}

BUILTIN_ROUTINE(F_BUFFER_Seek) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int base = ZOGetInt32(args, 1);
    const int offset = ZOGetInt32(args, 2);
    // The script receives what Seek returns, so -1 from this routine can also stand for a short
    // call or an unknown buffer.
    RValue_SetReal(result, buffer->Seek(base, offset));
}

BUILTIN_ROUTINE(F_BUFFER_Tell) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 1)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) RValue_SetReal(result, buffer->GetPosition());
}

BUILTIN_ROUTINE(F_BUFFER_Get_Size) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 1)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) RValue_SetReal(result, buffer->GetSize());
}

BUILTIN_ROUTINE(F_BUFFER_Resize) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 2)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) buffer->Resize(ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_BUFFER_Fill) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 5)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int offset = ZOGetInt32(args, 1);
    const int type = ZOGetInt32(args, 2);
    const int size = ZOGetInt32(args, 4);
    // The script passes offset, type, value, size, but the method wants offset, size, type, value.
    // The integers convert into each other silently, so a swapped pair would still compile.
    buffer->Fill(offset, size, type, BufferArgument(args, 3), -1, true);
}

BUILTIN_ROUTINE(F_BUFFER_Copy) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 5)) return;
    // Both ids are resolved quietly with Buffer_Get rather than BufferArg, so that one message is
    // raised even when neither names a buffer.
    IBuffer* source = Buffer_Get(ZOGetInt32(args, 0));
    IBuffer* destination = Buffer_Get(ZOGetInt32(args, 3));
    if (source == nullptr || destination == nullptr) {
        Buffer_ReportError("Illegal Source Buffer Index");
        return;
    }
    // Compares the objects, not the ids, after both are known to exist. A copy within one buffer
    // is refused even when the two regions do not overlap.
    if (source == destination) {
        Buffer_ReportError("Source and Destination buffers can't be the same");
        return;
    }
    const int sourceOffset = ZOGetInt32(args, 1);
    const int size = ZOGetInt32(args, 2);
    const int destinationOffset = ZOGetInt32(args, 4);
    source->CopyTo(sourceOffset, size, destination, destinationOffset);
}

// buffer_save and buffer_save_ext: 0 when the file was written, -1 when it was not (a refused
// name, a full disk), so that a failed save does not look like one that worked.
BUILTIN_ROUTINE(F_BUFFER_Save) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 2)) return;
    IBuffer* buffer = BufferArg(args, 0);
    // The 0 and -1 stand where buffer_save_ext passes the script's offset and size. An unknown
    // buffer is reported by BufferArg and leaves the result at 0, so -1 here means that Save
    // itself failed.
    if (buffer != nullptr && !buffer->Save(ZOGetString(args, 1), 0, -1)) RValue_SetReal(result, -1);
}

BUILTIN_ROUTINE(F_BUFFER_Save_Ext) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 4)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* name = ZOGetString(args, 1);
    const int offset = ZOGetInt32(args, 2);
    const int size = ZOGetInt32(args, 3);
    if (!buffer->Save(name, offset, size)) RValue_SetReal(result, -1);
}

BUILTIN_ROUTINE(F_BUFFER_Load) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 1)) return;
    // The new buffer has no id yet and belongs to this routine. A failed load must therefore
    // delete it before returning, and the script gets -1.
    auto* buffer = new Buffer_Standard();
    if (!buffer->Load(ZOGetString(args, 0), 0, -1, 0)) {
        delete buffer;
        Buffer_ReportError("Cannot load buffer file");
        return;
    }
    // Adoption comes last, so an id is handed out only for a buffer whose load succeeded. After
    // this call the routine no longer deletes the object.
    RValue_SetReal(result, Buffer_Adopt(buffer));
}

BUILTIN_ROUTINE(F_BUFFER_Load_Ext) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* name = ZOGetString(args, 1);
    // Loads into an existing buffer, with the script's third argument as the destination offset.
    // The source offset and count are fixed at 0 and -1, which buffer_load_partial lets the script
    // choose.
    buffer->Load(name, 0, -1, ZOGetInt32(args, 2));
}

BUILTIN_ROUTINE(F_BUFFER_Load_Partial) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 5)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* name = ZOGetString(args, 1);
    const int sourceOffset = ZOGetInt32(args, 2);
    const int count = ZOGetInt32(args, 3);
    const int destinationOffset = ZOGetInt32(args, 4);
    // The script order matches the method's: source offset in the file, count, then destination
    // offset in the buffer.
    buffer->Load(name, sourceOffset, count, destinationOffset);
}

// The three region digests and encodings share their arguments: id, offset, size.
using RegionText = void (IBuffer::*)(BufferValueOut& out, int offset, int size);
// Does the checks and the argument reading once for buffer_md5, buffer_sha1 and
// buffer_base64_encode, which differ only in the member function they pass. A short call or an
// unknown buffer gives the number 0 instead of a text.
void RegionTextBuiltin(RValue& result, int argc, RValue* args, RegionText operation) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int offset = ZOGetInt32(args, 1);
    const int size = ZOGetInt32(args, 2);
    BufferValueOut value;
    (buffer->*operation)(value, offset, size);
    Buffer_SetResult(result, value);
}

BUILTIN_ROUTINE(F_BUFFER_MD5) {
    RegionTextBuiltin(result, argc, args, &IBuffer::MD5);
}

BUILTIN_ROUTINE(F_BUFFER_SHA1) {
    RegionTextBuiltin(result, argc, args, &IBuffer::SHA1);
}

BUILTIN_ROUTINE(F_BUFFER_Base64_Encode) {
    RegionTextBuiltin(result, argc, args, &IBuffer::Base64Encode);
}

BUILTIN_ROUTINE(F_BUFFER_Base64_Decode) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 1)) return;
    auto* buffer = new Buffer_Standard();
    // Follows the ownership pattern of buffer_load: the fresh buffer is deleted when decoding
    // fails and adopted, which gives it an id, only when it succeeds.
    if (!buffer->Base64Decode(ZOGetString(args, 0), 0, -1)) {
        delete buffer;
        Buffer_ReportError("Cannot load buffer file");
        return;
    }
    RValue_SetReal(result, Buffer_Adopt(buffer));
}

BUILTIN_ROUTINE(F_BUFFER_Base64_Decode_Ext) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 3)) return;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* text = ZOGetString(args, 1);
    // Decodes into a buffer the script already has, so nothing is created or adopted. The third
    // script argument takes the place of the 0 that buffer_base64_decode passes.
    buffer->Base64Decode(text, ZOGetInt32(args, 2), -1);
}

BUILTIN_ROUTINE(F_BUFFER_Sizeof) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 1)) return;
    // Works from the type number alone; no buffer is looked up.
    RValue_SetReal(result, Buffer_SizeOfType(ZOGetInt32(args, 0)));
}

BUILTIN_ROUTINE(F_BUFFER_Exists) {
    RValue_Free(result);
    // The && stops before args[0] is read when the call has no arguments, giving false. The old
    // result is freed first because the assignment replaces the whole value.
    result = make_bool(Enough(argc, 1) && QuietBufferArg(args, 0) != nullptr);
}

BUILTIN_ROUTINE(F_BUFFER_Get_Type) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 1)) return;
    // Uses the quiet lookup, so -1 is the only sign that the argument names no buffer.
    if (IBuffer* buffer = QuietBufferArg(args, 0)) RValue_SetReal(result, buffer->GetType());
}

BUILTIN_ROUTINE(F_BUFFER_Get_Alignment) {
    RValue_SetReal(result, -1);
    if (!Enough(argc, 1)) return;
    if (IBuffer* buffer = QuietBufferArg(args, 0)) RValue_SetReal(result, buffer->GetAlignment());
}

BUILTIN_ROUTINE(F_BUFFER_Get_Address) {
    RValue_Free(result);
    // The null pointer is the default here, so a failed call still returns a pointer value and not
    // a number such as -1.
    result = make_ptr(nullptr);
    if (!Enough(argc, 1)) return;
    // The address is for external libraries only: nothing in the runner turns a pointer
    // value back into a buffer.
    IBuffer* buffer = BufferArg(args, 0, "buffer_get_address: Illegal Buffer Index");
    // The pointer refers to the buffer's own data; no copy is made here.
    if (buffer != nullptr) result = make_ptr(buffer->GetData());
}

BUILTIN_ROUTINE(F_BUFFER_Get_Surface) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 5)) return;
    IBuffer* buffer = BufferArg(args, 0, "Error in buffer_get_surface(): Illegal Buffer Index");
    if (buffer == nullptr) return;
    const int surface = ZOGetInt32(args, 1);
    // The surface is tested before the remaining arguments are read, so GetSurface is called only
    // with a surface that exists.
    if (!Buffer_SurfaceExists(surface)) {
        Buffer_ReportError("Error in buffer_get_surface(): surface does not exist");
        return;
    }
    const int mode = ZOGetInt32(args, 2);
    const int offset = ZOGetInt32(args, 3);
    const int rowGap = ZOGetInt32(args, 4);
    buffer->GetSurface(surface, mode, offset, rowGap);
}

BUILTIN_ROUTINE(F_BUFFER_Set_Surface) {
    RValue_SetReal(result, 0);
    if (!Enough(argc, 5)) return;
    IBuffer* buffer = BufferArg(args, 0, "Error in buffer_set_surface(): Illegal Buffer Index");
    if (buffer == nullptr) return;
    const int surface = ZOGetInt32(args, 1);
    if (!Buffer_SurfaceExists(surface)) {
        Buffer_ReportError("Error in buffer_set_surface(): surface does not exist");
        return;
    }
    const int mode = ZOGetInt32(args, 2);
    const int offset = ZOGetInt32(args, 3);
    // SetSurface takes offset before mode, while GetSurface takes mode before offset. Both are
    // plain integers, so the compiler would not notice them exchanged; the script order is mode,
    // then offset for both functions.
    buffer->SetSurface(surface, offset, mode);
}

// Pairs each script name with its routine; a routine defined above but left out here could not be
// called by scripts. The asynchronous entries point to Buffer_Async.cpp, whose routines queue work
// instead of finishing it during the call.
const BuiltinImpl kBufferFunctions[] = {
    {"buffer_create", &F_BUFFER_Create},
    {"buffer_delete", &F_BUFFER_Delete},
    {"buffer_write", &F_BUFFER_Write},
    {"buffer_read", &F_BUFFER_Read},
    {"buffer_poke", &F_BUFFER_Poke},
    {"buffer_peek", &F_BUFFER_Peek},
    {"buffer_seek", &F_BUFFER_Seek},
    {"buffer_save", &F_BUFFER_Save},
    {"buffer_save_ext", &F_BUFFER_Save_Ext},
    {"buffer_load", &F_BUFFER_Load},
    {"buffer_load_ext", &F_BUFFER_Load_Ext},
    {"buffer_load_partial", &F_BUFFER_Load_Partial},
    {"buffer_save_async", &F_BUFFER_Save_Async},
    {"buffer_load_async", &F_BUFFER_Load_Async},
    {"buffer_async_group_begin", &F_BUFFER_Async_Group_Begin},
    {"buffer_async_group_end", &F_BUFFER_Async_Group_End},
    {"buffer_async_group_option", &F_BUFFER_Async_Group_Option},
    {"buffer_copy", &F_BUFFER_Copy},
    {"buffer_exists", &F_BUFFER_Exists},
    {"buffer_get_type", &F_BUFFER_Get_Type},
    {"buffer_get_alignment", &F_BUFFER_Get_Alignment},
    {"buffer_fill", &F_BUFFER_Fill},
    {"buffer_get_size", &F_BUFFER_Get_Size},
    {"buffer_tell", &F_BUFFER_Tell},
    {"buffer_resize", &F_BUFFER_Resize},
    {"buffer_md5", &F_BUFFER_MD5},
    {"buffer_sha1", &F_BUFFER_SHA1},
    {"buffer_base64_encode", &F_BUFFER_Base64_Encode},
    {"buffer_base64_decode", &F_BUFFER_Base64_Decode},
    {"buffer_base64_decode_ext", &F_BUFFER_Base64_Decode_Ext},
    {"buffer_sizeof", &F_BUFFER_Sizeof},
    {"buffer_get_address", &F_BUFFER_Get_Address},
    {"buffer_get_surface", &F_BUFFER_Get_Surface},
    {"buffer_set_surface", &F_BUFFER_Set_Surface},
    {"buffer_create_from_vertex_buffer", &F_BUFFER_Create_From_Vertex_Buffer},
    {"buffer_create_from_vertex_buffer_ext", &F_BUFFER_Create_From_Vertex_Buffer_Ext},
    {"buffer_copy_from_vertex_buffer", &F_BUFFER_Copy_From_Vertex_Buffer},
};
} // namespace

BuiltinImplList Buffer_Builtins() {
    return MakeBuiltinImplList(kBufferFunctions);
}

// Separate from Buffer_Builtins: fetching the function list does not install the codecs, so
// start-up code has to call this as well.
void Buffer_InstallRuntimeServices() {
    Buffer_InstallCodecs(Buffer_RuntimeCodecs());
}
