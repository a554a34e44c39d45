/*
 * Reads the arguments of built-in functions out of an RValue array as plain C++ values. Each
 * getter switches on the value's kind; the integer getters share ReadInteger and differ in how
 * they narrow its 64-bit result. A kind that a getter cannot take goes to ReportKind, and the
 * getter then returns a fixed default, because Error_Runtime may come back. The index is not
 * checked, so the caller must know that the argument exists.
 */
#include "core/Function_Args.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "core/Value_TextToNumber.h"

#include <cmath>

namespace {
// The installed ToNumber (core's hook `scriptObjects.toNumber`), else the default.
double ToNumber(const RValue& value) {
    // Looked up at each call, so a change of the hook takes effect with the next argument.
    const ArgumentToNumber convert = Core_Hooks().scriptObjects.toNumber;
    return convert != nullptr ? convert(value) : Function_DefaultToNumber(value);
}

// The one place that reports a wrong argument kind.
void ReportKind(const RValue& value, int index, const char* expecting) {
    const char* name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "<unknown>";
    // The index counts from zero but the message counts from one: index 0 is shown as argument 1.
    Error_Runtime("%s argument %d incorrect type (%s) expecting a %s", name, index + 1, RValue_KindName(value),
                  expecting);
}

double Finite(double number) {
    return std::isfinite(number) ? number : 0.0;
}

// The numeric kinds every integer getter takes: the result in `out`, false for other kinds.
// Strings and objects go through ToNumber; numbers and bools lose NaN and infinities.
bool ReadInteger(const RValue& value, int64_t* out) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        *out = RValue_TruncateInt64(Finite(value.real));
        return true;
    case VALUE_STRING:
    case VALUE_OBJECT:
        *out = RValue_TruncateInt64(Finite(ToNumber(value)));
        return true;
    case VALUE_INT32:
        *out = value.i32;
        return true;
    case VALUE_INT64:
        *out = value.i64;
        return true;
    default:
        // `out` is left untouched, so the caller still has its own 0 and must report the kind.
        return false;
    }
}

// Numbers outside 32 bits truncate as the processor does: the lowest integer.
int32_t FunctionArgs_Int32OrLowest(int64_t number) {
    // The real 3000000000 becomes -2147483648 rather than wrapping round.
    if (number < INT32_MIN || number > INT32_MAX) return INT32_MIN;
    return static_cast<int32_t>(number);
}

} // namespace

double Function_DefaultToNumber(const RValue& value) {
    // An object has no number without the hook; ReadInteger then turns the NaN into 0.
    if (RValue_Kind(value) != VALUE_STRING) return JS_NaN();
    return JS_TextToNumber(RValue_GetText(value));
}

intptr_t ZOGetPtrOrInt(const RValue* args, int index) {
    const RValue& value = args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
        return RValue_TruncateInt32(value.real);
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(value.ptr);
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        // Keeps the low 32 bits: 4294967301 gives 5.
        return static_cast<int32_t>(value.i64);
    default:
        ReportKind(value, index, "Number or Pointer");
        // The default here is -1, not 0 as in the number getters.
        return -1;
    }
}

bool ZOGetBool(const RValue* args, int index) {
    const RValue& value = args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
        // A real must exceed one half: 0.5 is false and 0.6 true. Negative numbers are false here
        // and in the integer cases, but a bool only has to differ from zero.
        return value.real > 0.5;
    case VALUE_INT32:
        return value.i32 > 0;
    case VALUE_INT64:
        return value.i64 > 0;
    case VALUE_BOOL:
        return value.real != 0.0; // NaN compares unequal: true
    default:
        ReportKind(value, index, "Number (ZOGB)");
        return false;
    }
}

int32_t ZOGetInt32(const RValue* args, int index) {
    int64_t number = 0;
    if (ReadInteger(args[index], &number)) {
        // Stored integers wrap to their low 32 bits, while converted numbers out of range become
        // the lowest integer. So 4294967301 gives 5 as an int64 but -2147483648 as a real.
        if (RValue_Kind(args[index]) == VALUE_INT32 || RValue_Kind(args[index]) == VALUE_INT64)
            return static_cast<int32_t>(static_cast<uint32_t>(number));
        return FunctionArgs_Int32OrLowest(number);
    }
    ReportKind(args[index], index, "Number (ZOGI32)");
    return 0;
}

uint32_t ZOGetUint32(const RValue* args, int index) {
    int64_t number = 0;
    // Wraps for all accepted kinds, with no lowest-integer rule: -1 gives 4294967295.
    if (ReadInteger(args[index], &number)) return static_cast<uint32_t>(static_cast<uint64_t>(number));
    ReportKind(args[index], index, "Number (ZOGU32)");
    return 0;
}

int64_t ZOGetInt64(const RValue* args, int index) {
    int64_t number = 0;
    if (ReadInteger(args[index], &number)) return number;
    ReportKind(args[index], index, "Number");
    return 0;
}

double ZOGetReal(const RValue* args, int index) {
    const RValue& value = args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Finite(value.real);
    case VALUE_STRING:
    case VALUE_OBJECT:
        // This result does not pass through Finite: an object under the default conversion arrives
        // as NaN, where the integer getters give 0.
        return ToNumber(value);
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        // Beyond 2^53 a double cannot hold every integer, so large values may be rounded.
        return static_cast<double>(value.i64);
    default:
        ReportKind(value, index, "Number (ZOGR)");
        return 0.0;
    }
}

int32_t ZONumberToInt32(double number) {
    // NaN and infinities become 0 first, so only finite numbers out of range give the lowest
    // integer.
    return FunctionArgs_Int32OrLowest(RValue_TruncateInt64(Finite(number)));
}

float ZONumberToFloat(double number) {
    return static_cast<float>(Finite(number));
}

float ZOGetFloat(const RValue* args, int index) {
    const RValue& value = args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return ZONumberToFloat(value.real);
    case VALUE_INT32:
        return static_cast<float>(value.i32);
    case VALUE_INT64:
        return static_cast<float>(value.i64);
    default:
        // Strings and objects end here too, since this getter does not use ToNumber.
        ReportKind(value, index, "Number (ZOGF)");
        return 0.0f;
    }
}

const char* ZOGetString(const RValue* args, int index) {
    const RValue& value = args[index];
    switch (RValue_Kind(value)) {
    case VALUE_STRING:
        return RValue_GetText(value);
    case VALUE_OBJECT:
        // An object gives null without an error, while other wrong kinds are reported first.
        // Callers must be ready for null in both cases.
        return nullptr;
    default:
        ReportKind(value, index, "String (ZOGS)");
        return nullptr;
    }
}
