/*
 * Moves values between script arguments and plain C++ types for built-ins. Arrays go out as one
 * row of reals and come in as a pointer to their first row, while the scalar readers test the
 * index against the argument count before touching the array, falling back to a fixed default.
 */
#include "builtins/Builtin_D3D_Args.h"

#include "core/Function_Args.h"

void RValue_SetRealArray(RValue& result, int32_t count, const double* reals) {
    RValue_Free(result);
    result = make_array();
    if (result.arr == nullptr) return;
    result.arr->owner = &result;
    // The last element first, so that the row grows once.
    for (int32_t i = count - 1; i >= 0; --i) RefArray_SetValue(result, make_real(reals[i]), i);
}

const RValue* Builtin_FirstRow(const RValue& value, int32_t* length) {
    *length = 0;
    if (RValue_Kind(value) != VALUE_ARRAY || value.arr == nullptr || value.arr->rowCount < 1) return nullptr;
    const ArrayRow& row = value.arr->rows[0];
    *length = row.length;
    // The pointer leads into the array itself, so it must not be used after the array is freed or
    // its row grows.
    return row.values;
}

float D3D_FloatArg(int argc, const RValue* args, int index) {
    return index < argc ? ZOGetFloat(args, index) : 0.0f;
}

int32_t D3D_IntArg(int argc, const RValue* args, int index) {
    return index < argc ? ZOGetInt32(args, index) : 0;
}

bool D3D_BoolArg(int argc, const RValue* args, int index) {
    return index < argc && ZOGetBool(args, index);
}

int64_t D3D_TextureArg(int argc, const RValue* args, int index) {
    return index < argc ? int64_t(ZOGetPtrOrInt(args, index)) : -1;
}
