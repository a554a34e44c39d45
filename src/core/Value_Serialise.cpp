/*
 * Turns a value into a flat run of bytes and back, recursing through nested arrays. WriteValue and
 * ReadValue mirror each other field by field and reach the bytes only through IValueStream, so a
 * change to the order or width of a field in one must be made in the other. ValueByteStream is the
 * in-memory stream: writes append at size_ while reads advance position_, so bytes just written
 * can be read back from the same object. A failure travels up the recursion as false, and
 * RValue_DeSerialise alone cleans up after it.
 */
#include "core/Value_Serialise.h"

#include "core/Memory_Manager.h"
#include "core/String_Support.h"

#include <cstring>

// ---- byte stream -----------------------------------------------------------------

ValueByteStream::ValueByteStream(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(data != nullptr ? size : 0) {}

// Only the block grown by writing is freed. Bytes given to the constructor stay the caller's and
// must outlive the stream, which merely points at them.
ValueByteStream::~ValueByteStream() {
    MEM_FREE(owned_);
}

bool ValueByteStream::WriteBytes(const void* bytes, size_t length) {
    if (data_ != nullptr && data_ != owned_) return false; // a reading stream
    if (size_ + length > capacity_) {
        // Capacity starts at 64 and doubles until the data fits: with 60 bytes stored and 100 more
        // to add, 64 becomes 128 and then 256.
        size_t grown = capacity_ < 64 ? 64 : capacity_ * 2;
        while (grown < size_ + length) grown *= 2;
        auto* block = static_cast<uint8_t*>(MEM_REALLOC(owned_, grown));
        // owned_ is replaced only after this test, so a failed growth does not lose the pointer to
        // the bytes already written.
        if (block == nullptr) return false;
        owned_ = block;
        capacity_ = grown;
        data_ = owned_;
    }
    std::memcpy(owned_ + size_, bytes, length);
    size_ += length;
    return true;
}

bool ValueByteStream::ReadBytes(void* bytes, size_t length) {
    // Subtracting keeps the test free of overflow for a huge length, and position_ never passes
    // size_. A read that does not fit consumes nothing.
    if (length > size_ - position_) return false;
    std::memcpy(bytes, data_ + position_, length);
    position_ += length;
    return true;
}

// Little-endian on the wire; the host is x86_64, so the bytes are the host's.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte stream assumes a little-endian host");

bool ValueByteStream::WriteS32(int32_t n) {
    return WriteBytes(&n, sizeof n);
}
bool ValueByteStream::WriteF64(double n) {
    return WriteBytes(&n, sizeof n);
}
bool ValueByteStream::WriteU64(uint64_t n) {
    return WriteBytes(&n, sizeof n);
}
bool ValueByteStream::WriteString(const char* text) {
    // A null text has no encoding of its own, so reading this back yields a one-byte string, not a
    // null one.
    if (text == nullptr) text = "\x04";
    return WriteBytes(text, std::strlen(text) + 1);
}
bool ValueByteStream::ReadS32(int32_t& n) {
    return ReadBytes(&n, sizeof n);
}
bool ValueByteStream::ReadF64(double& n) {
    return ReadBytes(&n, sizeof n);
}
bool ValueByteStream::ReadU64(uint64_t& n) {
    return ReadBytes(&n, sizeof n);
}

char* ValueByteStream::ReadString() {
    size_t left = size_ - position_;
    const char* start = reinterpret_cast<const char*>(data_ + position_);
    size_t length = String_LengthBounded(start, left);
    // An empty text still has its zero byte, so its length of 0 stays below left and it reads as
    // an empty string.
    if (length == left) return nullptr; // no terminator before the end
    auto* text = static_cast<char*>(MEM_ALLOC(length + 1));
    if (text == nullptr) return nullptr;
    std::memcpy(text, start, length + 1);
    position_ += length + 1;
    return text;
}

// ---- values --------------------------------------------------------------------------

namespace {
constexpr int kMaxWriteDepth = VALUE_SERIALISE_MAX_DEPTH;

bool WriteValue(const RValue& value, IValueStream& stream, const RefArray** path, int depth) {
    if (!stream.WriteS32(static_cast<int32_t>(value.kind))) return false;
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return stream.WriteF64(value.real);
    case VALUE_STRING:
        return stream.WriteString(RValue_GetText(value));
    case VALUE_ARRAY: {
        const RefArray* block = value.arr;
        bool cycle = false;
        // Only the arrays enclosing this one are compared, not all those written so far. An array
        // held twice side by side is therefore written out in full both times; only one that
        // contains itself is cut short.
        for (int i = 0; i < depth && block != nullptr; ++i) cycle = cycle || path[i] == block;
        // An array at depth 256 is written with no rows, which keeps path within its bounds and
        // matches the deepest level ReadValue accepts.
        if (block == nullptr || cycle || depth >= kMaxWriteDepth) return stream.WriteS32(0);
        path[depth] = block;
        if (!stream.WriteS32(block->rowCount)) return false;
        for (int32_t r = 0; r < block->rowCount; ++r) {
            const ArrayRow& row = block->rows[r];
            if (!stream.WriteS32(row.length)) return false;
            for (int32_t c = 0; c < row.length; ++c)
                if (!WriteValue(row.values[c], stream, path, depth + 1)) return false;
        }
        return true;
    }
    case VALUE_PTR:
        return stream.WriteU64(static_cast<uint64_t>(reinterpret_cast<intptr_t>(value.ptr)));
    case VALUE_INT32:
        return stream.WriteS32(value.i32);
    case VALUE_INT64:
        return stream.WriteU64(static_cast<uint64_t>(value.i64));
    default:
        return true;
    }
}

bool KnownKind(uint32_t kindWord) {
    // The marks in the top byte are ignored, so a marked number passes, while kinds between 15 and
    // 0xFFFFFE are refused.
    uint32_t kind = kindWord & KIND_MASK;
    return kind <= VALUE_ITERATOR || kind == VALUE_UNSET;
}

// Smallest encoding of one element: its kind word.
constexpr size_t kMinValueBytes = 4;

// The value must hold nothing on entry, since most cases overwrite the payload without a release.
bool ReadValue(RValue& value, IValueStream& stream, int depth) {
    int32_t kindWord;
    if (!stream.ReadS32(kindWord) || !KnownKind(static_cast<uint32_t>(kindWord))) return false;
    uint32_t kind = static_cast<uint32_t>(kindWord);
    switch (kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (!stream.ReadF64(value.real)) return false;
        break;
    case VALUE_STRING: {
        char* text = stream.ReadString();
        if (text == nullptr) return false;
        RValue_AdoptText(value, text);
        break;
    }
    case VALUE_ARRAY: {
        if (depth > VALUE_SERIALISE_MAX_DEPTH) return false;
        int32_t rowCount;
        if (!stream.ReadS32(rowCount) || rowCount < 0) return false;
        // Bounds the allocation by the input: with 10 bytes left at most 2 rows are accepted,
        // however large the stored count is.
        if (static_cast<size_t>(rowCount) > stream.BytesLeft() / 4) return false; // each row needs a length
        // The value becomes a proper array before the rows are read, so that a failure further
        // down leaves something RValue_Free can release.
        value = make_undefined();
        value.kind = VALUE_ARRAY;
        value.arr = RefArray_Create(&value);
        if (value.arr == nullptr) return false;
        if (rowCount == 0) break;
        RefArray* block = value.arr;
        block->rows = static_cast<ArrayRow*>(MEM_ALLOC_CLEAR(sizeof(ArrayRow) * static_cast<size_t>(rowCount)));
        if (block->rows == nullptr) return false;
        block->rowCount = rowCount;
        for (int32_t r = 0; r < rowCount; ++r) {
            int32_t length;
            if (!stream.ReadS32(length) || length < 0) return false;
            if (static_cast<size_t>(length) > stream.BytesLeft() / kMinValueBytes) return false;
            if (length == 0) continue;
            // Cleared: unread elements are the number 0, safe to release on failure.
            auto* values = static_cast<RValue*>(MEM_ALLOC_CLEAR(sizeof(RValue) * static_cast<size_t>(length)));
            if (values == nullptr) return false;
            // Recorded before the elements are read, so that releasing a half-read array also
            // reaches the strings and arrays already in this row.
            block->rows[r].values = values;
            block->rows[r].length = length;
            for (int32_t c = 0; c < length; ++c)
                if (!ReadValue(values[c], stream, depth + 1)) return false;
        }
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64: {
        uint64_t word;
        if (!stream.ReadU64(word)) return false;
        value.i64 = static_cast<int64_t>(word);
        break;
    }
    case VALUE_INT32: {
        int32_t n;
        if (!stream.ReadS32(n)) return false;
        // An int32 fills only half of the payload; clearing first keeps the upper half zero.
        value.i64 = 0;
        value.i32 = n;
        break;
    }
    default:
        break;
    }
    // Set last and with its marks, which the cases above do not store. After an earlier failure a
    // non-array value thus keeps its old kind, which holds no reference.
    value.kind = kind;
    return true;
}
} // namespace

bool RValue_Serialise(const RValue& value, IValueStream& stream) {
    // Left uninitialised on purpose: WriteValue reads only the entries below its depth, and those
    // are filled by then.
    const RefArray* path[kMaxWriteDepth];
    return WriteValue(value, stream, path, 0);
}

bool RValue_DeSerialise(RValue& value, IValueStream& stream) {
    // Read into a clean value: flags never come from the input, so a read pointer
    // never owns (and is never deleted through) anything.
    RValue_Free(value);
    // On failure the stream is not rewound, so its read position stays wherever the reading
    // stopped.
    if (ReadValue(value, stream, 0)) return true;
    // Undo a partial read: an array read so far is a normal block, released as one.
    RValue_Free(value);
    return false;
}
