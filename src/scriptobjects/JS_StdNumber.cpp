// Number.prototype with its six members, the Number constructor and its constants; Number objects
// are also what ToObject makes of numbers.
//
// toFixed, toExponential and toPrecision format with the C library's printf. Its exponents have
// two digits at least, where the texts of this library always have three ("1.50000e+003"): the
// exponent is widened here.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_NumberToText.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

ZOObjectBase* g_JSNumberPrototype = nullptr;

namespace {

// Radix texts are built in a buffer of this many bytes: sign, integer digits, point and fraction
// digits stop at its end.
constexpr int32_t kRadixTextBytes = 1280;

double Bits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

void NewNumberObject(RValue& result, double value) {
    ZOObjectBase* object = JS_NewPlainObject();
    object->m_className = "Number";
    object->m_prototype = g_JSNumberPrototype;
    JS_SetProperty(object, JS_INTERNAL_PRIMITIVE, make_real(value), JS_ATTR_NONE);
    JS_Std_SetResult(result, JS_ObjectValue(object));
}

BUILTIN_ROUTINE(Number_Call) {
    if (argc < 1) {
        JS_Std_SetResult(result, make_real(0));
        return;
    }
    const int code = F_JS_ToNumber(result, args[0]);
    if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("Could not convert to a number");
}

// The number a this-object holds in its own "[[PrimitiveValue]]"; false when it holds none.
bool HeldNumber(const ZOObjectBase* object, double* number) {
    const RValue* value = JS_Std_PrimitiveValue(object);
    if (value == nullptr) return false;
    if (RValue_Kind(*value) == VALUE_REAL) {
        *number = value->real;
        return true;
    }
    // A String or Boolean object's primitive: its number (no script code runs for a primitive).
    JS_Std_ToNumber(*value, number);
    return true;
}

// The value of a this-object of class "Number", or false after the TypeError.
bool NumberThis(CInstance* self, const char* message, double* number) {
    const ZOObjectBase* object = JS_FromSelf(self);
    if (!JS_Std_IsClass(object, "Number")) {
        JS_ThrowTypeError(message);
        return false;
    }
    if (!HeldNumber(object, number)) *number = 0;
    return true;
}

// The text of a number in a radix from 2 to 36 other than 10, at most kRadixTextBytes - 1 bytes.
std::string RadixText(double value, int32_t radix) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return JS_Std_NumberText(value);
    double whole = 0;
    const double fraction = std::modf(std::fabs(value), &whole);
    char text[kRadixTextBytes];
    int32_t length = 0;
    if (value < 0) text[length++] = '-';
    length += JS_IntegerDigits(whole, radix, text + length, kRadixTextBytes - length);
    // A point and at least one digit must fit.
    if (fraction != 0 && length + 2 < kRadixTextBytes) {
        text[length++] = '.';
        length += JS_FractionDigits(fraction, radix, text + length, kRadixTextBytes - 1 - length);
    }
    text[length] = '\0';
    return text;
}

BUILTIN_ROUTINE(NumberPrototype_ToString) {
    double value = 0;
    if (!NumberThis(self, "Cannot use Number.prototype.toString on an object which is not of type Number.", &value))
        return;
    if (argc == 1 && RValue_Kind(args[0]) != VALUE_UNDEFINED) {
        double integer = 0;
        if (JS_Std_ToInteger(args[0], &integer) == JS_EXCEPTION) return;
        const int32_t radix = JS_Std_ClampInt32(integer);
        if (radix != 10) {
            if (radix < 2 || radix > 36) {
                JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
                return;
            }
            JS_Std_SetText(result, RadixText(value, radix));
            return;
        }
    }
    JS_Std_SetText(result, JS_Std_NumberText(value));
}

BUILTIN_ROUTINE(NumberPrototype_ToLocaleString) {
    double value = 0;
    if (NumberThis(self, "NoMessage", &value)) JS_Std_SetText(result, JS_Std_NumberText(value));
}

BUILTIN_ROUTINE(NumberPrototype_ValueOf) {
    double value = 0;
    if (NumberThis(self, "NoMessage", &value)) JS_Std_SetResult(result, make_real(value));
}

// The number of a this-object holding "[[PrimitiveValue]]" (any class), or false after the
// TypeError.
bool HeldNumberThis(CInstance* self, double* number) {
    if (HeldNumber(JS_FromSelf(self), number)) return true;
    JS_ThrowTypeError("NoMessage");
    return false;
}

// A digit-count argument through ToInteger; false when an exception travels.
bool DigitCount(const RValue& value, int32_t* count) {
    double integer = 0;
    if (JS_Std_ToInteger(value, &integer) == JS_EXCEPTION) return false;
    *count = JS_Std_ClampInt32(integer);
    return true;
}

// Widens the exponent of a printf text ("e+21") to three digits ("e+021").
std::string WithThreeDigitExponent(std::string text) {
    const size_t e = text.find('e');
    if (e == std::string::npos || e + 1 >= text.size()) return text;
    const size_t digits = text.size() - (e + 2);
    if (digits < 3) text.insert(e + 2, 3 - digits, '0');
    return text;
}

std::string Printed(const char* format, int32_t precision, double value) {
    char text[256];
    std::snprintf(text, sizeof text, format, precision, value);
    return WithThreeDigitExponent(text);
}

BUILTIN_ROUTINE(NumberPrototype_ToFixed) {
    double value = 0;
    if (!HeldNumberThis(self, &value)) return;
    int32_t digits = 0;
    if (argc >= 1 && !DigitCount(args[0], &digits)) return;
    if (digits < 0 || digits > 20) {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    if (std::isnan(value))
        JS_Std_SetText(result, "NaN");
    else if (std::fabs(value) >= 1e21)
        JS_Std_SetText(result, JS_Std_NumberText(value));
    else
        JS_Std_SetText(result, Printed("%.*f", digits, value));
}

BUILTIN_ROUTINE(NumberPrototype_ToExponential) {
    double value = 0;
    if (!HeldNumberThis(self, &value)) return;
    int32_t digits = 5;
    if (argc >= 1 && RValue_Kind(args[0]) != VALUE_UNDEFINED && !DigitCount(args[0], &digits)) return;
    if (digits < 0 || digits > 20) {
        JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
        return;
    }
    if (std::isnan(value) || std::isinf(value))
        JS_Std_SetText(result, JS_Std_NumberText(value));
    else
        JS_Std_SetText(result, Printed("%.*e", digits, value));
}

BUILTIN_ROUTINE(NumberPrototype_ToPrecision) {
    double value = 0;
    if (!HeldNumberThis(self, &value)) return;
    if (argc < 1 || RValue_Kind(args[0]) == VALUE_UNDEFINED) {
        JS_Std_SetText(result, JS_Std_NumberText(value));
        return;
    }
    int32_t precision = 0;
    if (!DigitCount(args[0], &precision)) return;
    if (precision < 1 || precision > 20) {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    if (std::isnan(value) || std::isinf(value)) {
        JS_Std_SetText(result, JS_Std_NumberText(value));
        return;
    }
    std::string text = Printed("%.*g", precision, value);
    // Too few digits and no point (123 to five places): the missing digits after a point.
    const int32_t length = static_cast<int32_t>(text.size());
    if (precision > length && text.find('.') == std::string::npos) text = Printed("%.*f", precision - length, value);
    JS_Std_SetText(result, text);
}

struct NumberMember {
    const char* name;
    TRoutine call;
    int32_t length;
};

const NumberMember kNumberMembers[] = {
    {"toString", &NumberPrototype_ToString, 0},
    {"toLocaleString", &NumberPrototype_ToLocaleString, 0},
    {"valueOf", &NumberPrototype_ValueOf, 0},
    {"toFixed", &NumberPrototype_ToFixed, 1},
    {"toExponential", &NumberPrototype_ToExponential, 1},
    {"toPrecision", &NumberPrototype_ToPrecision, 1},
};

struct NumberConstant {
    const char* name;
    uint64_t bits;
};

const NumberConstant kNumberConstants[] = {
    {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull},
    {"MIN_VALUE", 0x0000000000000001ull},
    {"NaN", 0x7FFFFFFFFFFFFFFFull},
    {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
    {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
};

} // namespace

BUILTIN_ROUTINE(JS_Number_Construct) {
    double value = 0;
    if (argc >= 1 && JS_Std_ToNumber(args[0], &value) != JS_CONVERTED) value = 0;
    NewNumberObject(result, value);
}

void JS_Number_Init() {
    JS_AddRoot(&g_JSNumberPrototype);
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "Number";
    g_JSNumberPrototype = prototype;
    JS_SetProperty(prototype, JS_INTERNAL_PRIMITIVE, make_real(0), JS_ATTR_NONE);
    ZOObjectBase* constructor = JS_Std_NewConstructor(&Number_Call, &JS_Number_Construct, 0);
    // The constructor's own prototype is Object.prototype, not Function.prototype.
    constructor->m_prototype = g_JSObjectPrototype;
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_HIDDEN);
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    for (const NumberConstant& constant : kNumberConstants)
        JS_Std_AddNumber(constructor, constant.name, Bits(constant.bits), JS_ATTR_NONE);
    for (const NumberMember& member : kNumberMembers)
        JS_Std_AddMethod(prototype, member.name, member.call, member.length, JS_ATTR_HIDDEN);
    JS_Std_AddGlobal("Number", constructor, JS_ATTR_NONE);
}
