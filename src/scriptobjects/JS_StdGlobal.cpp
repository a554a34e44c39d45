// The global object of script-object mode (its values, the eight global functions, "vt" and
// "global", its scope link to the built-ins object) and the RegExp object, whose members are all
// unimplemented.
//
// The built-ins object links script code to the runner: one function object per registered
// built-in function (in table order, "not implemented" stubs too), one property per built-in
// constant and one accessor pair per global built-in variable. A global name the global object
// does not hold is looked up there through the scope link.
#include "scriptobjects/JS_Standard.h"

#include "core/Constant_Table.h"
#include "core/Function_Table.h"
#include "core/Value_TextToNumber.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_NumberToText.h"
#include "scriptobjects/JS_UTF16.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

ZOObjectBase* g_JSBuiltinsObject = nullptr;
ZOObjectBase* g_JSRegExpPrototype = nullptr;

namespace {

constexpr double kInfinityBits = std::bit_cast<double>(uint64_t{0x7FF0000000000000});

void SetNumberResult(RValue& result, double number) {
    JS_Std_SetResult(result, make_real(number));
}

// ToNumber of the first argument (undefined when there is none); NaN when it failed.
double FirstArgumentNumber(int argc, RValue* args) {
    double number = JS_NaN();
    JS_Std_ToNumber(JS_Std_Argument(argc, args, 0), &number);
    return number;
}

BUILTIN_ROUTINE(Global_IsNaN) {
    JS_Std_SetResult(result, make_bool(std::isnan(FirstArgumentNumber(argc, args))));
}

BUILTIN_ROUTINE(Global_IsFinite) {
    JS_Std_SetResult(result, make_bool(std::isfinite(FirstArgumentNumber(argc, args))));
}

// The white space parseInt and parseFloat skip first (a vertical tab is not among it).
bool IsLeadingSpace(uint32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

const char* SkipLeadingSpace(const char* text) {
    JS_UTF8Reader reader;
    reader.Init(text);
    const char* at = reader.position;
    while (IsLeadingSpace(reader.Next())) at = reader.position;
    return at;
}

// The text of the first argument for parseInt and parseFloat; false after the throw (or with an
// exception travelling).
bool ParseArgumentText(int argc, RValue* args, const char* message, std::string* text) {
    const int code = JS_Std_ToText(JS_Std_Argument(argc, args, 0), text);
    if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError(message);
    return code == JS_CONVERTED;
}

bool StartsHexadecimal(const char* p) {
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

BUILTIN_ROUTINE(Global_ParseInt) {
    if (argc < 1) {
        SetNumberResult(result, JS_NaN());
        return;
    }
    std::string text;
    if (!ParseArgumentText(argc, args, "parseInt expects a string as the first argument", &text)) return;
    const char* p = SkipLeadingSpace(text.c_str());
    int32_t sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    int32_t radix = 0;
    if (argc >= 2) {
        RValue converted = make_real(0);
        const int code = JS_ToInt32(converted, args[1]);
        if (code == JS_EXCEPTION) return;
        radix = code == JS_CONVERTED ? static_cast<int32_t>(converted.real) : 0;
    }
    if (radix == 0) {
        radix = 10;
        if (StartsHexadecimal(p)) {
            p += 2;
            radix = 16;
        }
    } else if (radix < 2 || radix > 36) {
        SetNumberResult(result, JS_NaN());
        return;
    } else if (radix == 16 && StartsHexadecimal(p)) {
        p += 2;
    }
    if (!JS_IsRadixDigit(static_cast<unsigned char>(*p), radix)) {
        SetNumberResult(result, JS_NaN());
        return;
    }
    // The digits accumulate in 32 bits that wrap around, as a signed integer would.
    uint32_t value = 0;
    for (int32_t digit; (digit = JS_DigitValue(static_cast<unsigned char>(*p), radix)) >= 0; ++p)
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    const int32_t signedValue = static_cast<int32_t>(value * static_cast<uint32_t>(sign));
    SetNumberResult(result, static_cast<double>(signedValue));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the longest decimal number at p: [sign] digits [. digits] [e|E [sign] digits], at
// least one digit before or after the point; p itself when there is none. The C library would
// also read "inf", "nan" and hexadecimal forms: only this form is handed to it.
const char* DecimalEnd(const char* p) {
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    int digits = 0;
    for (; IsDigit(*q); ++q) ++digits;
    if (*q == '.') {
        ++q;
        for (; IsDigit(*q); ++q) ++digits;
    }
    if (digits == 0) return p;
    if (*q == 'e' || *q == 'E') {
        const char* exponent = q + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (IsDigit(*exponent)) {
            while (IsDigit(*exponent)) ++exponent;
            q = exponent;
        }
    }
    return q;
}

BUILTIN_ROUTINE(Global_ParseFloat) {
    if (argc < 1) {
        SetNumberResult(result, JS_NaN());
        return;
    }
    std::string text;
    if (!ParseArgumentText(argc, args, "parseFloat expects a string as the first argument", &text)) return;
    const char* p = SkipLeadingSpace(text.c_str());
    const char* end = DecimalEnd(p);
    if (end == p) {
        SetNumberResult(result, JS_NaN());
        return;
    }
    const std::string form(p, end);
    errno = 0;
    const double number = JS_StrtodC(form.c_str(), nullptr);
    // An overflow gives the huge value with a range error: NaN. An underflow keeps its number.
    const bool overflow = errno == ERANGE && std::isinf(number);
    SetNumberResult(result, overflow ? JS_NaN() : number);
}

void AddValue(ZOObjectBase* global, const char* name, const RValue& value) {
    JS_SetProperty(global, name, value, JS_ATTR_NONE);
}

// The built-ins object: function objects, constants, accessor pairs of the global variables.
ZOObjectBase* MakeBuiltinsObject() {
    ZOObjectBase* builtins = JS_NewPlainObject();
    const int32_t functions = Function_Count();
    for (int32_t i = 0; i < functions; ++i) {
        const RFunction* record = Function_Record(i);
        if (record == nullptr || record->function == nullptr || record->name[0] == '\0') continue;
        // "length" is the registered count (-1 for any): the call pads the arguments to it.
        ZOObjectBase* function = JS_NewTableBuiltinFunction(record->function, record->argCount);
        JS_SetObjectProperty(builtins, record->name, function, JS_ATTR_ENUMERABLE);
    }
    const int32_t constants = Code_Constant_Count();
    for (int32_t i = 0; i < constants; ++i) {
        const char* name = Code_Constant_NameAt(i);
        const RValue* value = Code_Constant_ValueAt(i);
        if (name == nullptr || value == nullptr || std::strcmp(name, "global") == 0) continue;
        JS_SetProperty(builtins, name, *value, JS_ATTR_ENUMERABLE);
    }
    const int32_t variables = Variable_BuiltIn_Count();
    for (int32_t id = 0; id < variables; ++id) {
        const RVariableRoutine* record = Variable_BuiltIn_Get(id);
        if (record == nullptr || record->name == nullptr || !Variable_IsGlobalBuiltIn(record->name)) continue;
        ZOObjectBase* pair = JS_CreateAccessorObject(record->getter, record->canSet ? record->setter : nullptr);
        JS_SetObjectProperty(builtins, record->name, pair, JS_ATTR_ENUMERABLE);
    }
    return builtins;
}

} // namespace

void JS_Global_Init() {
    JS_AddRoot(&g_JSBuiltinsObject);
    ZOObjectBase* global = Variable_GlobalObject();
    if (global != nullptr) {
        AddValue(global, "undefined", make_undefined());
        AddValue(global, "NaN", make_real(JS_NaN()));
        AddValue(global, "Infinity", make_real(kInfinityBits));
        JS_Std_AddMethod(global, "isNaN", &Global_IsNaN, 0, JS_ATTR_HIDDEN);
        JS_Std_AddMethod(global, "isFinite", &Global_IsFinite, 0, JS_ATTR_HIDDEN);
        JS_Std_AddMethod(global, "parseInt", &Global_ParseInt, 0, JS_ATTR_HIDDEN);
        JS_Std_AddMethod(global, "parseFloat", &Global_ParseFloat, 0, JS_ATTR_HIDDEN);
        for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
            JS_Std_AddMethod(global, name, &JS_Unimplemented, 0, JS_ATTR_HIDDEN);
        // Its prototype is linked once Object.prototype exists.
        JS_MakePlain(global);
    }
    g_JSBuiltinsObject = MakeBuiltinsObject();
    JS_SetScopeLink(g_JSBuiltinsObject, nullptr);
    if (global == nullptr) return;
    JS_SetObjectProperty(global, "vt", g_JSBuiltinsObject, JS_ATTR_ENUMERABLE);
    JS_SetObjectProperty(global, "global", global, JS_ATTR_ENUMERABLE);
    JS_SetScopeLink(global, g_JSBuiltinsObject);
}

void JS_RegExp_Init() {
    JS_AddRoot(&g_JSRegExpPrototype);
    ZOObjectBase* prototype = JS_NewPlainObject();
    g_JSRegExpPrototype = prototype;
    RValue value = make_string("RegExp");
    JS_SetProperty(prototype, "[[Class]]", value, JS_ATTR_NONE);
    RValue_Free(value);
    JS_SetObjectProperty(prototype, "[[Prototype]]", g_JSObjectPrototype, JS_ATTR_NONE);
    JS_SetProperty(prototype, "[[Extensible]]", make_bool(true), JS_ATTR_NONE);
    for (const char* name : {"toString", "exec", "test"})
        JS_Std_AddMethod(prototype, name, &JS_Unimplemented, 0, JS_ATTR_HIDDEN);
    ZOObjectBase* constructor = JS_Std_NewConstructor(&JS_Unimplemented, &JS_Unimplemented, 0);
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_HIDDEN);
    JS_Std_AddGlobal("RegExp", constructor, JS_ATTR_NONE);
}
