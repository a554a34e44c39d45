// The value every line of game code runs on.
//
// An RValue is 16 bytes: an 8-byte payload, a flags word and a kind word. Numbers,
// bools and integers live in the payload; strings and arrays are reference-counted
// blocks the payload points at, so copying a value never copies text or elements.
// Copies and releases go only through RValue_Assign / RValue_Free (and the helpers
// built on them): they keep the reference counts and the array owner right.
//
// Arrays are copy-on-write with an owner: the value allowed to write into a block in
// place. A write through any other holder of a shared block copies the block first.
//
// Object kinds (object, accessor, iterator) belong to the script-object library; this
// file only carries their pointers and calls the hooks that library installs.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds: the low 24 bits of the kind word.
enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0xFFFFFF, // an argument or variable never given a value
};

constexpr uint32_t KIND_MASK = 0x00FFFFFF;
// Marks in the top byte of a number's kind word: the number is a ds_map / ds_list id.
constexpr uint32_t KIND_MARK_DS_MAP = 0x80000000u;
constexpr uint32_t KIND_MARK_DS_LIST = 0x40000000u;

// Flags word.
constexpr uint32_t VALUE_FLAG_ENUMERABLE = 1;
constexpr uint32_t VALUE_FLAG_CONFIGURABLE = 2;
constexpr uint32_t VALUE_FLAG_WRITABLE = 4;
constexpr uint32_t VALUE_FLAG_OWNS_OBJECT = 8; // a ptr payload that deletes its object on release

// The packed two-dimensional index: row * 32000 + column; this value means "no index".
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

struct RefString;
struct RefArray;

// An object a ptr value may own (flag 8): deleted through its virtual destructor when
// the owning value is released.
class IValueOwned {
public:
    virtual ~IValueOwned() = default;
};

struct RValue {
    union {
        double real;    // number, bool
        int32_t i32;    // int32 (low word)
        int64_t i64;    // int64
        void* ptr;      // ptr, object, accessor, iterator
        RefString* str; // string (may be null)
        RefArray* arr;  // array (may be null)
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue must be 16 bytes");
static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12);

struct RefString {
    char* text; // UTF-8, zero-terminated, memory-manager block; may be null
    int32_t refCount;
    int32_t length; // bytes, 0 for a null text
    // A form of the text that a library worked out from it and keeps with it (the script-object
    // library's UTF-16 length and units), so that the same string is not measured again; null
    // until then. Deleted with the text: texts never change in place, so it stays true.
    IValueOwned* derived = nullptr;

    // length = strlen(text), text = a memory-manager copy (null stays null), refCount 1.
    static RefString* Init(const char* text);
    // An uncleared text of n bytes plus the terminator, refCount 1.
    static RefString* Alloc(int32_t n);
    // Frees the text and its derived form (the block then holds none); with REFSTRING_DELETE in
    // `flags` the block itself is deleted too. The last release of a block calls it with that flag.
    void Destroy(uint32_t flags);
};
constexpr uint32_t REFSTRING_DELETE = 1;

struct ArrayRow {
    int32_t length;
    RValue* values;
    // Elements allocated; rows made elsewhere leave it 0, which stands for `length`.
    int32_t capacity;
};

struct RefArray {
    int32_t refCount;
    ArrayRow* rows;
    const RValue* owner; // the value allowed to write in place; null when none
    uint32_t visitStamp; // last text-form pass that entered the block
    int32_t rowCount;
    int32_t rowCapacity; // rows allocated; 0 stands for rowCount
};

// Filled when an array read or write misses; cleared by the variable readers.
struct ArrayIndexErrorRecord {
    bool flag;
    int32_t row;
    int32_t column;
    int32_t rowCount;  // 0 when there is no block
    int32_t rowLength; // -1 when the row does not exist
};
extern ArrayIndexErrorRecord ArrayIndexError;
void ArrayIndexError_Clear();

// Hooks of the script-object library for the pointer payloads of kinds 6, 11 and 14.
// Retain runs when a value of such a kind is copied, Release when one is released.
// Null hooks do nothing. AppendText gives the text form of an object (null: nothing).
struct TextBuffer;
struct RValueObjectHooks {
    void (*Retain)(uint32_t kind, void* object);
    void (*Release)(uint32_t kind, void* object);
    void (*AppendText)(uint32_t kind, void* object, TextBuffer& buffer);
};

// ---- kind tests -------------------------------------------------------------

inline uint32_t RValue_Kind(const RValue& value) {
    return value.kind & KIND_MASK;
}

// Kinds whose payload holds a reference: string, array, ptr (flag 8), object kinds.
constexpr uint32_t RVALUE_RELEASE_MASK = (1u << VALUE_STRING) | (1u << VALUE_ARRAY) | (1u << VALUE_PTR) |
                                         (1u << VALUE_OBJECT) | (1u << VALUE_ACCESSOR) | (1u << VALUE_ITERATOR);
inline bool RValue_HoldsReference(uint32_t kindWord) {
    uint32_t kind = kindWord & KIND_MASK;
    return kind < 32 && ((RVALUE_RELEASE_MASK >> kind) & 1u) != 0;
}

// Copies the 16 bytes of a value as two words (one 16-byte move would stall on a
// value just built by two 8-byte stores).
inline void RValue_CopyBits(RValue& target, const RValue& source) {
    uint64_t words[2];
    __builtin_memcpy(words, &source, sizeof words);
    uint64_t low = words[0], high = words[1];
    __asm__("" : "+r"(low), "+r"(high)); // keep the two words apart
    words[0] = low;
    words[1] = high;
    __builtin_memcpy(&target, words, sizeof words);
}

inline bool is_number(const RValue& value) {
    return RValue_Kind(value) == VALUE_REAL;
}
inline bool is_string(const RValue& value) {
    return RValue_Kind(value) == VALUE_STRING;
}
inline bool is_array(const RValue& value) {
    return RValue_Kind(value) == VALUE_ARRAY;
}
inline bool is_undefined(const RValue& value) {
    return RValue_Kind(value) == VALUE_UNDEFINED;
}

// ---- construction (values that hold nothing yet) ------------------------------

inline RValue make_real(double number) {
    RValue v;
    v.i64 = 0;
    v.real = number;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}
inline RValue make_bool(bool b) {
    RValue v;
    v.real = b ? 1.0 : 0.0;
    v.flags = 0;
    v.kind = VALUE_BOOL;
    return v;
}
inline RValue make_int32(int32_t n) {
    RValue v;
    v.i64 = 0;
    v.i32 = n;
    v.flags = 0;
    v.kind = VALUE_INT32;
    return v;
}
inline RValue make_int64(int64_t n) {
    RValue v;
    v.i64 = n;
    v.flags = 0;
    v.kind = VALUE_INT64;
    return v;
}
inline RValue make_ptr(void* p) {
    RValue v;
    v.i64 = 0;
    v.ptr = p;
    v.flags = 0;
    v.kind = VALUE_PTR;
    return v;
}
inline RValue make_undefined() {
    RValue v;
    v.i64 = 0;
    v.flags = 0;
    v.kind = VALUE_UNDEFINED;
    return v;
}
inline RValue make_null() {
    RValue v;
    v.i64 = 0;
    v.flags = 0;
    v.kind = VALUE_NULL;
    return v;
}
inline RValue make_unset() {
    RValue v;
    v.i64 = 0;
    v.flags = 0;
    v.kind = VALUE_UNSET;
    return v;
}
// A new string value holding a copy of the text (must be released).
RValue make_string(const char* text);
// A ptr value that owns its object: releasing the value deletes the object.
RValue make_owned_ptr(IValueOwned* object);

// ---- copy and release -----------------------------------------------------------

void RValue_FreeSlow(RValue& value);
void RValue_AssignSlow(RValue& target, const RValue& source);

// Releases what the value holds and leaves it undefined (kind 5, flags 0, payload 0).
inline void RValue_Free(RValue& value) {
    if (RValue_HoldsReference(value.kind)) RValue_FreeSlow(value);
    value.i64 = 0;
    value.flags = 0;
    value.kind = VALUE_UNDEFINED;
}

// Releases what the value holds and makes it the number (how built-ins set a number result).
inline void RValue_SetReal(RValue& value, double number) {
    RValue_Free(value);
    value = make_real(number);
}

// target = source: the target's old contents are released, references are shared
// (an array block without owner takes the target as owner). Self-assignment does
// nothing. A copy of an owning ptr does not own its object.
inline RValue& RValue_Assign(RValue& target, const RValue& source) {
    if (!RValue_HoldsReference(target.kind) && !RValue_HoldsReference(source.kind)) {
        RValue_CopyBits(target, source);
        return target;
    }
    RValue_AssignSlow(target, source);
    return target;
}

RValue RValue_CopySlow(const RValue& source);
// A copy for a value that holds nothing yet (the caller releases it). The copy does not
// claim an array block: it is meant to be moved into the variable that keeps it.
inline RValue RValue_Copy(const RValue& source) {
    if (RValue_HoldsReference(source.kind)) return RValue_CopySlow(source);
    RValue copy;
    RValue_CopyBits(copy, source);
    return copy;
}

// Moves the value out, leaving the source undefined. An array block owned by the source
// loses its owner (the owner is an address, and a moved value has a new one); the
// variable that receives it claims the block on its next write. Use it to return or
// move values that may hold arrays.
RValue RValue_Take(RValue& value);

// ---- strings ------------------------------------------------------------------

void RefString_Release(RefString* block);
// Null-safe release; always returns null.
RefString* RefString_Unref(RefString* block);
// Releases the value, then makes it a new string of the text. False (and a string with
// a null block) when the block cannot be made.
bool RValue_SetString(RValue& value, const char* text);
// The same on a value that holds nothing yet.
bool RValue_InitString(RValue& value, const char* text);
// Releases the value and makes it share the given long-lived string block (one more
// reference on it, so the block's owner keeps its text).
void RValue_SetFromRefString(RValue& value, RefString* record);
// Releases the value and makes it a string taking over a memory-manager text.
void RValue_AdoptText(RValue& value, char* text);
// The text of a string value with a block; null otherwise.
const char* RValue_GetText(const RValue& value);

// ---- arrays ---------------------------------------------------------------------

// The packed index of row/column (wrapping, never undefined, for rows beyond the range
// callers keep to).
inline int32_t ArrayIndex(int32_t row, int32_t column) {
    return static_cast<int32_t>(static_cast<uint32_t>(row) * static_cast<uint32_t>(ARRAY_ROW_STRIDE) +
                                static_cast<uint32_t>(column));
}

RefArray* RefArray_Create(const RValue* owner);
// A copy owned by newOwner (elements shared by reference); the source block loses one
// reference. Null for a null block.
RefArray* RefArray_Copy(RefArray* block, const RValue* newOwner);
// A new empty array value (the caller's variable becomes the owner on first write).
RValue make_array();

// The element at a first-row index of a block its holder may write in place, when
// neither it nor the value concerned holds a reference; null otherwise (the general
// path then decides). The inline array accessors below use it.
inline RValue* RValue_PlainFirstRowElement(const RValue& array, int32_t index) {
    if (array.kind != VALUE_ARRAY || static_cast<uint32_t>(index) >= static_cast<uint32_t>(ARRAY_ROW_STRIDE))
        return nullptr;
    RefArray* block = array.arr;
    if (block == nullptr || block->owner != &array || block->rowCount < 1 || index >= block->rows[0].length)
        return nullptr;
    RValue* element = &block->rows[0].values[index];
    return RValue_HoldsReference(element->kind) ? nullptr : element;
}

void RValue_ArraySetSlow(RValue& target, const RValue& value, int32_t index);
// target[index] = value, or target = value for ARRAY_INDEX_NONE, with copy-on-write.
inline void RValue_ArraySet(RValue& target, const RValue& value, int32_t index) {
    RValue* element = RValue_HoldsReference(value.kind) ? nullptr : RValue_PlainFirstRowElement(target, index);
    if (element != nullptr)
        RValue_CopyBits(*element, value);
    else
        RValue_ArraySetSlow(target, value, index);
}
// Stores into the block of an array value, growing it; fills ArrayIndexError on a miss.
void RefArray_SetValue(RValue& arrayValue, const RValue& value, int32_t index);
// The element for an in-place update (made an array / copied / grown as needed); null
// for a negative row or column.
RValue* RValue_ArrayGetRef(RValue& value, int32_t index);
bool RValue_ArrayGetSlow(RValue& result, RValue& source, int32_t index);
// result = source[index] (or the whole source for ARRAY_INDEX_NONE). A miss gives the
// number 0, false and a filled ArrayIndexError.
inline bool RValue_ArrayGet(RValue& result, RValue& source, int32_t index) {
    RValue* element = RValue_HoldsReference(result.kind) ? nullptr : RValue_PlainFirstRowElement(source, index);
    if (element == nullptr) return RValue_ArrayGetSlow(result, source, index);
    RValue_CopyBits(result, *element);
    return true;
}
// The element for reading, reporting misses; the value itself when it is not an array.
RValue* RValue_ArrayElement(RValue& value, int32_t index);
// The element or null, silently (an unset value reports).
RValue* RefArray_ElementPtr(const RValue& value, int32_t index);
// Number of rows of an array value (0 when not an array); length of one row (0 when absent).
int32_t RValue_ArrayRowCount(const RValue& value);
int32_t RValue_ArrayRowLength(const RValue& value, int32_t row);

// A 32-bit key for look-ups by value.
int32_t RValue_HashKey(const RValue& value);

// ---- object kinds -------------------------------------------------------------

// A value of kind 6, 11 or 14 holding the object (retained through the hooks).
RValue make_object_value(uint32_t kind, void* object);
