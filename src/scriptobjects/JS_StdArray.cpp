// Array.prototype with its twenty-one members, the Array constructor and Array.isArray.
//
// Two kinds of members: those that work on properties (toString, toLocaleString, concat, join,
// pop, push, reverse, shift, slice, splice) read "length" and the elements by name, so they work
// on any object; those that work on the element store (sort, unshift, indexOf, lastIndexOf and
// the callback members) require an Array. A callback may change the array it is called for:
// those members read each element afresh from the store before each call and hold no slot across
// a call.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ---- property access by index name -------------------------------------------------------------

struct IndexName {
    // The largest 64-bit index has 20 digits, so 24 characters hold it with its terminator. The
    // text lives in the object itself: a temporary IndexName serves within one full expression,
    // and its pointer must not be kept.
    char text[24];
    explicit IndexName(uint64_t index) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(index));
    }
};

// The value of element k (JS_GetValue; unset when absent).
RValue GetElement(ZOObjectBase* object, uint64_t k) {
    // The read may run a getter, so a throw is possible, and the caller releases the value. It
    // starts unset so that an absent element can be told from one holding undefined.
    RValue value = make_unset();
    JS_GetValue(object, value, IndexName(k).text);
    return value;
}

// Goes through the library's put, so setters run, and a refused write is silent because the call
// is not strict. The value remains the caller's.
void PutElement(ZOObjectBase* object, uint64_t k, const RValue& value) {
    JS_Put(object, value, IndexName(k).text, false);
}

// Calls the ordinary delete directly and in strict mode, unlike the puts beside it. The bool it
// answers is dropped, so callers learn of trouble through JS_Unwinding.
void DeleteElement(ZOObjectBase* object, uint64_t k) {
    RValue answer = make_undefined();
    JS_Object_Delete(object, answer, IndexName(k).text, true);
    RValue_Free(answer);
}

void PutLength(ZOObjectBase* object, double length) {
    JS_Put(object, make_real(length), "length", false);
}

// The this-object of a member working on properties, with its "length" through the unsigned
// argument getter (a missing or undefined "length" is 0). False after a throw.
bool PropertyThis(CInstance* self, ZOObjectBase** object, uint32_t* length) {
    *object = JS_FromSelf(self);
    // The object is stored before the test, so after a false return the caller must use neither
    // out value.
    if (*object == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    RValue value = make_unset();
    JS_GetValue(*object, value, "length");
    const uint32_t kind = RValue_Kind(value);
    *length = kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL ? 0 : ZOGetUint32(&value, 0);
    RValue_Free(value);
    // Reading "length" may run a getter, and turning it into a number may fail as well; the flag
    // covers both. The length given is a snapshot that the members keep for their whole run.
    return !JS_Unwinding;
}

// The this-object of a member working on the element store: an Array, else TypeError.
ZOObjectBase* StoreThis(CInstance* self, ZOObjectBase** array) {
    *array = JS_FromSelf(self);
    // Gives the store for the element work while *array receives the object, which the members
    // need as their result or to look the store up again later.
    ZOObjectBase* store = JS_Array_Store(*array);
    if (store == nullptr) JS_ThrowTypeError("NoMessage");
    return store;
}

// Element i of an Array as it stands now (a copy; unset for a hole or past the end).
RValue CurrentElement(ZOObjectBase* array, uint32_t i) {
    ZOObjectBase* store = JS_Array_Store(array);
    // Holes and indexes past the end give the same unset value, so a walk over a length taken
    // earlier skips elements that have since been removed.
    if (store == nullptr || i >= static_cast<uint32_t>(store->SlotCount())) return make_unset();
    const RValue* slot = store->PeekSlotRef(static_cast<int32_t>(i));
    return slot != nullptr ? RValue_Copy(*slot) : make_unset();
}

// The count goes in with no argument list, which gives an array of n holes. The value may come
// back without an object, so callers test JS_ObjectOf before using it.
RValue NewArray(int n) {
    RValue array = make_undefined();
    JS_Array_Create(array, nullptr, nullptr, n, nullptr);
    return array;
}

uint32_t StoreLength(ZOObjectBase* array) {
    ZOObjectBase* store = JS_Array_Store(array);
    // An object without an element store counts as empty, which ends loops over it at once.
    return store != nullptr ? static_cast<uint32_t>(store->SlotCount()) : 0;
}

// Appends a value to an Array (JS_Array_SetElement at its length).
bool Append(ZOObjectBase* array, const RValue& value) {
    ZOObjectBase* store = JS_Array_Store(array);
    // With three elements the value goes to index 3, the first free place. False means that there
    // is no store or that the element was not accepted.
    return store != nullptr && JS_Array_SetElement(store, static_cast<uint32_t>(store->SlotCount()), value);
}

// A start or end argument of slice and splice: negative counts from the end.
uint64_t RelativeIndex(int32_t value, uint32_t length) {
    // The sum is made in 64 bits and held at zero: for length 5, -2 gives 3 and -9 gives 0. On the
    // other side 8 is cut to 5, so results lie between 0 and the length.
    if (value < 0) return static_cast<uint64_t>(std::max<int64_t>(static_cast<int64_t>(length) + value, 0));
    return std::min<uint64_t>(static_cast<uint64_t>(value), length);
}

// ---- members working on properties -------------------------------------------------------------

BUILTIN_ROUTINE(ArrayPrototype_ToString) {
    ZOObjectBase* object = JS_FromSelf(self);
    // Starts unset, so that a this-object without a "join" falls to the "[object ...]" text below.
    RValue join = make_unset();
    if (object != nullptr) JS_GetValue(object, join, "join");
    // Looks the member up on the object itself, so a "join" that a script has replaced is the one
    // called. When reading it threw, neither branch writes the result.
    if (JS_ObjectOf(join) != nullptr && JS_IsCallable(join))
        JS_Call(object, result, JS_ObjectOf(join), 0, nullptr);
    else if (!JS_Unwinding)
        JS_Std_SetText(result, JS_Std_ObjectText(object));
    RValue_Free(join);
}

// join and toLocaleString: the elements' texts with the separator between them (none after an
// absent element); undefined and null add nothing. `text` gives an element's text, false when the
// member ends (after its throw).
template <typename ElementText>
void JoinElements(RValue& result, ZOObjectBase* object, uint32_t length, const std::string& separator,
                  ElementText&& text) {
    // The text is gathered here and stored in the result at the very end, so a member that stops
    // half-way leaves the result as it was.
    std::string joined;
    bool previousAbsent = false;
    for (uint32_t k = 0; k < length; ++k) {
        // With a comma, 1, hole, 3 gives "1,3": the separator before the hole is written, the one
        // after it is not. With undefined in the middle, both are written and the text is "1,,3".
        if (k > 0 && !previousAbsent) joined += separator;
        RValue element = GetElement(object, k);
        if (JS_Unwinding) {
            RValue_Free(element);
            return;
        }
        const uint32_t kind = RValue_Kind(element);
        previousAbsent = kind == VALUE_UNSET;
        if (kind != VALUE_UNSET && kind != VALUE_UNDEFINED && kind != VALUE_NULL) {
            std::string part;
            const bool ok = text(element, &part);
            // Released before the outcome is tested, so both ways out have given the element back
            // once.
            RValue_Free(element);
            if (!ok) return;
            joined += part;
            continue;
        }
        RValue_Free(element);
    }
    JS_Std_SetText(result, joined);
}

BUILTIN_ROUTINE(ArrayPrototype_Join) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    std::string separator = ",";
    if (argc >= 1) {
        const int code = JS_Std_ToText(args[0], &separator);
        // A failed conversion has thrown nothing yet, so the TypeError is raised here. With an
        // exception already travelling the code differs, and the member just returns.
        if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("Array.join : toString on seperator caused exception");
        if (code != JS_CONVERTED) return;
    }
    JoinElements(result, object, length, separator, [](const RValue& element, std::string* part) {
        const int code = JS_Std_ToText(element, part);
        if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("Array.join : toString on element caused exception");
        // False ends JoinElements without a result; by then an exception is travelling, from here
        // or from the conversion.
        return code == JS_CONVERTED;
    });
}

BUILTIN_ROUTINE(ArrayPrototype_ToLocaleString) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    JoinElements(result, object, length, ",", [](const RValue& element, std::string* part) {
        // Numbers, texts and bools need an object on which to look up "toLocaleString"; the
        // wrapper is released at the end of this element.
        RValue wrapped = make_undefined();
        if (F_JS_ToObject(wrapped, element) != JS_CONVERTED || JS_ObjectOf(wrapped) == nullptr) {
            RValue_Free(wrapped);
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return false;
        }
        RValue method = make_unset();
        JS_GetValue(JS_ObjectOf(wrapped), method, "toLocaleString");
        bool ok = !JS_Unwinding;
        // An element whose "toLocaleString" is not callable adds an empty part, and the join goes
        // on.
        if (ok && JS_IsCallable(method)) {
            RValue text = make_undefined();
            ok = JS_Call(JS_ObjectOf(wrapped), text, JS_ObjectOf(method), 0, nullptr) == JS_CALL_DONE;
            // The characters belong to the returned value, so they are copied into the part before
            // that value is released.
            const char* chars = ok ? ZOGetString(&text, 0) : nullptr;
            if (chars != nullptr) part->assign(chars);
            RValue_Free(text);
        }
        RValue_Free(method);
        RValue_Free(wrapped);
        return ok;
    });
}

BUILTIN_ROUTINE(ArrayPrototype_Concat) {
    ZOObjectBase* object = JS_FromSelf(self);
    if (object == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue arrayValue = NewArray(0);
    ZOObjectBase* array = JS_ObjectOf(arrayValue);
    if (array == nullptr) return;
    // The result takes ownership now, and array stays a plain pointer to the same object. Later
    // returns therefore have nothing to release, but leave a partly filled array behind.
    JS_Std_SetResult(result, arrayValue);
    // Item -1 stands for the this-object, so it is added first and by the same rules as the
    // arguments.
    for (int item = -1; item < argc; ++item) {
        // A borrowed bit copy in both cases, hence not released at the end of the round.
        const RValue value = item < 0 ? JS_ObjectValue(object) : args[item];
        ZOObjectBase* source = JS_ObjectOf(value);
        if (JS_Array_Store(source) != nullptr) {
            // Holes are dropped: the later elements close up.
            for (uint32_t k = 0; k < StoreLength(source); ++k) {
                RValue element = CurrentElement(source, k);
                // From 1, hole, 3 the new array gets 1 and 3 at indexes 0 and 1. A hole counts as
                // stored, so that it does not end the member.
                const bool hole = RValue_Kind(element) == VALUE_UNSET;
                const bool stored = hole || Append(array, element);
                RValue_Free(element);
                if (!stored) return;
            }
            continue;
        }
        // A value without an element store is added as its text, so an argument 5 is appended as
        // "5".
        RValue text = make_undefined();
        const int code = F_JS_ToString(text, value);
        if (code == JS_CONVERTED && Append(array, text)) {
            RValue_Free(text);
            continue;
        }
        RValue_Free(text);
        // Thrown for a failed conversion alone. A travelling exception or a refused append also
        // ends up here and just leaves.
        if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("Array.concat : toString on element caused exception");
        return;
    }
}

BUILTIN_ROUTINE(ArrayPrototype_Pop) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    JS_Std_SetResult(result, make_undefined());
    // The result is already undefined, and the object's "length" is not written in this case.
    if (length == 0) return;
    RValue element = GetElement(object, length - 1);
    // The element's reference moves into the result, so there is no release after it. An absent
    // element is given as undefined, since unset is the library's mark for missing.
    JS_Std_SetResult(result, RValue_Kind(element) == VALUE_UNSET ? make_undefined() : element);
    DeleteElement(object, length - 1);
    PutLength(object, length - 1);
}

BUILTIN_ROUTINE(ArrayPrototype_Push) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    // Counted in 64 bits: an object whose "length" is 4294967295 takes its next element at that
    // index and ends with 4294967296 instead of wrapping to 0.
    uint64_t n = length;
    for (int i = 0; i < argc; ++i, ++n) {
        PutElement(object, n, args[i]);
        // Elements put before the throw stay, but the "length" and the result are not written.
        if (JS_Unwinding) return;
    }
    JS_Std_SetResult(result, make_real(static_cast<double>(n)));
    PutLength(object, static_cast<double>(n));
}

BUILTIN_ROUTINE(ArrayPrototype_Reverse) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    // Length 5 swaps 0 with 4 and 1 with 3; the middle element 2 is left where it is.
    for (uint32_t lower = 0; lower < length / 2 && !JS_Unwinding; ++lower) {
        const uint32_t upper = length - lower - 1;
        // Both ends are read before either is written, because the first put overwrites the other
        // value.
        RValue lowerValue = GetElement(object, lower);
        RValue upperValue = GetElement(object, upper);
        const bool lowerPresent = RValue_Kind(lowerValue) != VALUE_UNSET;
        const bool upperPresent = RValue_Kind(upperValue) != VALUE_UNSET;
        // A hole changes place too: the present value is put at the other end and its old place is
        // deleted. With holes at both ends there is nothing to do.
        if (lowerPresent) {
            PutElement(object, upper, lowerValue);
            if (upperPresent)
                PutElement(object, lower, upperValue);
            else
                DeleteElement(object, lower);
        } else if (upperPresent) {
            PutElement(object, lower, upperValue);
            DeleteElement(object, upper);
        }
        RValue_Free(lowerValue);
        RValue_Free(upperValue);
    }
    JS_Std_SetResult(result, JS_ObjectValue(object));
}

BUILTIN_ROUTINE(ArrayPrototype_Shift) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    JS_Std_SetResult(result, make_undefined());
    if (length == 0) {
        // Written even though it is 0, so an object that had no usable "length" has one
        // afterwards.
        PutLength(object, 0);
        return;
    }
    RValue first = GetElement(object, 0);
    // Moves the reference into the result, which is why the first element is not released here.
    JS_Std_SetResult(result, RValue_Kind(first) == VALUE_UNSET ? make_undefined() : first);
    // Goes upward so that a value is read before its place is overwritten. From a, hole, c the
    // round for 1 deletes 0 and the round for 2 puts c at 1, giving a hole followed by c.
    for (uint32_t k = 1; k < length && !JS_Unwinding; ++k) {
        RValue value = GetElement(object, k);
        if (RValue_Kind(value) != VALUE_UNSET)
            PutElement(object, k - 1, value);
        else
            DeleteElement(object, k - 1);
        RValue_Free(value);
    }
    // The last element has already been copied one place down, so its old place still holds a
    // duplicate until this delete.
    DeleteElement(object, length - 1);
    PutLength(object, length - 1);
}

// Copies the present elements [from, to) of the object into the result Array from index 0 (n
// counts every k, so holes stay holes).
void CopyRange(ZOObjectBase* array, ZOObjectBase* object, uint64_t from, uint64_t to) {
    for (uint64_t k = from, n = 0; k < to && !JS_Unwinding; ++k, ++n) {
        RValue value = GetElement(object, k);
        if (RValue_Kind(value) != VALUE_UNSET) {
            // A bit copy that differs in its flags: the copied element becomes an ordinary
            // property with JS_ATTR_ALL whatever bits the source had. It shares the reference of
            // value, so value alone is released.
            RValue descriptor = value;
            descriptor.flags = JS_ATTR_ALL;
            JS_DefineOwnProperty(array, IndexName(n).text, descriptor, false);
        }
        RValue_Free(value);
    }
}

BUILTIN_ROUTINE(ArrayPrototype_Slice) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    RValue arrayValue = NewArray(0);
    ZOObjectBase* array = JS_ObjectOf(arrayValue);
    if (array == nullptr) return;
    JS_Std_SetResult(result, arrayValue);
    // For length 5, slice(1, -1) gives start 1 and end 4, hence the elements 1, 2 and 3. When the
    // start is not below the end, CopyRange does nothing and the new array stays empty.
    const uint64_t start = RelativeIndex(argc >= 1 ? ZOGetInt32(args, 0) : 0, length);
    const uint64_t end = argc >= 2 ? RelativeIndex(ZOGetInt32(args, 1), length) : length;
    CopyRange(array, object, start, end);
}

// Element `from` moves to `to` (an absent one deletes the target).
void MoveElement(ZOObjectBase* object, uint64_t from, uint64_t to) {
    // The value is held in a copy of its own, so overwriting or deleting the target cannot disturb
    // it.
    RValue value = GetElement(object, from);
    if (RValue_Kind(value) != VALUE_UNSET)
        PutElement(object, to, value);
    else
        DeleteElement(object, to);
    RValue_Free(value);
}

BUILTIN_ROUTINE(ArrayPrototype_Splice) {
    ZOObjectBase* object = nullptr;
    uint32_t length = 0;
    if (!PropertyThis(self, &object, &length)) return;
    RValue arrayValue = NewArray(0);
    ZOObjectBase* array = JS_ObjectOf(arrayValue);
    if (array == nullptr) return;
    JS_Std_SetResult(result, arrayValue);
    const uint64_t start = RelativeIndex(argc >= 1 ? ZOGetInt32(args, 0) : 0, length);
    const int64_t wanted = argc >= 2 ? std::max<int32_t>(ZOGetInt32(args, 1), 0) : 0;
    // The subtraction cannot wrap, since RelativeIndex keeps start at or below the length. A count
    // that reaches past the end is cut to the elements that are there.
    const uint64_t deleteCount = std::min<uint64_t>(static_cast<uint64_t>(wanted), length - start);
    const uint64_t itemCount = argc > 2 ? static_cast<uint64_t>(argc - 2) : 0;
    // The removed elements have to be copied out before the moves below overwrite them.
    CopyRange(array, object, start, start + deleteCount);
    // Length 5 with splice(1, 2, x) moves 3 to 2 and 4 to 3, deletes 4, puts x at 1 and sets
    // "length" to 4. The moves go upward because targets lie below their sources.
    if (itemCount < deleteCount) {
        for (uint64_t k = start; k < length - deleteCount && !JS_Unwinding; ++k)
            MoveElement(object, k + deleteCount, k + itemCount);
        // The places left over at the top are deleted from the end downward.
        for (uint64_t k = length; k > length - deleteCount + itemCount && !JS_Unwinding; --k)
            DeleteElement(object, k - 1);
    } else if (itemCount > deleteCount) {
        // Length 5 with splice(1, 1, x, y) moves 4 to 5, 3 to 4 and 2 to 3. Going downward keeps a
        // move from overwriting an element that has still to be moved.
        for (uint64_t k = length - deleteCount; k > start && !JS_Unwinding; --k)
            MoveElement(object, k + deleteCount - 1, k + itemCount - 1);
    }
    // The items come after the moves, because their places may still hold elements that had to be
    // carried away first. With equal counts no move is needed and they simply replace the removed
    // ones.
    for (uint64_t j = 0; j < itemCount && !JS_Unwinding; ++j) PutElement(object, start + j, args[2 + j]);
    if (!JS_Unwinding) PutLength(object, static_cast<double>(length - deleteCount + itemCount));
}

// ---- members working on the element store --------------------------------------------------------

struct SortContext {
    // The script's comparison function, carried through the sort's untyped context pointer to
    // CallComparison.
    ZOObjectBase* function;
};

// A script comparison: the sign of its result (truncated toward zero), or an abort code.
int32_t CallComparison(void* context, const RValue& left, const RValue& right) {
    // The script gets copies with references of their own, so the two values stay alive during the
    // call whatever it does to the array.
    RValue pair[2] = {RValue_Copy(left), RValue_Copy(right)};
    RValue returned = make_undefined();
    const int called = JS_Call(nullptr, returned, static_cast<SortContext*>(context)->function, 2, pair);
    RValue_Free(pair[0]);
    RValue_Free(pair[1]);
    if (called != JS_CALL_DONE) {
        RValue_Free(returned);
        // An abort code in place of a sign: it travels back through the sort to
        // ArrayPrototype_Sort, which must not throw over the exception already under way.
        return JS_SORT_EXCEPTION;
    }
    double number = 0;
    const int code = JS_Std_ToNumber(returned, &number);
    RValue_Free(returned);
    if (code != JS_CONVERTED) return JS_SortCodeFromConversion(code);
    // Results between -1 and 1 count as equal: 0.5 becomes 0, while -1.7 becomes -1. NaN fails
    // both tests and gives 0 too.
    const double whole = std::trunc(number);
    return whole < 0 ? -1 : (whole > 0 ? 1 : 0);
}

BUILTIN_ROUTINE(ArrayPrototype_Sort) {
    ZOObjectBase* array = nullptr;
    ZOObjectBase* store = StoreThis(self, &array);
    if (store == nullptr) return;
    SortContext context{nullptr};
    if (argc >= 1) {
        // Checked before the sort starts, so an argument that cannot be called leaves the order
        // untouched.
        if (JS_ObjectOf(args[0]) == nullptr || !JS_IsCallable(args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        context.function = JS_ObjectOf(args[0]);
    }
    // The context lives on this stack frame, which outlasts the sort that uses it.
    const int32_t code = context.function != nullptr
                             ? JS_Array_SortStore(store, store->SlotCount(), &context, &CallComparison)
                             : JS_Array_SortStore(store, store->SlotCount(), nullptr, &JS_Array_DefaultCompare);
    if (code == JS_SORT_EXCEPTION) return;
    // The comparison reports a value it could not convert by code alone, so the TypeError is
    // raised here.
    if (code == JS_SORT_CONVERSION) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    JS_Std_SetResult(result, JS_ObjectValue(array));
}

BUILTIN_ROUTINE(ArrayPrototype_Unshift) {
    ZOObjectBase* array = nullptr;
    ZOObjectBase* store = StoreThis(self, &array);
    if (store == nullptr) return;
    const uint32_t length = static_cast<uint32_t>(store->SlotCount());
    if (argc <= 0) {
        JS_Std_SetResult(result, make_real(length));
        return;
    }
    // Added in 64 bits, so the test against the capacity sees the true sum before it is narrowed
    // for the reserve.
    const uint64_t grown = static_cast<uint64_t>(length) + static_cast<uint64_t>(argc);
    if (grown > JS_ARRAY_MAX_CAPACITY) {
        JS_ThrowRangeError("Unable to resize array");
        return;
    }
    // Has to come before the move: it makes room for the grown count, and m_slots is read
    // afterwards in case the block was moved.
    if (!JS_Array_Reserve(store, static_cast<uint32_t>(grown))) return;
    // The elements move up whole (their references go with them); the arguments fill the front.
    std::memmove(static_cast<void*>(store->m_slots + argc), store->m_slots, sizeof(RValue) * length);
    for (int i = 0; i < argc; ++i) {
        // Plain assignment without a release is needed: after the move the front slots still hold
        // old bits whose references now belong to the moved elements. Releasing them would take
        // those references away.
        store->m_slots[i] = RValue_Copy(args[i]);
        store->m_slots[i].flags = args[i].flags;
    }
    // Raised once the new slots are filled, so the count does not cover a slot that is not ready.
    store->m_slotCount = static_cast<int32_t>(grown);
    JS_Std_SetResult(result, make_real(static_cast<double>(grown)));
}

BUILTIN_ROUTINE(ArrayPrototype_IndexOf) {
    ZOObjectBase* array = nullptr;
    ZOObjectBase* store = StoreThis(self, &array);
    if (store == nullptr) return;
    // Set first, so the later returns without a match need not write a result.
    JS_Std_SetResult(result, make_real(-1));
    const uint32_t length = static_cast<uint32_t>(store->SlotCount());
    if (length == 0) return;
    // A borrowed bit copy, so it is not released; a call without arguments searches for undefined.
    const RValue search = JS_Std_Argument(argc, args, 0);
    const int32_t from = argc >= 2 ? ZOGetInt32(args, 1) : 0;
    store = JS_Array_Store(array);
    if (store == nullptr) return;
    // The store is looked up again after the arguments were read, and the smaller of the two
    // counts is used, so the loop stays inside a store that shrank in between.
    const uint32_t count = std::min(length, static_cast<uint32_t>(store->SlotCount()));
    for (uint32_t i = static_cast<uint32_t>(from); i < count; ++i) {
        if (JS_SameValue(store->m_slots[i], search)) {
            JS_Std_SetResult(result, make_real(i));
            return;
        }
    }
}

BUILTIN_ROUTINE(ArrayPrototype_LastIndexOf) {
    ZOObjectBase* array = nullptr;
    ZOObjectBase* store = StoreThis(self, &array);
    if (store == nullptr) return;
    JS_Std_SetResult(result, make_real(-1));
    // Signed, because the loop below ends by counting down to -1.
    const int64_t length = store->SlotCount();
    if (length == 0) return;
    const RValue search = JS_Std_Argument(argc, args, 0);
    // A start past the end is cut to the last element: length 5 with start 9 begins at 4.
    const int64_t start = argc >= 2 ? std::min<int64_t>(ZOGetInt32(args, 1), length - 1) : length - 1;
    store = JS_Array_Store(array);
    if (store == nullptr) return;
    // Cut again by the count as it is now, in case the store changed while the start argument was
    // read.
    for (int64_t i = std::min<int64_t>(start, store->SlotCount() - 1); i >= 0; --i) {
        if (JS_SameValue(store->m_slots[i], search)) {
            JS_Std_SetResult(result, make_real(static_cast<double>(i)));
            return;
        }
    }
}

// The callback of every, some, forEach, map, filter: given and callable, else the member's
// TypeError. Its this-object is the second argument's object (none otherwise).
ZOObjectBase* Callback(int argc, RValue* args, const char* member, ZOObjectBase** thisArg) {
    // A missing argument reads as undefined, which has no object, so it ends in the same TypeError
    // as a value that cannot be called.
    ZOObjectBase* callback = JS_ObjectOf(JS_Std_Argument(argc, args, 0));
    if (callback == nullptr || !JS_IsCallableObject(callback)) {
        JS_ThrowTypeError((std::string("Could not call comparison function from Array.prototype.") + member).c_str());
        return nullptr;
    }
    // The reduce members pass null here, since their second argument is the initial value and not
    // a this-object.
    if (thisArg != nullptr) *thisArg = JS_ObjectOf(JS_Std_Argument(argc, args, 1));
    return callback;
}

// Tells WalkElements what a callback's answer means: stop with false, stop with true, ignore it,
// store it, or keep the element.
enum class Walk { Every, Some, ForEach, Map, Filter };

// Calls the callback for every element present (value, index, array) and acts on its results.
void WalkElements(RValue& result, CInstance* self, int argc, RValue* args, Walk walk, const char* member) {
    ZOObjectBase* array = nullptr;
    ZOObjectBase* store = StoreThis(self, &array);
    if (store == nullptr) return;
    ZOObjectBase* thisArg = nullptr;
    ZOObjectBase* callback = Callback(argc, args, member, &thisArg);
    if (callback == nullptr) return;
    // Fixed before the first call: elements that a callback appends are not visited, and those it
    // removes read as unset and are skipped.
    const uint32_t length = static_cast<uint32_t>(store->SlotCount());
    ZOObjectBase* made = nullptr;
    if (walk == Walk::Map || walk == Walk::Filter) {
        // map's result has the length of the array: its holes stay holes where they stand.
        RValue madeValue = NewArray(walk == Walk::Map ? static_cast<int>(length) : 0);
        made = JS_ObjectOf(madeValue);
        if (made == nullptr) return;
        // The result owns the new array from here on, so a return after a throwing callback has
        // nothing more to release.
        JS_Std_SetResult(result, madeValue);
    }
    for (uint32_t i = 0; i < length; ++i) {
        RValue element = CurrentElement(array, i);
        if (RValue_Kind(element) == VALUE_UNSET) continue;
        // The callee owns nothing of its arguments: they are released here after the call.
        RValue callArguments[3] = {RValue_Copy(element), make_real(i), JS_ObjectValue(array)};
        RValue returned = make_undefined();
        const int called = JS_Call(thisArg, returned, callback, 3, callArguments);
        // The first argument is the one holding a counted reference; the index is a number, and
        // the array is passed as a plain object value.
        RValue_Free(callArguments[0]);
        if (called != JS_CALL_DONE) {
            RValue_Free(returned);
            RValue_Free(element);
            return;
        }
        // The answer is not turned into a bool for map, which stores it as it came.
        const bool truth = walk != Walk::Map && JS_ToBoolean(returned);
        if (walk == Walk::Every && !truth) {
            JS_Std_SetResult(result, make_bool(false));
        } else if (walk == Walk::Some && truth) {
            JS_Std_SetResult(result, make_bool(true));
        } else if (walk == Walk::Map) {
            // Stored under the index of its source element, which keeps skipped holes at their
            // places.
            JS_Array_PutByName(made, returned, IndexName(i).text);
        } else if (walk == Walk::Filter && truth) {
            // Stored at the current end of the new array, so kept elements close up: keeping 0 and
            // 2 fills 0 and 1.
            JS_Array_PutByName(made, element, IndexName(StoreLength(made)).text);
        }
        RValue_Free(returned);
        RValue_Free(element);
        // Tested after the releases, so stopping early gives back the same values as a full round.
        if ((walk == Walk::Every && !truth) || (walk == Walk::Some && truth)) return;
    }
    // Reached when no element settled the answer, so an empty array gives true for every and false
    // for some. The results of map and filter were set before the loop.
    if (walk == Walk::Every) JS_Std_SetResult(result, make_bool(true));
    if (walk == Walk::Some) JS_Std_SetResult(result, make_bool(false));
    if (walk == Walk::ForEach) JS_Std_SetResult(result, make_undefined());
}

BUILTIN_ROUTINE(ArrayPrototype_Every) {
    WalkElements(result, self, argc, args, Walk::Every, "every");
}
BUILTIN_ROUTINE(ArrayPrototype_Some) {
    WalkElements(result, self, argc, args, Walk::Some, "some");
}
BUILTIN_ROUTINE(ArrayPrototype_ForEach) {
    WalkElements(result, self, argc, args, Walk::ForEach, "forEach");
}
BUILTIN_ROUTINE(ArrayPrototype_Map) {
    WalkElements(result, self, argc, args, Walk::Map, "map");
}
BUILTIN_ROUTINE(ArrayPrototype_Filter) {
    WalkElements(result, self, argc, args, Walk::Filter, "filter");
}

// reduce (step +1) and reduceRight (step -1): the accumulator through every element present,
// the callback called with no this-object and (accumulator, element, index).
void Reduce(RValue& result, CInstance* self, int argc, RValue* args, bool fromRight) {
    const char* member = fromRight ? "reduceRight" : "reduce";
    ZOObjectBase* array = nullptr;
    ZOObjectBase* store = StoreThis(self, &array);
    if (store == nullptr) return;
    ZOObjectBase* callback = Callback(argc, args, member, nullptr);
    if (callback == nullptr) return;
    const int64_t length = store->SlotCount();
    const int64_t step = fromRight ? -1 : 1;
    // Signed 64-bit, because reduceRight ends when the index drops to -1.
    int64_t k = fromRight ? length - 1 : 0;
    RValue accumulator = make_undefined();
    // Decided by the number of arguments, so an undefined passed as the initial value is used as
    // one.
    if (argc >= 2) {
        accumulator = RValue_Copy(args[1]);
    } else {
        // No initial value and nothing to start from.
        if (length == 0) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        accumulator = CurrentElement(array, static_cast<uint32_t>(k));
        if (RValue_Kind(accumulator) == VALUE_UNSET) accumulator = make_undefined();
        // The element taken as the start is not passed to the callback again. Summing 1, 2, 3
        // starts with 1 and calls for indexes 1 and 2, giving 3 and then 6.
        k += step;
    }
    for (; k >= 0 && k < length; k += step) {
        RValue element = CurrentElement(array, static_cast<uint32_t>(k));
        if (RValue_Kind(element) == VALUE_UNSET) continue;
        // Hands the references of the accumulator and the element over to the argument list, which
        // releases them after the call.
        RValue callArguments[3] = {accumulator, element, make_real(static_cast<double>(k))};
        // Reset without a release, because the old reference now sits in the argument list. The
        // call then writes its answer into a value that shares nothing with its arguments.
        accumulator = make_undefined();
        const int called = JS_Call(nullptr, accumulator, callback, 3, callArguments);
        RValue_Free(callArguments[0]);
        RValue_Free(callArguments[1]);
        if (called != JS_CALL_DONE) {
            RValue_Free(accumulator);
            return;
        }
    }
    // Moved, not copied. When the callback was not called at all, this is the starting value
    // itself.
    JS_Std_SetResult(result, accumulator);
}

BUILTIN_ROUTINE(ArrayPrototype_Reduce) {
    Reduce(result, self, argc, args, false);
}
BUILTIN_ROUTINE(ArrayPrototype_ReduceRight) {
    Reduce(result, self, argc, args, true);
}

// ---- the constructor -----------------------------------------------------------------------------

// new Array(n) / Array(n): n holes for a single whole number from 0 to 2^32 - 1.
bool SingleLength(const RValue& value, double* length) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
        *length = value.real;
        // The limit is 2^32 - 1. 2.5 fails the comparison with its floor, and NaN fails the first
        // test.
        return value.real >= 0 && value.real <= 4294967295.0 && value.real == std::floor(value.real);
    case VALUE_INT32:
        *length = value.i32;
        // No upper test is needed, as the largest int32 lies below the limit.
        return value.i32 >= 0;
    case VALUE_INT64:
        *length = static_cast<double>(value.i64);
        return value.i64 >= 0 && value.i64 <= 4294967295LL;
    default:
        return false;
    }
}

BUILTIN_ROUTINE(Array_Construct) {
    if (argc == 1) {
        const uint32_t kind = RValue_Kind(args[0]);
        // A single number is a length, while other single values become the one element: Array(3)
        // has three holes, Array("3") holds the text.
        if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
            double length = 0;
            if (!SingleLength(args[0], &length)) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            // A length that the language allows may still exceed the store's capacity. The test is
            // made on the double, ahead of the cast to int.
            if (length > JS_ARRAY_MAX_CAPACITY) {
                JS_ThrowRangeError("Unable to resize array");
                return;
            }
            RValue array = NewArray(static_cast<int>(length));
            if (JS_ObjectOf(array) != nullptr) JS_Std_SetResult(result, array);
            return;
        }
    }
    // Starts with one slot for each argument, and with none for a call without arguments.
    RValue arrayValue = NewArray(argc);
    ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(arrayValue));
    if (store == nullptr) return;
    for (int i = 0; i < argc && i < store->SlotCount(); ++i) {
        // Gives the slot a value of its own; the arguments stay with the caller.
        RValue_Assign(store->m_slots[i], args[i]);
        // A single argument keeps its own attribute bits.
        store->m_slots[i].flags = argc == 1 ? args[i].flags : JS_ATTR_HIDDEN;
    }
    JS_Std_SetResult(result, arrayValue);
}

BUILTIN_ROUTINE(Array_IsArray) {
    // The count is tested first, so a call without arguments answers false without touching args.
    // The test goes by class name, so Array.prototype, whose class name is "[[Array]]", is not an
    // Array here.
    JS_Std_SetResult(result, make_bool(argc >= 1 && JS_Std_IsClass(JS_ObjectOf(args[0]), "Array")));
}

struct ArrayMember {
    const char* name;
    TRoutine call;
    // The value of the function's "length" property, not a limit on its arguments: splice has 2
    // but takes items after them.
    int32_t length;
};

// clang-format off
const ArrayMember kArrayMembers[] = {
    {"toString", &ArrayPrototype_ToString, 0},   {"toLocaleString", &ArrayPrototype_ToLocaleString, 0},
    {"concat", &ArrayPrototype_Concat, 1},       {"join", &ArrayPrototype_Join, 0},
    {"pop", &ArrayPrototype_Pop, 0},             {"push", &ArrayPrototype_Push, 1},
    {"reverse", &ArrayPrototype_Reverse, 0},     {"shift", &ArrayPrototype_Shift, 0},
    {"slice", &ArrayPrototype_Slice, 2},         {"sort", &ArrayPrototype_Sort, 1},
    {"splice", &ArrayPrototype_Splice, 2},       {"unshift", &ArrayPrototype_Unshift, 1},
    {"indexOf", &ArrayPrototype_IndexOf, 1},     {"lastIndexOf", &ArrayPrototype_LastIndexOf, 1},
    {"every", &ArrayPrototype_Every, 1},         {"some", &ArrayPrototype_Some, 1},
    {"forEach", &ArrayPrototype_ForEach, 1},     {"map", &ArrayPrototype_Map, 1},
    {"filter", &ArrayPrototype_Filter, 1},       {"reduce", &ArrayPrototype_Reduce, 1},
    {"reduceRight", &ArrayPrototype_ReduceRight, 1},
};
// clang-format on

} // namespace

// The set-up runs this after the Function and Object builders, because the members made here are
// native function objects that rest on Function.prototype.
void JS_Array_Init() {
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "[[Array]]";
    // Stored in the library global, which is what keeps the prototype reachable while the rest is
    // built.
    g_JSArrayPrototype = prototype;
    for (const ArrayMember& member : kArrayMembers)
        JS_Std_AddMethod(prototype, member.name, member.call, member.length, JS_ATTR_HIDDEN);
    // The same routine serves both ways of calling, so Array(3) and new Array(3) give the same
    // result.
    ZOObjectBase* constructor = JS_Std_NewConstructor(&Array_Construct, &Array_Construct, 0);
    JS_Std_AddMethod(constructor, "isArray", &Array_IsArray, 1, JS_ATTR_NONE);
    // Links the pair in both directions: the prototype names its constructor, and the next call
    // fills the constructor's "prototype" slot.
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_NONE);
    // Bound last, so the global name leads to a constructor that already has its members.
    JS_Std_AddGlobal("Array", constructor, JS_ATTR_NONE);
}
