// Value records of the containers' text form.
//
// Writing uses the current encoding: the whole kind word, then a payload chosen by the whole
// kind word, so a number marked as a nested ds_list / ds_map id has no payload and is logged.
// Reading accepts the current, the previous and the legacy encoding.
//
// The text comes from scripts, files and the network, so reading trusts none of its counts:
// every array row count and row length is clamped to what the bytes left in the stream could
// hold (each row needs its 4-byte length, each element at least its 4-byte kind word), one
// top-level read shares a budget of that many slots so nested arrays that run off the end of
// the text cannot multiply it, and arrays nested deeper than DS_VALUE_MAX_DEPTH end the
// record: the rest of the stream then reads as if the text had ended.
#include "ds/DS_Core.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "ds/Stream_Byte.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int32_t kRecordWordBytes = 4;

bool HasPayloadOfDouble(uint32_t kindWord) {
    return kindWord == VALUE_REAL || kindWord == VALUE_BOOL;
}

// ---- writing ------------------------------------------------------------------------------

void WriteRecord(CStream* stream, const RValue& value, const RefArray** path, int depth);

void WriteArray(CStream* stream, const RValue& value, const RefArray** path, int depth) {
    const RefArray* block = value.arr;
    bool cycle = false;
    for (int i = 0; i < depth && block != nullptr; ++i) cycle = cycle || path[i] == block;
    // An array met again inside itself (or nested past the limit) is written without rows,
    // so the text stays finite.
    if (block == nullptr || cycle || depth >= DS_VALUE_MAX_DEPTH || block->rows == nullptr) {
        stream->WriteInt32(0);
        return;
    }
    path[depth] = block;
    stream->WriteInt32(block->rowCount);
    for (int32_t r = 0; r < block->rowCount; ++r) {
        const ArrayRow& row = block->rows[r];
        const int32_t length = row.values != nullptr ? row.length : 0;
        stream->WriteInt32(length);
        for (int32_t c = 0; c < length; ++c) WriteRecord(stream, row.values[c], path, depth + 1);
    }
}

void WriteRecord(CStream* stream, const RValue& value, const RefArray** path, int depth) {
    const uint32_t kindWord = value.kind;
    stream->WriteInt32(static_cast<int32_t>(kindWord));
    switch (kindWord) {
    case VALUE_REAL:
    case VALUE_BOOL:
        stream->WriteDouble(value.real);
        break;
    case VALUE_STRING:
        stream->WriteString(RValue_GetText(value));
        break;
    case VALUE_ARRAY:
        WriteArray(stream, value, path, depth);
        break;
    case VALUE_PTR:
        stream->WriteInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(value.ptr)));
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        stream->WriteInt32(value.i32);
        break;
    case VALUE_INT64:
        stream->WriteInt64(value.i64);
        break;
    default:
        g_DebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int32_t>(kindWord));
        break;
    }
}

// ---- reading ------------------------------------------------------------------------------

struct ReadContext {
    CStream* stream;
    DsValueEncoding encoding;
    int64_t budget; // array rows and elements this read may still allocate
};

int64_t BytesLeft(const CStream* stream) {
    const int64_t left = static_cast<int64_t>(stream->GetSize()) - stream->GetPosition();
    return left > 0 ? left : 0;
}

// A count read from the text, cut to what the rest of the text and the read's budget allow.
int32_t ClampCount(ReadContext& context, int32_t count) {
    if (count <= 0) return 0;
    const int64_t room = std::min(BytesLeft(context.stream) / kRecordWordBytes, context.budget);
    const int32_t taken = static_cast<int32_t>(std::min<int64_t>(count, room));
    context.budget -= taken;
    return taken;
}

void ReadRecord(ReadContext& context, RValue& value, int depth);

void ReadArray(ReadContext& context, RValue& value, int depth) {
    value.i64 = 0;
    value.arr = RefArray_Create(&value);
    value.kind = VALUE_ARRAY;
    if (depth >= DS_VALUE_MAX_DEPTH) {
        // Too deep to follow: the record ends here and the rest of the stream reads as empty.
        context.stream->Seek(0, 2);
        return;
    }
    const int32_t rowCount = ClampCount(context, context.stream->ReadInt32());
    RefArray* block = value.arr;
    if (block == nullptr || rowCount == 0) return;
    block->rows = static_cast<ArrayRow*>(MEM_ALLOC_CLEAR(sizeof(ArrayRow) * static_cast<size_t>(rowCount)));
    if (block->rows == nullptr) return;
    block->rowCount = rowCount;
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t length = ClampCount(context, context.stream->ReadInt32());
        if (length == 0) continue;
        // Cleared: elements not read yet are the number 0, safe to release.
        auto* values = static_cast<RValue*>(MEM_ALLOC_CLEAR(sizeof(RValue) * static_cast<size_t>(length)));
        if (values == nullptr) continue;
        block->rows[r].values = values;
        block->rows[r].length = length;
        for (int32_t c = 0; c < length; ++c) ReadRecord(context, values[c], depth + 1);
    }
}

void ReadString(CStream* stream, RValue& value) {
    char* text = stream->ReadString();
    if (text != nullptr)
        RValue_AdoptText(value, text);
    else
        RValue_SetString(value, "");
}

void ReadCurrent(ReadContext& context, RValue& value, int depth) {
    CStream* stream = context.stream;
    const uint32_t kindWord = static_cast<uint32_t>(stream->ReadInt32());
    if (HasPayloadOfDouble(kindWord)) {
        value.real = stream->ReadDouble();
        value.kind = kindWord;
        return;
    }
    switch (kindWord) {
    case VALUE_STRING:
        ReadString(stream, value);
        break;
    case VALUE_ARRAY:
        ReadArray(context, value, depth);
        break;
    case VALUE_PTR:
        value.ptr = reinterpret_cast<void*>(static_cast<intptr_t>(stream->ReadInt64()));
        value.kind = VALUE_PTR;
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        value.i32 = stream->ReadInt32();
        value.kind = VALUE_INT32;
        break;
    case VALUE_INT64:
        value.i64 = stream->ReadInt64();
        value.kind = VALUE_INT64;
        break;
    default:
        g_DebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", static_cast<int32_t>(kindWord));
        break;
    }
}

// Kinds the previous encoding may give without a payload: those whose all-zero payload is a
// valid value. Object kinds, vectors and marked numbers (which would name container 0 and be
// destroyed with the container holding them) read as undefined instead.
bool ZeroPayloadIsValid(uint32_t kindWord) {
    switch (kindWord) {
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

void ReadPrevious(ReadContext& context, RValue& value, int depth) {
    CStream* stream = context.stream;
    const uint32_t kindWord = static_cast<uint32_t>(stream->ReadInt32());
    switch (kindWord) {
    case VALUE_REAL:
        value.real = stream->ReadDouble();
        value.kind = VALUE_REAL;
        break;
    case VALUE_STRING:
        ReadString(stream, value);
        break;
    case VALUE_ARRAY:
        ReadArray(context, value, depth);
        break;
    default:
        if (ZeroPayloadIsValid(kindWord)) value.kind = kindWord;
        break;
    }
}

// Every legacy record is a kind word, a double and a text. Kind 1 gives the text; every other
// kind gives the double as a number (the double cannot stand for an array, pointer or object).
void ReadLegacy(ReadContext& context, RValue& value) {
    CStream* stream = context.stream;
    const int32_t kindWord = stream->ReadInt32();
    const double number = stream->ReadDouble();
    char* text = stream->ReadString();
    if (kindWord == VALUE_STRING) {
        if (text != nullptr)
            RValue_AdoptText(value, text);
        else
            RValue_SetString(value, "");
        return;
    }
    MEM_FREE(text);
    value.real = number;
    value.kind = VALUE_REAL;
}

void ReadRecord(ReadContext& context, RValue& value, int depth) {
    RValue_Free(value); // undefined, flags 0
    switch (context.encoding) {
    case DsValueEncoding::Current:
        ReadCurrent(context, value, depth);
        break;
    case DsValueEncoding::Previous:
        ReadPrevious(context, value, depth);
        break;
    case DsValueEncoding::Legacy:
        ReadLegacy(context, value);
        break;
    }
}

} // namespace

void DS_WriteValue(CStream* stream, const RValue& value) {
    if (stream == nullptr) return;
    const RefArray* path[DS_VALUE_MAX_DEPTH];
    WriteRecord(stream, value, path, 0);
}

void DS_ReadValue(RValue& value, CStream* stream, DsValueEncoding encoding) {
    if (stream == nullptr) {
        RValue_Free(value);
        return;
    }
    ReadContext context{stream, encoding, BytesLeft(stream) / kRecordWordBytes};
    ReadRecord(context, value, 0);
}
