// Type tests, typeof and the array built-ins.
//
// The type tests and the array tests compare the whole kind word, so a number that carries a
// ds_map or ds_list mark counts as no kind at all here (the argument getters see a number).
// The array writers write straight into the block their first argument refers to, without
// copying a shared block first: every holder of that block sees the change, unlike indexed
// assignment in game code. Reads never make the argument a block's owner: the argument is a
// call's temporary copy of the caller's value.
#include "builtins/Builtin_Math.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"

#include <algorithm>

namespace {
// An array value with a block, by its whole kind word.
bool IsArrayWithBlock(const RValue& value) {
    return value.kind == VALUE_ARRAY && value.arr != nullptr;
}
bool IsArrayMasked(const RValue& value) {
    return RValue_Kind(value) == VALUE_ARRAY;
}

// Splits a packed index as the block does: row * 32000 + column, divided toward zero.
void SplitIndex(int32_t index, int32_t& row, int32_t& column) {
    row = index / ARRAY_ROW_STRIDE;
    column = index % ARRAY_ROW_STRIDE;
}

// a + b on packed indices, wrapping in 32 bits.
int32_t AddIndex(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}

// The element at a packed index of an array value, or null outside its block.
const RValue* ElementAt(const RValue& array, int32_t index) {
    return RValue_Kind(array) == VALUE_ARRAY ? RefArray_ElementPtr(array, index) : nullptr;
}

// result = a copy of the element, or the number 0 outside the block.
void ReadElement(RValue& result, const RValue& array, int32_t index) {
    if (const RValue* element = ElementAt(array, index))
        RValue_Assign(result, *element);
    else
        RValue_SetReal(result, 0.0);
}

// Stores a value at a packed index of the block argument 0 refers to (growing it).
void StoreElement(const RValue* args, int32_t index, const RValue& value) {
    RefArray_SetValue(const_cast<RValue&>(args[0]), value, index);
}

// ---- type tests --------------------------------------------------------------------

template <uint32_t Kind>
BUILTIN_ROUTINE(F_IsKind) {
    RValue_SetReal(result, argc >= 1 && args[0].kind == Kind ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_Typeof) {
    if (argc < 1) return;
    RValue_SetString(result, RValue_KindName(args[0]));
}

// ---- lengths and reads ---------------------------------------------------------------

BUILTIN_ROUTINE(F_ArrayLength1D) {
    RValue_SetReal(result, 0.0);
    if (argc < 1 || !IsArrayWithBlock(args[0]) || args[0].arr->rowCount < 1) return;
    result.real = args[0].arr->rows[0].length;
}

BUILTIN_ROUTINE(F_ArrayLength2D) {
    RValue_SetReal(result, 0.0);
    if (argc < 2 || !IsArrayWithBlock(args[0])) return;
    const int32_t row = ZOGetInt32(args, 1);
    if (row >= 0 && row < args[0].arr->rowCount) result.real = args[0].arr->rows[row].length;
}

BUILTIN_ROUTINE(F_ArrayHeight2D) {
    RValue_SetReal(result, 0.0);
    if (argc == 1 && IsArrayWithBlock(args[0])) result.real = args[0].arr->rowCount;
}

BUILTIN_ROUTINE(F_ArrayGet) {
    if (argc < 2) return;
    if (args[0].kind != VALUE_ARRAY) {
        RValue_Free(result); // undefined
        return;
    }
    const int32_t index = ZOGetInt32(args, 1);
    if (const RValue* element = ElementAt(args[0], index)) {
        RValue_Assign(result, *element);
        return;
    }
    int32_t row, column;
    SplitIndex(index, row, column);
    const RefArray* block = args[0].arr;
    const int32_t rowCount = block != nullptr ? block->rowCount : 0;
    const int32_t rowLength = block != nullptr && row >= 0 && row < rowCount ? block->rows[row].length : -1;
    RValue_SetReal(result, 0.0);
    Error_Runtime("array_get :: Index [%d,%d] out of range [%d,%d]", row, column, rowCount, rowLength);
}

BUILTIN_ROUTINE(F_ArrayGet2D) {
    if (argc != 3 || args[0].kind != VALUE_ARRAY) return;
    const int32_t row = ZOGetInt32(args, 1);
    const int32_t column = ZOGetInt32(args, 2);
    ReadElement(result, args[0], ArrayIndex(row, column));
}

// ---- writers ------------------------------------------------------------------------

// The writers' first two tests: argument 0 an array (whole kind word), then exactly `count`
// arguments and a block. A call without arguments has nothing to test and is a count error.
bool WriterReady(int argc, const RValue* args, int count, const char* name) {
    if (argc >= 1 && args[0].kind != VALUE_ARRAY) {
        Error_Runtime("%s :: argument 0 is not an array", name);
        return false;
    }
    if (argc != count || args[0].arr == nullptr) {
        Error_Runtime("%s :: takes %d arguments", name, count);
        return false;
    }
    return true;
}

int32_t Index2D(const RValue* args) {
    return ArrayIndex(ZOGetInt32(args, 1), ZOGetInt32(args, 2));
}

BUILTIN_ROUTINE(F_ArraySet) {
    if (!WriterReady(argc, args, 3, "array_set")) return;
    StoreElement(args, ZOGetInt32(args, 1), args[2]);
}

BUILTIN_ROUTINE(F_ArraySetPre) {
    if (!WriterReady(argc, args, 3, "array_set")) return;
    StoreElement(args, ZOGetInt32(args, 1), args[2]);
    RValue_Assign(result, args[2]);
}

// Reads the old element, then writes; tests neither the count (beyond what it reads) nor the
// kind, whose read error is the element read's.
BUILTIN_ROUTINE(F_ArraySetPost) {
    if (argc < 3) return;
    const int32_t index = ZOGetInt32(args, 1);
    if (args[0].kind != VALUE_ARRAY) {
        Error_Runtime("trying to index a variable which is not an array");
        return;
    }
    ReadElement(result, args[0], index);
    StoreElement(args, index, args[2]);
}

BUILTIN_ROUTINE(F_ArraySet2D) {
    if (!WriterReady(argc, args, 4, "array_set_2d")) return;
    StoreElement(args, Index2D(args), args[3]);
}

BUILTIN_ROUTINE(F_ArraySet2DPre) {
    if (!WriterReady(argc, args, 4, "array_set_2d")) return;
    StoreElement(args, Index2D(args), args[3]);
    RValue_Assign(result, args[3]);
}

BUILTIN_ROUTINE(F_ArraySet2DPost) {
    if (!WriterReady(argc, args, 4, "array_set_2d")) return;
    const int32_t index = Index2D(args);
    ReadElement(result, args[0], index);
    StoreElement(args, index, args[3]);
}

// ---- comparison, creation and copying ------------------------------------------------------

// The error of a two-array built-in whose arrays are arguments 0 and `second`.
void ReportNotArrays(const char* name, const RValue* args, int second) {
    Error_Runtime("%s :: argument %d is not an array", name, args[0].kind == VALUE_ARRAY ? second : 0);
}

int32_t RowCount(const RValue& array) {
    return array.arr != nullptr ? array.arr->rowCount : 0;
}

bool ArraysEqual(const RValue& a, const RValue& b) {
    const int32_t rows = RowCount(a);
    if (rows != RowCount(b)) return false;
    for (int32_t r = 0; r < rows; ++r) {
        const ArrayRow& rowA = a.arr->rows[r];
        const ArrayRow& rowB = b.arr->rows[r];
        if (rowA.length != rowB.length) return false;
        for (int32_t c = 0; c < rowA.length; ++c)
            if (RValue_Compare(rowA.values[c], rowB.values[c], g_MathEpsilon) != 0) return false;
    }
    return true;
}

BUILTIN_ROUTINE(F_ArrayEquals) {
    if (argc != 2) {
        Error_Runtime("array_equals :: takes 2 arguments");
        return;
    }
    if (!IsArrayMasked(args[0]) || !IsArrayMasked(args[1])) {
        ReportNotArrays("array_equals", args, 1);
        return;
    }
    RValue_Free(result);
    result = make_bool(ArraysEqual(args[0], args[1]));
}

// A new array owned by the result: `size` zeros (one argument) or `size` copies of the fill
// value; empty for a size of 0 or less.
BUILTIN_ROUTINE(F_ArrayCreate) {
    RValue_Free(result);
    result = make_array();
    if (result.arr == nullptr) return;
    result.arr->owner = &result;
    if (argc < 1) return;
    const int32_t size = ZOGetInt32(args, 0);
    if (size <= 0) return;
    if (argc == 1) {
        RefArray_SetValue(result, make_real(0.0), size - 1);
        return;
    }
    for (int32_t i = size - 1; i >= 0; --i) RefArray_SetValue(result, args[1], i);
}

// Copies source elements s + n - 1 down to s to destination d + n - 1 down to d, each read
// just before its write (a copy to a lower index within one array repeats the source's last
// element). Source elements outside the block are skipped, so the walk is bounded by the
// source block rather than by n.
BUILTIN_ROUTINE(F_ArrayCopy) {
    if (argc != 5) {
        Error_Runtime("array_copy :: takes 5 arguments");
        return;
    }
    if (!IsArrayMasked(args[0]) || !IsArrayMasked(args[2])) {
        ReportNotArrays("array_copy", args, 2);
        return;
    }
    const int32_t destination = ZOGetInt32(args, 1);
    const int32_t source = ZOGetInt32(args, 3);
    const int32_t count = ZOGetInt32(args, 4);
    // Packed indices below `limit` may name a source element; none below 0 does.
    const int64_t limit = static_cast<int64_t>(RowCount(args[2])) * ARRAY_ROW_STRIDE;
    const int64_t top = std::min<int64_t>(static_cast<int64_t>(count) - 1, limit - 1 - source);
    const int64_t bottom = std::max<int64_t>(0, -static_cast<int64_t>(source));
    for (int64_t k = top; k >= bottom; --k) {
        const RValue* element = ElementAt(args[2], AddIndex(source, k));
        if (element == nullptr) continue;
        // Held apart: the write may grow (and so move) the block the element lives in.
        RValue held = RValue_Copy(*element);
        StoreElement(args, AddIndex(destination, k), held);
        RValue_Free(held);
    }
}

const BuiltinImpl kMathArraysBuiltins[] = {
    {"is_bool", F_IsKind<VALUE_BOOL>},
    {"is_real", F_IsKind<VALUE_REAL>},
    {"is_string", F_IsKind<VALUE_STRING>},
    {"is_array", F_IsKind<VALUE_ARRAY>},
    {"is_undefined", F_IsKind<VALUE_UNDEFINED>},
    {"is_int32", F_IsKind<VALUE_INT32>},
    {"is_int64", F_IsKind<VALUE_INT64>},
    {"is_ptr", F_IsKind<VALUE_PTR>},
    {"is_vec3", F_IsKind<VALUE_VEC3>},
    {"is_vec4", F_IsKind<VALUE_VEC4>},
    {"is_matrix", F_IsKind<VALUE_VEC44>},
    {"typeof", F_Typeof},
    {"array_length_1d", F_ArrayLength1D},
    {"array_length_2d", F_ArrayLength2D},
    {"array_height_2d", F_ArrayHeight2D},
    {"array_get", F_ArrayGet},
    {"array_set", F_ArraySet},
    {"array_set_pre", F_ArraySetPre},
    {"array_set_post", F_ArraySetPost},
    {"array_get_2D", F_ArrayGet2D},
    {"array_set_2D", F_ArraySet2D},
    {"array_set_2D_pre", F_ArraySet2DPre},
    {"array_set_2D_post", F_ArraySet2DPost},
    {"array_equals", F_ArrayEquals},
    {"array_create", F_ArrayCreate},
    {"array_copy", F_ArrayCopy},
};
} // namespace

BuiltinImplList MathArrays_Builtins() {
    return MakeBuiltinImplList(kMathArraysBuiltins);
}
