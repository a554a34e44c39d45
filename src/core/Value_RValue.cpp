// Copy and release of values, and the string blocks.
#include "core/Value_RValue.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Support_Crc32.h"
#include "core/Value_Convert.h"

#include <cstring>
#include <new>

// ---- strings ----------------------------------------------------------------------

RefString* RefString::Init(const char* text) {
    // Plain new leaves text, refCount and length unset, only derived has an initialiser, so all
    // three are filled here. The length is measured on the copy, which gives 3 for "abc" and 0
    // when there is no text.
    auto* block = new (std::nothrow) RefString;
    if (block == nullptr) return nullptr;
    block->text = String_Duplicate(text);
    block->refCount = 1;
    block->length = block->text != nullptr ? static_cast<int32_t>(std::strlen(block->text)) : 0;
    return block;
}

// Unlike Init, the length is n whatever the caller then writes into the text. The size is widened
// before the 1 is added, so the largest int32 does not overflow, and n = 0 gives an empty text
// rather than a null one.
RefString* RefString::Alloc(int32_t n) {
    if (n < 0) return nullptr;
    auto* block = new (std::nothrow) RefString;
    if (block == nullptr) return nullptr;
    block->text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(n) + 1));
    if (block->text == nullptr) {
        delete block;
        return nullptr;
    }
    block->text[n] = '\0';
    block->refCount = 1;
    block->length = n;
    return block;
}

// Both pointers are cleared because without REFSTRING_DELETE the block lives on and may be
// destroyed again later. Deleting the block has to come last, since the other steps still use its
// fields.
void RefString::Destroy(uint32_t flags) {
    delete derived;
    derived = nullptr;
    MEM_FREE(text);
    text = nullptr;
    length = 0;
    if ((flags & REFSTRING_DELETE) != 0) delete this;
}

// The block must not be null; RefString_Unref is the variant that checks. A count of 2 drops to 1
// and the text stays; a count of 1 drops to 0 and both text and block go.
void RefString_Release(RefString* block) {
    if (--block->refCount > 0) return;
    block->Destroy(REFSTRING_DELETE);
}

RefString* RefString_Unref(RefString* block) {
    if (block != nullptr) RefString_Release(block);
    return nullptr;
}

// Nothing is released here, so a reference the value already held would be lost without its count
// going down.
bool RValue_InitString(RValue& value, const char* text) {
    value.i64 = 0;
    value.str = RefString::Init(text);
    value.flags = 0;
    value.kind = VALUE_STRING;
    return value.str != nullptr;
}

bool RValue_SetString(RValue& value, const char* text) {
    // Build first: the text may belong to the value being replaced.
    RefString* block = RefString::Init(text);
    // This also resets the flags, which is why only the payload and the kind are set afterwards.
    RValue_Free(value);
    value.str = block;
    value.kind = VALUE_STRING;
    return block != nullptr;
}

void RValue_SetFromRefString(RValue& value, RefString* record) {
    // Counting up comes before the release because the value may already share this block. With a
    // count of 1 it goes to 2 and back to 1; the other order would reach 0 and destroy the block
    // about to be stored.
    if (record != nullptr) ++record->refCount;
    RValue_Free(value);
    value.str = record;
    value.kind = VALUE_STRING;
}

// The text belongs to this function from the call on, even when no block can be made, so the
// caller must not free or use it afterwards. It must not be the text of the value's present string
// either, because that one is released below.
void RValue_AdoptText(RValue& value, char* text) {
    auto* block = new (std::nothrow) RefString;
    if (block == nullptr) {
        MEM_FREE(text);
    } else {
        block->text = text;
        block->refCount = 1;
        block->length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    }
    RValue_Free(value);
    value.str = block;
    value.kind = VALUE_STRING;
}

// The pointer is borrowed: it is good only as long as some holder keeps the string block alive.
const char* RValue_GetText(const RValue& value) {
    if (RValue_Kind(value) != VALUE_STRING || value.str == nullptr) return nullptr;
    return value.str->text;
}

RValue make_string(const char* text) {
    RValue value;
    RValue_InitString(value, text);
    return value;
}

// The pointer enters the void* payload as an IValueOwned*, the same type RValue_FreeSlow casts it
// back to before deleting.
RValue make_owned_ptr(IValueOwned* object) {
    RValue value = make_ptr(object);
    value.flags = VALUE_FLAG_OWNS_OBJECT;
    return value;
}

RValue make_object_value(uint32_t kind, void* object) {
    RValue value = make_undefined();
    value.ptr = object;
    value.kind = kind;
    if (object != nullptr && Core_Hooks().values.Retain != nullptr) Core_Hooks().values.Retain(kind, object);
    return value;
}

// ---- copy and release -----------------------------------------------------------

void RefArray_Destroy(RefArray* block); // Value_Array.cpp

// Only the payload is cleared at the end; the kind and flags stay as they were until RValue_Free
// resets them, so callers should go through RValue_Free.
void RValue_FreeSlow(RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_STRING:
        if (value.str != nullptr) RefString_Release(value.str);
        break;
    case VALUE_ARRAY: {
        RefArray* block = value.arr;
        if (block == nullptr) break;
        // The owner is just an address. Other holders may keep the block, and a later value placed
        // at this address would otherwise pass for its owner; with null, another holder can claim
        // it.
        if (block->owner == &value) block->owner = nullptr;
        if (--block->refCount == 0) RefArray_Destroy(block);
        break;
    }
    case VALUE_PTR:
        if ((value.flags & VALUE_FLAG_OWNS_OBJECT) != 0 && value.ptr != nullptr)
            delete static_cast<IValueOwned*>(value.ptr);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
    case VALUE_ITERATOR:
        if (value.ptr != nullptr && Core_Hooks().values.Release != nullptr)
            Core_Hooks().values.Release(RValue_Kind(value), value.ptr);
        break;
    default:
        break;
    }
    value.i64 = 0;
}

// Takes the reference a fresh copy of the value needs; the copy never owns a pointer.
static void TakeReference(RValue& copy) {
    switch (RValue_Kind(copy)) {
    case VALUE_STRING:
        if (copy.str != nullptr) ++copy.str->refCount;
        break;
    case VALUE_ARRAY:
        if (copy.arr != nullptr) ++copy.arr->refCount;
        break;
    case VALUE_PTR:
        // Two owners of one object would delete it twice: only the original owns it.
        copy.flags &= ~VALUE_FLAG_OWNS_OBJECT;
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
    case VALUE_ITERATOR:
        if (copy.ptr != nullptr && Core_Hooks().values.Retain != nullptr)
            Core_Hooks().values.Retain(RValue_Kind(copy), copy.ptr);
        break;
    default:
        break;
    }
}

void RValue_AssignSlow(RValue& target, const RValue& source) {
    if (&target == &source) return;
    // Reference the source before releasing the target: the source may live inside
    // what the target holds (an element of its array).
    RValue copy = source;
    // For x = x[0] with a string element, the string's count goes from 1 to 2 here, the array's
    // release takes it back to 1, and the bits saved in copy outlive the element's memory.
    TakeReference(copy);
    RValue_Free(target);
    target = copy;
    // After b = a the block keeps a as its owner, so a write through b has to copy. If the target
    // itself owned this same block, the release above cleared the owner and the target claims it
    // again here.
    if (RValue_Kind(target) == VALUE_ARRAY && target.arr != nullptr && target.arr->owner == nullptr)
        target.arr->owner = &target;
}

RValue RValue_CopySlow(const RValue& source) {
    RValue copy = source;
    TakeReference(copy);
    return copy;
}

// The reference moves with the bits, so no count changes and no hook runs, and an owning ptr stays
// owning in the result.
RValue RValue_Take(RValue& value) {
    RValue taken = value;
    if (RValue_Kind(taken) == VALUE_ARRAY && taken.arr != nullptr && taken.arr->owner == &value)
        taken.arr->owner = nullptr;
    // Overwritten rather than released: RValue_Free would drop the reference that taken now
    // carries.
    value = make_undefined();
    return taken;
}

// ---- hash key ---------------------------------------------------------------------

int32_t RValue_HashKey(const RValue& value) {
    // Different values can share a key, for instance undefined and a null string both give 0, so
    // an equal key does not prove equal values.
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
        return RValue_TruncateInt32(value.real);
    case VALUE_STRING:
        return value.str != nullptr && value.str->text != nullptr ? static_cast<int32_t>(CRC32_String(value.str->text))
                                                                  : 0;
    case VALUE_ARRAY:
        // The block is the array's identity (arrays compare equal only when they share
        // it), and unlike its row list it does not move when the array grows.
        return value.arr != nullptr ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(value.arr)) : 0;
    case VALUE_UNDEFINED:
        return 0;
    case VALUE_UNSET:
        Error_Runtime("HASH argument is unset");
        return static_cast<int32_t>(value.i64);
    default:
        // Only the low 32 bits count: the int64 4294967301 (2^32 + 5) gives 5, the same as the
        // int32 5.
        return static_cast<int32_t>(static_cast<uint64_t>(value.i64) & 0xFFFFFFFFu);
    }
}
