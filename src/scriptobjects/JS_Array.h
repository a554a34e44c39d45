// Array objects below Array.prototype: the object's layout and element store, element writes
// and growth, reading by index name, the "length" accessor, the sort routine with its default
// comparison, and the conversion of parsed JSON values into script values.
//
// An Array keeps its elements in its element store, the object in its slot 1: element i is
// slot i of the store's slot array, the store's slot count is the length and its capacity the
// allocated slots; an unset slot is a hole. Holes between the length and the capacity too.
#pragma once

#include "core/Function_Table.h"
#include "scriptobjects/JS_Object.h"

#include <cstdint>

struct json_object;

// Stores of more elements than this would not fit in 32 bits of bytes: RangeError.
constexpr uint32_t JS_ARRAY_MAX_CAPACITY = 0x0FFFFFFFu;
// Lowers the largest store (for fuzzing, where a store of 4 GB is no finding); at most the above.
void JS_Array_SetCapacityLimit(uint32_t limit);

// ---- the object and its store -----------------------------------------------------------------

// The result becomes a new Array of n holes (self, other and the arguments are not used). Past
// JS_ARRAY_MAX_CAPACITY: RangeError "Unable to resize array" and the result is left.
BUILTIN_ROUTINE(JS_Array_Create);
// The element store of an Array (null for anything else).
ZOObjectBase* JS_Array_Store(const ZOObjectBase* array);
// Makes room for `capacity` slots in a store (the new ones holes; the length is not changed).
// False, after a RangeError "Unable to resize array", past the largest store or without memory.
bool JS_Array_Reserve(ZOObjectBase* store, uint32_t capacity);
// Writes element i of a store (capacity grown by half, holes below i - 1 filled with undefined
// when the length grows); attribute bits 6. False, after a RangeError, when it cannot grow.
bool JS_Array_SetElement(ZOObjectBase* store, uint32_t index, const RValue& value);
// A number key that is a non-negative whole int32 stores the element of an Array; any other key
// (or a failed store) a property of that key (of the store for an Array). True for elements.
bool JS_Array_PutIndex(const RValue& objectValue, const RValue& key, const RValue& value);
// All-digit names (the empty one too) store the element; others are ordinary. Gives 1 for elements.
int32_t JS_Array_DefineOwnProperty(ZOObjectBase* object, const char* name, const RValue& value, bool throwFlag);
void JS_Array_PutByName(ZOObjectBase* array, const RValue& value, const char* name);

// ---- below Array.prototype -----------------------------------------------------------------------

// Index names read the element store (undefined at or past the length, never the prototypes);
// other names are ordinary.
void JS_Array_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name);
// The "length" accessor's getter and setter (built-in signature, self the Array).
BUILTIN_ROUTINE(JS_Array_GetLength);
BUILTIN_ROUTINE(JS_Array_SetLength);

// A comparison: negative, 0 or positive, or an abort code.
constexpr int32_t JS_SORT_EXCEPTION = -4;  // a script exception travels
constexpr int32_t JS_SORT_CONVERSION = -5; // a conversion or call failed
using JS_SortCompare = int32_t (*)(void* context, const RValue& left, const RValue& right);
// Quicksort of slots[first..last] with the middle element as pivot, in the comparison order of
// the classic recursive form, over an explicit stack of ranges (no native recursion). 0, or the
// first abort code. Slots move as whole values.
int32_t JS_Array_Sort(RValue* slots, int32_t first, int32_t last, void* context, JS_SortCompare compare);
// Sorts elements 0..length-1 of a store on a copy and puts the sorted values back, so that a
// comparison that changes the array never frees a value under the sort.
int32_t JS_Array_SortStore(ZOObjectBase* store, int32_t length, void* context, JS_SortCompare compare);
// Undefined last; else the texts (ToString) in byte order.
int32_t JS_Array_DefaultCompare(void* context, const RValue& left, const RValue& right);
// 1 gives -5, 2 gives -4, anything else 0.
int32_t JS_SortCodeFromConversion(int code);

// ---- JSON ---------------------------------------------------------------------------------------------

// A JSON object becomes a plain object, an array an Array, anything else a scalar value; a
// type code of 7 or more leaves the result.
void JS_ValueFromJSON(json_object* node, RValue& result);
void JS_ArrayFromJSON(json_object* array, RValue& result);

// The shared "length" accessor pair of Arrays (made on first use, a root of the collector).
ZOObjectBase* JS_Array_LengthAccessor();
