/*
 * Turns a script value into a number and, from there, into whole numbers of a set width.
 * F_JS_ToNumber picks its rule by the value's kind and calls itself again with the primitive of an
 * object. The other conversions go through Number, which collects the result in a temporary, so an
 * out value stays untouched until the code is known, and the ones with a fixed width then cut the
 * double down through Truncate64.
 */
#include "scriptobjects/JS_Number.h"

#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Convert.h"

#include <cmath>
#include <cstdint>

namespace {

void SetNumber(RValue& out, double number) {
    RValue_Free(out);
    out = make_real(number);
}

// x truncated toward zero into 64 bits; magnitudes of 2^63 and more (and NaN) give 0.
int64_t Truncate64(double x) {
    // Written as a negated comparison so that NaN, which compares false, also gives 0; the cast
    // below is undefined for NaN and for values that do not fit.
    if (!(std::fabs(x) < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(x);
}

bool IsZeroOrNotFinite(double x) {
    return x == 0 || !std::isfinite(x);
}

// ToNumber into a number; false (the code in *code) when none came out.
bool Number(const RValue& value, double* number, int* code) {
    // Starts undefined, so a conversion that fails before writing it yields NaN as the number.
    RValue converted = make_undefined();
    *code = F_JS_ToNumber(converted, value);
    *number = RValue_Kind(converted) == VALUE_REAL ? converted.real : JS_NaN();
    RValue_Free(converted);
    return *code == JS_CONVERTED;
}

} // namespace

int F_JS_ToNumber(RValue& out, const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        SetNumber(out, value.real);
        return JS_CONVERTED;
    case VALUE_INT32:
        SetNumber(out, value.i32);
        return JS_CONVERTED;
    case VALUE_INT64:
        // Above 2^53 the double may be a rounded neighbour of the integer.
        SetNumber(out, static_cast<double>(value.i64));
        return JS_CONVERTED;
    case VALUE_NULL:
        SetNumber(out, 0.0);
        return JS_CONVERTED;
    case VALUE_UNDEFINED:
        SetNumber(out, JS_NaN());
        return JS_CONVERTED;
    case VALUE_STRING:
        SetNumber(out, JS_TextToNumber(RValue_GetText(value)));
        return JS_CONVERTED;
    case VALUE_OBJECT: {
        RValue primitive = make_undefined();
        const int code = F_JS_ToPrimitive(primitive, value, JS_HINT_NUMBER);
        if (code != JS_CONVERTED) {
            RValue_Free(primitive);
            return code;
        }
        const int inner = F_JS_ToNumber(out, primitive);
        RValue_Free(primitive);
        return inner == JS_CONVERSION_FAILED ? JS_CONVERSION_FAILED : JS_CONVERTED;
    }
    default:
        SetNumber(out, JS_NaN());
        return JS_CONVERTED;
    }
}

int JS_ToUint32(RValue& out, const RValue& value) {
    double x;
    int code;
    if (!Number(value, &x, &code)) return code;
    SetNumber(out, IsZeroOrNotFinite(x) ? 0.0 : static_cast<double>(static_cast<uint32_t>(Truncate64(x))));
    return JS_CONVERTED;
}

int JS_ToInt32(RValue& out, const RValue& value) {
    double x;
    int code;
    if (!Number(value, &x, &code)) return code;
    // The unsigned step keeps the low 32 bits, then they are read as signed: 4294967295 gives -1.
    SetNumber(out, IsZeroOrNotFinite(x)
                       ? 0.0
                       : static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(Truncate64(x)))));
    return JS_CONVERTED;
}

double JS_ToInteger(const RValue& value) {
    double x;
    int code;
    if (!Number(value, &x, &code) || std::isnan(x)) return 0.0;
    if (IsZeroOrNotFinite(x)) return x;
    // Drops the fraction toward zero on both sides: -2.7 gives -2, where floor alone would give
    // -3.
    return x < 0 ? -std::floor(-x) : std::floor(x);
}

void JS_ToUint16(RValue& out, const RValue& value) {
    double x;
    int code;
    // The code can be ignored: a failed conversion leaves NaN in x, which becomes 0 below.
    Number(value, &x, &code);
    SetNumber(out, IsZeroOrNotFinite(x) ? 0.0 : static_cast<double>(static_cast<uint16_t>(Truncate64(x))));
}

double JS_ArgumentToNumber(const RValue& value) {
    double x;
    int code;
    return Number(value, &x, &code) ? x : JS_NaN();
}
