/*
 * Decides how two script values compare, for less-than and for loose equality. The relational side
 * turns both operands into primitives, then compares two strings as text and other pairs as
 * numbers. The equality side compares directly when the kinds match; otherwise it converts one
 * operand into a temporary and calls itself again until the kinds match or no rule applies.
 * Converting an object can run script code, so a ToPrimitive step that fails or is interrupted
 * ends the comparison early with its code.
 */
#include "scriptobjects/JS_Compare.h"

#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_UTF16.h"

#include <cmath>
#include <cstring>

namespace {

const char* TextOf(const RValue& value) {
    const char* text = RValue_GetText(value);
    return text != nullptr ? text : "";
}

bool IsPrefix(const char* prefix, const char* text) {
    return std::strncmp(prefix, text, std::strlen(prefix)) == 0;
}

// 1 when x's text sorts before y's, by code points.
double StringLess(const char* x, const char* y) {
    // Equal texts leave here with 0, since a text is a prefix of itself, and so does an empty y.
    // For "ab" against "abc" the next test answers 1, so the loop only has to find the first
    // difference.
    if (IsPrefix(y, x)) return 0;
    if (IsPrefix(x, y)) return 1;
    JS_UTF8Reader a, b;
    a.Init(x);
    b.Init(y);
    for (;;) {
        const uint32_t ca = a.Next();
        const uint32_t cb = b.Next();
        if (ca != cb) return ca < cb ? 1 : 0;
        if (ca == 0) return 0;
    }
}

// Gives NaN when the conversion leaves anything but a real, so the caller's NaN test covers failed
// conversions too.
double ComparedNumber(const RValue& value) {
    RValue number = make_undefined();
    F_JS_ToNumber(number, value);
    const double x = RValue_Kind(number) == VALUE_REAL ? number.real : JS_NaN();
    RValue_Free(number);
    return x;
}

double NumberLess(double nx, double ny) {
    // Equal infinities leave here, so the tests below see unequal values only. NaN must be ruled
    // out by the caller: it would come back as 0 or 1 instead of undefined.
    if (nx == ny) return 0;
    if (nx == 0 && ny == 0) return 0;
    if (std::isinf(nx) && nx > 0) return 0;
    if (std::isinf(ny) && ny > 0) return 1;
    if (std::isinf(ny) && ny < 0) return 0;
    if (std::isinf(nx) && nx < 0) return 1;
    return nx < ny ? 1 : 0;
}

bool IsNumberOrString(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_STRING;
}

// Converts one operand into a temporary and compares again; a failed conversion throws the
// message and answers 1.
int CompareConverted(RValue& out, const RValue& x, const RValue& y, bool convertLeft, bool toPrimitive,
                     const char* failure) {
    RValue converted = make_undefined();
    const RValue& operand = convertLeft ? x : y;
    const int code =
        toPrimitive ? F_JS_ToPrimitive(converted, operand, JS_HINT_NUMBER) : F_JS_ToNumber(converted, operand);
    if (code != JS_CONVERTED) {
        RValue_Free(converted);
        if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError(failure);
        return code;
    }
    // Each value keeps its side, so a failure message in the next round still names the right one.
    // For true == "1" the bool becomes 1, then the string becomes 1, and the third round compares
    // two numbers.
    const int answer = convertLeft ? JS_AbstractEquality(out, converted, y) : JS_AbstractEquality(out, x, converted);
    RValue_Free(converted);
    return answer;
}

} // namespace

int JS_RelationalCompare(RValue& out, const RValue& x, const RValue& y, bool leftFirst) {
    // The result is overwritten before the operands are read, so out must not be the same RValue
    // as x or y.
    RValue_Free(out);
    out = make_real(0);
    // Both start unset so that the failure path can free them even when the second conversion
    // never ran.
    RValue px = make_unset();
    RValue py = make_unset();
    int code;
    if (leftFirst) {
        code = F_JS_ToPrimitive(px, x, JS_HINT_NUMBER);
        if (code == JS_CONVERTED) code = F_JS_ToPrimitive(py, y, JS_HINT_NUMBER);
    } else {
        code = F_JS_ToPrimitive(py, y, JS_HINT_NUMBER);
        if (code == JS_CONVERTED) code = F_JS_ToPrimitive(px, x, JS_HINT_NUMBER);
    }
    if (code != JS_CONVERTED) {
        RValue_Free(px);
        RValue_Free(py);
        if (code == JS_CONVERSION_FAILED)
            JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
        return code;
    }
    // Only two strings compare as text: "10" < "9" gives 1, while 10 < "9" goes through numbers
    // and gives 0.
    if (RValue_Kind(px) == VALUE_STRING && RValue_Kind(py) == VALUE_STRING) {
        out.real = StringLess(TextOf(px), TextOf(py));
    } else {
        const double nx = ComparedNumber(px);
        const double ny = ComparedNumber(py);
        if (std::isnan(nx) || std::isnan(ny))
            out = make_undefined();
        else
            out.real = NumberLess(nx, ny);
    }
    RValue_Free(px);
    RValue_Free(py);
    return JS_CONVERTED;
}

int JS_AbstractEquality(RValue& out, const RValue& x, const RValue& y) {
    const uint32_t kx = RValue_Kind(x);
    const uint32_t ky = RValue_Kind(y);
    auto answer = [&out](bool equal) {
        out.real = equal ? 1.0 : 0.0;
        return JS_CONVERTED;
    };
    if (kx == ky) {
        switch (kx) {
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return answer(true);
        case VALUE_REAL:
            return answer(!std::isnan(x.real) && !std::isnan(y.real) && x.real == y.real);
        case VALUE_BOOL:
            return answer(x.real == y.real);
        case VALUE_STRING:
            return answer(std::strcmp(TextOf(x), TextOf(y)) == 0);
        case VALUE_OBJECT:
            return answer(x.ptr == y.ptr);
        default:
            return answer(false);
        }
    }
    if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED)) return answer(true);
    if (kx == VALUE_REAL && ky == VALUE_STRING)
        return CompareConverted(out, x, y, false, false, "Failed to convert right-hand-side of == to a number.");
    if (kx == VALUE_STRING && ky == VALUE_REAL)
        return CompareConverted(out, x, y, true, false, "Failed to convert left-hand-side of == to a number.");
    // Bools become numbers before objects are looked at. For null == false this leaves null
    // against 0, which no rule matches, so the answer is 0.
    if (kx == VALUE_BOOL)
        return CompareConverted(out, x, y, true, false, "Failed to convert left-hand-side of == to a number.");
    if (ky == VALUE_BOOL)
        return CompareConverted(out, x, y, false, false, "Failed to convert right-hand-side of == to a number.");
    if (IsNumberOrString(kx) && ky == VALUE_OBJECT)
        return CompareConverted(out, x, y, false, true, "Failed to convert right-hand-side of == to a primitive.");
    if (kx == VALUE_OBJECT && IsNumberOrString(ky))
        return CompareConverted(out, x, y, true, true, "Failed to convert left-hand-side of == to a primitive.");
    return answer(false);
}
