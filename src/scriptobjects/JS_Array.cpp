/*
 * Builds script arrays and moves values in and out of them, by index, by name, by length, by
 * sorting and from JSON. An array is a pair of objects: the outer one carries the class name and
 * the internal functions, and one of its slots leads to a separate store whose slot array holds
 * the elements. In the store, m_slotCount is the length scripts see and m_slotCapacity the number
 * of usable slots. Index writes pass from JS_Array_PutIndex to JS_Array_SetElement, which enlarges
 * the store through Grow when needed. Growth can move the slot array, so a pointer to a slot must
 * not be kept across it.
 */
#include "scriptobjects/JS_Array.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "ds/DS_Json.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Json.h"
#include "scriptobjects/JS_Property.h"

#include <json-c/json.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// One accessor object serves the "length" of every array made here, which works because its getter
// and setter find the store from self.
ZOObjectBase* s_lengthAccessor = nullptr;
// Tested before slots are added. Lowering it leaves existing stores at their size and only refuses
// later growth.
uint32_t s_capacityLimit = JS_ARRAY_MAX_CAPACITY;

const char* const kResizeFailed = "Unable to resize array";

// Compares the text of the class name, not its address. A store has no class name and so never
// passes as an array itself.
bool IsArray(const ZOObjectBase* object) {
    return object != nullptr && object->m_className != nullptr && std::strcmp(object->m_className, "Array") == 0;
}

// Without a slot array the capacity is 0 whatever the field holds, so Grow then allocates from
// nothing.
uint32_t CapacityOf(const ZOObjectBase* store) {
    return store->m_slots != nullptr ? static_cast<uint32_t>(store->m_slotCapacity) : 0;
}

// Overwrites without freeing, so it suits only slots that own nothing, such as those just gained
// from a reallocation.
void MarkHoles(RValue* slots, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) slots[i] = make_unset();
}

// Grows the store's slot array to `capacity` slots (new ones holes). False, after a RangeError,
// past the limit or when no memory is left.
bool Grow(ZOObjectBase* store, uint64_t capacity) {
    const uint32_t old = CapacityOf(store);
    // A smaller request is a success that changes nothing; this function never shrinks a store.
    if (capacity <= old) return true;
    if (capacity > s_capacityLimit) {
        JS_ThrowRangeError(kResizeFailed);
        return false;
    }
    // The new address goes into a local first: when reallocation fails, the old block is still
    // valid and the store still points to it.
    auto* slots = static_cast<RValue*>(MEM_REALLOC(store->m_slots, sizeof(RValue) * capacity));
    if (slots == nullptr) {
        JS_ThrowRangeError(kResizeFailed);
        return false;
    }
    store->m_slots = slots;
    MarkHoles(slots, old, static_cast<uint32_t>(capacity));
    store->m_slotCapacity = static_cast<int32_t>(capacity);
    return true;
}

ZOObjectBase* StoreOfValue(const RValue& value) {
    ZOObjectBase* object = JS_ObjectOf(value);
    return object != nullptr ? JS_Array_Store(object) : nullptr;
}

// The number of an index name: its decimal value, saturating at 2147483647.
double IndexNumber(const char* name) {
    if (name[0] == '\0') return 0;
    errno = 0;
    // "3000000000" gives 2147483647 either way: where long has 64 bits the comparison catches it,
    // and where it has 32 bits strtol reports ERANGE. That is why errno is cleared first.
    const long value = std::strtol(name, nullptr, 10);
    return value > INT32_MAX || errno == ERANGE ? INT32_MAX : static_cast<double>(value);
}

} // namespace

// ---- the object ------------------------------------------------------------------------------------

ZOObjectBase* JS_Array_LengthAccessor() {
    if (s_lengthAccessor == nullptr) {
        // The root is the address of the variable, so it can be registered while the pointer is
        // still null.
        JS_AddRoot(&s_lengthAccessor);
        s_lengthAccessor = JS_CreateCppAccessorObject(&JS_Array_GetLength, &JS_Array_SetLength);
    }
    return s_lengthAccessor;
}

void JS_Array_SetCapacityLimit(uint32_t limit) {
    s_capacityLimit = std::min(limit, JS_ARRAY_MAX_CAPACITY);
}

// Takes argc as the wanted length and does not read args, so callers may pass null for them. A
// refused creation returns before result is touched.
BUILTIN_ROUTINE(JS_Array_Create) {
    if (argc < 0) argc = 0;
    if (static_cast<uint32_t>(argc) > s_capacityLimit) {
        JS_ThrowRangeError(kResizeFailed);
        return;
    }
    ZOObjectBase* store = ZOObjectBase_Create(argc, VALUE_UNSET, true);
    // Zero elements may rightly have no slot array; a positive count without one means the
    // allocation failed. The store belongs to no array yet and has to be released here.
    if (argc > 0 && store->m_slots == nullptr) {
        ZOObjectBase_Release(store);
        JS_ThrowRangeError(kResizeFailed);
        return;
    }
    store->m_className = nullptr;
    store->m_libraryHook = nullptr;
    ZOObjectBase* array = JS_NewObjectBase();
    array->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    array->m_prototype = g_JSArrayPrototype;
    array->m_className = "Array";
    JS_SetOwnPropertyFunction(array, &JS_Array_GetOwnProperty);
    JS_SetPointerProperty(array, JS_INTERNAL_DELETE, reinterpret_cast<const void*>(&JS_Object_Delete));
    JS_SetPointerProperty(array, JS_INTERNAL_DEFINE, reinterpret_cast<const void*>(&JS_Array_DefineOwnProperty));
    JS_SetObjectProperty(array, "length", JS_Array_LengthAccessor(), JS_ATTR_HIDDEN);
    // This object goes into the array's JS_SLOT_PROTOTYPE slot and is separate from the array's
    // own m_prototype, set above. Its constructor property points back to the array.
    ZOObjectBase* prototype = JS_NewObjectBase();
    prototype->m_prototype = g_JSObjectPrototype;
    JS_SetObjectProperty(prototype, "constructor", array, JS_ATTR_HIDDEN);
    for (const auto& [slotIndex, object] :
         {std::pair{JS_SLOT_PROTOTYPE, prototype}, std::pair{JS_SLOT_ELEMENTS, store}}) {
        RValue* slot = array->GetSlotRef(slotIndex);
        if (slot == nullptr) continue;
        RValue_Free(*slot);
        *slot = JS_ObjectValue(object);
    }
    RValue_Free(result);
    result = JS_ObjectValue(array);
}

// Adds capacity only: the length scripts see stays the same. False means a null store or a refused
// growth.
bool JS_Array_Reserve(ZOObjectBase* store, uint32_t capacity) {
    return store != nullptr && Grow(store, capacity);
}

// Null for anything but an Array, so callers can use the answer as a class test too.
ZOObjectBase* JS_Array_Store(const ZOObjectBase* array) {
    return IsArray(array) ? JS_ElementStoreOf(array) : nullptr;
}

bool JS_Array_SetElement(ZOObjectBase* store, uint32_t index, const RValue& value) {
    const uint32_t capacity = CapacityOf(store);
    if (index >= capacity) {
        // Grows by half, or straight to the index when that is not enough. From capacity 10, index
        // 10 gives 15 slots, while index 40 gives 41. From capacity 1, half again rounds down to
        // 1, so the second rule supplies 2. The 64-bit arithmetic keeps the product from wrapping.
        uint64_t grown = static_cast<uint64_t>(capacity) * 3 / 2;
        if (grown <= index) grown = static_cast<uint64_t>(index) + 1;
        if (!Grow(store, grown)) return false;
    }
    const uint32_t length = static_cast<uint32_t>(store->SlotCount());
    if (index >= length) {
        for (uint32_t i = length; i + 1 < index; ++i)
            if (store->m_slots[i].kind == VALUE_UNSET) store->m_slots[i] = make_undefined();
        store->m_slotCount = static_cast<int32_t>(index + 1);
    }
    RValue& slot = store->m_slots[index];
    RValue_Assign(slot, value);
    slot.flags = JS_ATTR_HIDDEN;
    return true;
}

// True only when the value became an element of the store. A value kept under its key in the
// variable list also answers false, so false alone does not mean that nothing was stored.
bool JS_Array_PutIndex(const RValue& objectValue, const RValue& key, const RValue& value) {
    ZOObjectBase* object = JS_ObjectOf(objectValue);
    if (object == nullptr) return false;
    const bool array = IsArray(object);
    ZOObjectBase* store = array ? JS_Array_Store(object) : nullptr;
    // Only whole numbers from 0 to 2147483647 are element indexes: 3 goes to slot 3, while 2.5,
    // -1, NaN or a text key falls through to the list below.
    if (array && RValue_Kind(key) == VALUE_REAL && key.real >= 0 && key.real <= INT32_MAX &&
        key.real == std::floor(key.real)) {
        // A store that cannot grow has thrown its RangeError: nothing more is kept.
        return store != nullptr && JS_Array_SetElement(store, static_cast<uint32_t>(key.real), value);
    }
    // For an array such keys are kept on the store, not on the outer object.
    ZOObjectBase* target = array ? store : object;
    if (target == nullptr) return false;
    JS_MakePendingNodes(target);
    CVariableList* list = target->EnsureVariables();
    if (list == nullptr) return false;
    // A key met again replaces its value rather than adding a node that would never be read.
    CVariableListNode* node = list->FindByValue(key);
    if (node == nullptr) {
        node = CVariableList_NewValueNode(key);
        if (node == nullptr) return false;
        list->Add(node);
    }
    RValue_Assign(node->value, value);
    return false;
}

int32_t JS_Array_DefineOwnProperty(ZOObjectBase* object, const char* name, const RValue& value, bool throwFlag) {
    // An index name such as "12" becomes the number 12 and is written as an element; throwFlag
    // matters only for other names.
    if (!JS_IsIndexName(name)) return JS_Object_DefineOwnProperty(object, name, value, throwFlag);
    RValue self = JS_ObjectValue(object);
    JS_Array_PutIndex(self, make_real(IndexNumber(name)), value);
    RValue_Free(self);
    return 1;
}

void JS_Array_PutByName(ZOObjectBase* array, const RValue& value, const char* name) {
    if (!JS_IsIndexName(name)) {
        JS_DefineOwnProperty(array, name, value, false);
        return;
    }
    RValue self = JS_ObjectValue(array);
    JS_Array_PutIndex(self, make_real(IndexNumber(name)), value);
    RValue_Free(self);
}

// ---- reads and length -------------------------------------------------------------------------------

void JS_Array_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name) {
    if (!JS_IsIndexName(name)) {
        JS_Object_GetOwnProperty(object, out, name);
        return;
    }
    // An empty name reads element 0, matching the index that IndexNumber gives it for writes.
    const double number = name[0] == '\0' ? 0 : std::strtod(name, nullptr);
    RValue self = JS_ObjectValue(object);
    JS_GetMember(self, make_real(number), out);
    RValue_Free(self);
}

BUILTIN_ROUTINE(JS_Array_GetLength) {
    RValue_Free(result);
    // Set before the lookup, so that a self that is not an array reads as length 0.
    result = make_real(0);
    if (ZOObjectBase* store = JS_Array_Store(JS_FromSelf(self)))
        result.real = static_cast<double>(static_cast<uint32_t>(store->SlotCount()));
}

BUILTIN_ROUTINE(JS_Array_SetLength) {
    const uint32_t n = argc >= 1 ? ZOGetUint32(args, 0) : 0;
    ZOObjectBase* store = JS_Array_Store(JS_FromSelf(self));
    if (store == nullptr) return;
    const uint32_t capacity = CapacityOf(store);
    // A length equal to the capacity is a length all the same.
    if (n == capacity) {
        store->m_slotCount = static_cast<int32_t>(n);
        return;
    }
    if (n > s_capacityLimit) {
        JS_ThrowRangeError(kResizeFailed);
        return;
    }
    // The test is against capacity, not length, so this branch also serves a longer length that
    // still fits. With capacity 15 and length 10, setting 12 frees slots 12 to 14 and leaves
    // capacity and length at 12. The block itself is not reallocated. The values must be freed
    // now, because a later Grow marks these slots as holes without freeing them.
    if (n < capacity) {
        for (uint32_t i = n; i < capacity; ++i) {
            RValue_Free(store->m_slots[i]);
            store->m_slots[i] = make_unset();
        }
        store->m_slotCapacity = static_cast<int32_t>(n);
    } else {
        if (!Grow(store, n)) return;
        // Grow leaves holes; the slots it added become undefined values here. Plain assignment is
        // enough, as a hole owns nothing.
        for (uint32_t i = capacity; i < n; ++i) store->m_slots[i] = make_undefined();
    }
    store->m_slotCount = static_cast<int32_t>(n);
}

// ---- sorting ----------------------------------------------------------------------------------------------

int32_t JS_Array_Sort(RValue* slots, int32_t first, int32_t last, void* context, JS_SortCompare compare) {
    // A quicksort over inclusive bounds with its pending ranges in a vector, so unlucky input
    // cannot exhaust the call stack. Equal values may change their order.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    ranges.emplace_back(first, last);
    while (!ranges.empty()) {
        const auto [low, high] = ranges.back();
        ranges.pop_back();
        if (low >= high) continue;
        // The sum is taken in 64 bits because two large 32-bit indexes could overflow.
        const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
        std::swap(slots[low], slots[middle]);
        // The pivot waits in slots[low]; slots low+1 to m hold values below it, and those from m+1
        // up to i hold the rest. For 5 2 4 1 3 the pivot 4 moves to the front, the pass yields 4 2
        // 1 3 5 with m at 3, and the last swap gives 3 2 1 4 5, leaving 0 to 2 and 4 to 4 to sort.
        int32_t m = low;
        for (int32_t i = low + 1; i <= high; ++i) {
            const int32_t r = compare(context, slots[i], slots[low]);
            // Stopping early loses no value: slots are only ever swapped, so they still hold the
            // same set, partly ordered.
            if (r == JS_SORT_EXCEPTION || r == JS_SORT_CONVERSION) return r;
            if (r < 0) {
                ++m;
                std::swap(slots[m], slots[i]);
            }
        }
        std::swap(slots[low], slots[m]);
        // The lower part first, as the recursive form sorts it.
        ranges.emplace_back(m + 1, high);
        ranges.emplace_back(low, m - 1);
    }
    return 0;
}

int32_t JS_Array_SortStore(ZOObjectBase* store, int32_t length, void* context, JS_SortCompare compare) {
    if (store == nullptr || length < 2) return 0;
    length = std::min(length, store->SlotCount());
    if (length < 2 || store->m_slots == nullptr) return 0;
    // Sorting works on copies because a comparison may run script that resizes the array and moves
    // or frees its slots.
    std::vector<RValue> copy(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) copy[static_cast<size_t>(i)] = RValue_Copy(store->m_slots[i]);
    const int32_t code = JS_Array_Sort(copy.data(), 0, length - 1, context, compare);
    // The comparison may have changed the array: the sorted values go back into slots 0..length-1.
    if (CapacityOf(store) < static_cast<uint32_t>(length) && !Grow(store, static_cast<uint64_t>(length))) {
        // The copies were not handed to the store, so they are released here.
        for (RValue& value : copy) RValue_Free(value);
        return code;
    }
    for (int32_t i = 0; i < length; ++i) {
        RValue_Free(store->m_slots[i]);
        // Ownership passes from the copy to the slot, which is why the copies are not freed
        // afterwards. This happens after a failed comparison too, whose code is still returned.
        store->m_slots[i] = copy[static_cast<size_t>(i)];
    }
    // Restores the length when a comparison made the array shorter during the sort.
    if (store->SlotCount() < length) store->m_slotCount = length;
    return code;
}

int32_t JS_SortCodeFromConversion(int code) {
    if (code == JS_CONVERSION_FAILED) return JS_SORT_CONVERSION;
    if (code == JS_EXCEPTION) return JS_SORT_EXCEPTION;
    return 0;
}

int32_t JS_Array_DefaultCompare(void*, const RValue& left, const RValue& right) {
    // Undefined values sort to the end. Two of them compare as 1, which the sort reads as not less
    // and leaves in place.
    if (RValue_Kind(left) == VALUE_UNDEFINED) return 1;
    if (RValue_Kind(right) == VALUE_UNDEFINED) return -1;
    RValue a = make_undefined();
    RValue b = make_undefined();
    int32_t answer = JS_SortCodeFromConversion(F_JS_ToString(a, left));
    if (answer == 0) answer = JS_SortCodeFromConversion(F_JS_ToString(b, right));
    if (answer == 0) {
        const char* x = RValue_GetText(a);
        const char* y = RValue_GetText(b);
        // Values are ordered by the bytes of their text, numbers included: 10 comes before 9
        // because "1" is below "9".
        const int order = std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "");
        answer = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    RValue_Free(a);
    RValue_Free(b);
    return answer;
}

// ---- JSON ------------------------------------------------------------------------------------------------------

void JS_ValueFromJSON(json_object* node, RValue& result) {
    const json_type type = json_object_get_type(node);
    // The json-c types run from 0 to 6; any other leaves result as it was. A JSON null arrives as
    // a null node, which json-c reports as json_type_null, so it goes on to the scalar case.
    if (static_cast<int>(type) >= 7) return;
    if (type == json_type_object) {
        JS_ObjectFromJSON(node, result);
    } else if (type == json_type_array) {
        JS_ArrayFromJSON(node, result);
    } else {
        JSON_ScalarToValue(node, result);
    }
}

void JS_ArrayFromJSON(json_object* array, RValue& result) {
    const size_t length = json_object_array_length(array);
    // JS_Array_Create takes an int, so a larger count is capped rather than wrapped to a negative
    // one.
    JS_Array_Create(result, nullptr, nullptr, static_cast<int>(std::min<size_t>(length, INT32_MAX)), nullptr);
    ZOObjectBase* store = StoreOfValue(result);
    if (store == nullptr) return;
    for (size_t i = 0; i < length; ++i) {
        RValue element = make_undefined();
        // Recurses for nested arrays and objects. The local is freed after each round because the
        // store receives its value through RValue_Assign.
        JS_ValueFromJSON(json_object_array_get_idx(array, i), element);
        JS_Array_SetElement(store, static_cast<uint32_t>(i), element);
        RValue_Free(element);
    }
}
