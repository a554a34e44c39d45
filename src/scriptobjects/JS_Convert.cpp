/*
 * Converts script values to primitives, booleans, objects and strings, and tests them for identity
 * and callability. Primitives are handled directly by kind; an object goes through its own valueOf
 * and toString methods, which may run script code and may throw. String conversion builds on
 * primitive conversion, which in turn asks the callable test before it calls a method. Result
 * codes travel back up through these layers, and a caller has to look at them before it uses the
 * output.
 */
#include "scriptobjects/JS_Convert.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_NumberToText.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Also used on ToPrimitive hints, which are value kinds themselves.
bool IsNumeric(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// The default branch reads the real field, so callers check IsNumeric or the kind first. An int64
// beyond 2^53 in size may be rounded on its way to a double.
double NumericValue(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return static_cast<double>(value.i64);
    default:
        return value.real;
    }
}

// Tries the method `name` of the object: 0 with a primitive in out, 2 on an exception, -1 when
// it gave no primitive (or is not callable).
int TryMethod(ZOObjectBase* object, RValue& out, const char* name) {
    RValue method = make_undefined();
    JS_GetValue(object, method, name);
    int answer = -1;
    if (JS_IsCallable(method)) {
        RValue result = make_undefined();
        const int code = JS_Call(object, result, JS_ObjectOf(method), 0, nullptr);
        // Out is left as it was on an exception, and also when the method returns an object; in
        // the second case the answer stays -1 so that the next method gets its turn.
        if (code == JS_CALL_UNWINDING) {
            answer = JS_EXCEPTION;
        } else if (JS_IsPrimitive(result)) {
            RValue_Free(out);
            out = RValue_Copy(result);
            answer = JS_CONVERTED;
        }
        RValue_Free(result);
    }
    RValue_Free(method);
    return answer;
}

// ToObject: numbers, strings and bools become wrapper objects, an object is copied, undefined
// and null are refused (1). Its two forms differ on the kind they look at (the kind, or the whole
// kind word with its marks), on whether an int64 wraps, and on the runtime error and the answer
// for every other kind; the message always shows the whole kind word.
struct ToObjectRules {
    bool wholeKindWord;
    bool wrapsInt64;
    const char* unhandledFormat;
    int unhandledAnswer;
};

int ToObject(RValue& out, const RValue& value, const ToObjectRules& rules) {
    // With the whole kind word, a value that carries any mark bits matches no case and ends in the
    // runtime error, even if its plain kind is listed.
    switch (rules.wholeKindWord ? value.kind : RValue_Kind(value)) {
    case VALUE_INT64:
        // An int64 that may not be wrapped leaves the switch and is reported like an unknown kind.
        if (!rules.wrapsInt64) break;
        return JS_WrapPrimitive(out, value);
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_STRING:
    case VALUE_BOOL:
        return JS_WrapPrimitive(out, value);
    case VALUE_OBJECT:
        RValue_Free(out);
        out = RValue_Copy(value);
        return JS_CONVERTED;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return JS_CONVERSION_FAILED;
    default:
        break;
    }
    Error_Runtime(rules.unhandledFormat, static_cast<int>(value.kind));
    return rules.unhandledAnswer;
}

} // namespace

// An unset value does not count as primitive, so F_JS_ToPrimitive reports it as a runtime error.
bool JS_IsPrimitive(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

int F_JS_ToPrimitive(RValue& out, const RValue& value, uint32_t hint) {
    if (JS_IsPrimitive(value)) {
        // Out is released before the value is copied, so the two must be different RValues.
        RValue_Free(out);
        out = RValue_Copy(value);
        return JS_CONVERTED;
    }
    if (RValue_Kind(value) == VALUE_OBJECT && value.ptr != nullptr)
        return JS_Object_DefaultValue(static_cast<ZOObjectBase*>(value.ptr), out, hint);
    Error_Runtime("unhandled type for F_JS_ToPrimitive");
    return JS_CONVERSION_FAILED;
}

// The hint picks which method goes first, and the other is the fallback. If valueOf of a plain
// object returns the object itself, a number hint moves on to toString. Without a usable hint only
// the class name "Date" prefers toString.
int JS_Object_DefaultValue(ZOObjectBase* object, RValue& out, uint32_t hint) {
    bool stringFirst;
    if (hint == VALUE_STRING)
        stringFirst = true;
    else if (IsNumeric(hint))
        stringFirst = false;
    else
        stringFirst = object->m_className != nullptr && std::strcmp(object->m_className, "Date") == 0;
    const char* order[2] = {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : "toString"};
    for (const char* name : order) {
        const int code = TryMethod(object, out, name);
        // Both 0 and 2 stop the search: after an exception no further script method may run. Only
        // -1 goes on.
        if (code >= 0) return code;
    }
    return JS_CONVERSION_FAILED;
}

bool JS_ToBoolean(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: {
        const double number = NumericValue(value);
        // Both 0 and -0 are false here, and so is NaN.
        return number != 0 && !std::isnan(number);
    }
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        // Only the length counts, so "0" and "false" are both true.
        return text != nullptr && text[0] != '\0';
    }
    case VALUE_OBJECT:
        return true;
    case VALUE_BOOL:
        return value.real != 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return false;
    default:
        Error_Runtime("unhandled type (%d) for JS_ToBoolean", static_cast<int>(RValue_Kind(value)));
        return false;
    }
}

int F_JS_ToObject(RValue& out, const RValue& value) {
    static constexpr ToObjectRules kRules{.wholeKindWord = false,
                                          .wrapsInt64 = true,
                                          .unhandledFormat = "unhandled type (%d) for F_JS_ToObject",
                                          .unhandledAnswer = JS_CONVERSION_FAILED};
    return ToObject(out, value, kRules);
}

// Unlike F_JS_ToObject, this form answers 0 after the runtime error for an unhandled kind and
// leaves out unchanged, so 0 alone does not prove that out holds an object.
int JS_ToObjectForConstructor(RValue& out, CInstance*, CInstance*, int, const RValue& value) {
    static constexpr ToObjectRules kRules{.wholeKindWord = true,
                                          .wrapsInt64 = false,
                                          .unhandledFormat = "Calling ToObject on an unhandled type %d",
                                          .unhandledAnswer = JS_CONVERTED};
    return ToObject(out, value, kRules);
}

// On each refusal out keeps its old value. Numbers and strings write a console message, undefined
// and null are refused silently, and a bool takes the default branch with its runtime error.
int JS_ToObjectNoWrap(RValue& out, const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT:
        RValue_Free(out);
        out = RValue_Copy(value);
        return JS_CONVERTED;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        g_DebugConsole->Output("should be converting this to a Boolean or Number but they don't exist yet");
        return JS_CONVERSION_FAILED;
    case VALUE_STRING:
        g_DebugConsole->Output("should be converting this to a String but they don't exist yet");
        return JS_CONVERSION_FAILED;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return JS_CONVERSION_FAILED;
    default:
        Error_Runtime("unhandled type for F_JS_ToObject");
        return JS_CONVERSION_FAILED;
    }
}

int F_JS_ToString(RValue& out, const RValue& value) {
    // Out is cleared first, so it must not be the value being converted. When an object's
    // conversion to a primitive fails, the caller finds out unset.
    RValue_Free(out);
    out = make_unset();
    const uint32_t kind = RValue_Kind(value);
    // This text remains for kinds not tested below, such as unset, and for a number the formatter
    // could not write.
    const char* text = "[[unknown]]";
    char buffer[256];
    if (IsNumeric(kind)) {
        const double number = NumericValue(value);
        if (std::isnan(number))
            text = "NaN";
        else if (std::isinf(number))
            text = number > 0 ? "Infinity" : "-Infinity";
        else if (number == 0)
            text = "0";
        else if (JS_DoubleToText(buffer, &number, 0, sizeof buffer) != nullptr)
            text = buffer;
    } else if (kind == VALUE_STRING) {
        out = RValue_Copy(value);
        return JS_CONVERTED;
    } else if (kind == VALUE_UNDEFINED) {
        text = "undefined";
    } else if (kind == VALUE_NULL) {
        text = "null";
    } else if (kind == VALUE_BOOL) {
        text = value.real != 0 ? "true" : "false";
    } else if (kind == VALUE_OBJECT) {
        RValue primitive = make_undefined();
        const int code = F_JS_ToPrimitive(primitive, value, JS_HINT_STRING);
        if (code != JS_CONVERTED) {
            RValue_Free(primitive);
            return code;
        }
        // The recursion goes one level deep, because a successful ToPrimitive leaves a value that
        // is no object.
        const int inner = F_JS_ToString(out, primitive);
        RValue_Free(primitive);
        return inner == JS_CONVERSION_FAILED ? JS_CONVERSION_FAILED : JS_CONVERTED;
    }
    RValue_SetString(out, text);
    return JS_CONVERTED;
}

// Nothing is converted: the number 1 and the string "1" differ. NaN differs even from itself, 0
// equals -0, and two objects match only if they are the same object.
bool JS_SameValue(const RValue& x, const RValue& y) {
    const uint32_t kind = RValue_Kind(x);
    if (kind != RValue_Kind(y)) return false;
    switch (kind) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_REAL:
        return !std::isnan(x.real) && !std::isnan(y.real) && x.real == y.real;
    case VALUE_STRING: {
        const char* a = RValue_GetText(x);
        const char* b = RValue_GetText(y);
        return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
    }
    case VALUE_OBJECT:
        return x.ptr == y.ptr;
    case VALUE_BOOL:
        return x.real == y.real;
    default:
        return false;
    }
}

// Either internal node is enough, one for script code and one for native code. They must be on the
// object itself.
bool JS_IsCallableObject(const ZOObjectBase* object) {
    return object != nullptr &&
           (JS_HasOwnNode(object, JS_INTERNAL_CALL_SCRIPT) || JS_HasOwnNode(object, JS_INTERNAL_CALL_CPP));
}

// An object value with a null pointer is not callable, so code that has passed this test can use
// the object without a null check.
bool JS_IsCallable(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
        return false;
    case VALUE_OBJECT:
        return JS_IsCallableObject(static_cast<const ZOObjectBase*>(value.ptr));
    default:
        Error_Runtime("unhandled type for JS_IsCallable");
        return false;
    }
}

int JS_IsInfinity(double value) {
    // The mask drops the sign bit, so both infinities answer 1. Because NaN does too, a caller
    // that must tell them apart tests for NaN separately.
    return (std::bit_cast<uint64_t>(value) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? 1 : 0;
}

// Reading the sign bit tells -0 from 0, which a comparison with zero cannot do.
bool JS_IsPositiveSign(double value) {
    return (std::bit_cast<uint64_t>(value) >> 63) == 0;
}
