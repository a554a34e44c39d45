// Helpers the builders of the standard objects and their members share.
#include "scriptobjects/JS_Standard.h"

#include "core/Value_TextToNumber.h"
#include "core/Variable_Global.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Number.h"

#include <cmath>
#include <cstring>

// Shared plumbing for building script objects and for the native routines behind them. Builders
// wrap a routine in a function object and attach it, with its attributes, to an owner, a prototype
// slot or the global object. Routines read arguments with undefined standing in for absent ones,
// convert them through helpers that return a conversion code beside the value, and replace the
// result they were handed.
RValue JS_Std_Argument(int argc, const RValue* args, int i) {
    return i >= 0 && i < argc && args != nullptr ? args[i] : make_undefined();
}

bool JS_Std_IsClass(const ZOObjectBase* object, const char* className) {
    return object != nullptr && object->m_className != nullptr && std::strcmp(object->m_className, className) == 0;
}

void JS_Std_SetResult(RValue& result, RValue value) {
    // The old content is released first, because the assignment below overwrites the only
    // reference to it held here.
    RValue_Free(result);
    result = value;
}

void JS_Std_SetText(RValue& result, const char* text) {
    RValue_SetString(result, text != nullptr ? text : "");
}

void JS_Std_SetText(RValue& result, const std::string& text) {
    RValue_SetString(result, text.c_str());
}

ZOObjectBase* JS_Std_AddMethod(ZOObjectBase* object, const char* name, TRoutine call, int32_t length,
                               uint32_t attributes) {
    ZOObjectBase* function = JS_NewNativeFunction(call, length);
    JS_SetObjectProperty(object, name, function, attributes);
    return function;
}

void JS_Std_AddNumber(ZOObjectBase* object, const char* name, double number, uint32_t attributes) {
    JS_SetProperty(object, name, make_real(number), attributes);
}

ZOObjectBase* JS_Std_NewConstructor(TRoutine call, TRoutine construct, int32_t length) {
    ZOObjectBase* constructor = JS_NewNativeFunction(call, length);
    // Without a construct routine the internal property is not created at all, rather than stored
    // as null.
    if (construct != nullptr)
        JS_SetPointerProperty(constructor, JS_INTERNAL_CONSTRUCT, reinterpret_cast<const void*>(construct));
    return constructor;
}

void JS_Std_SetPrototypeSlot(ZOObjectBase* function, ZOObjectBase* prototype, uint32_t attributes) {
    RValue* slot = function->GetSlotRef(JS_SLOT_PROTOTYPE);
    if (slot == nullptr) return;
    RValue_Free(*slot);
    *slot = JS_ObjectValue(prototype);
    // Set after the assignment, which replaces the whole value and would overwrite attributes
    // written earlier.
    slot->flags = attributes;
}

void JS_Std_AddGlobal(const char* name, ZOObjectBase* object, uint32_t attributes) {
    if (ZOObjectBase* global = Variable_GlobalObject()) JS_SetObjectProperty(global, name, object, attributes);
}

// The pointer leads into the object's own property node, so the caller must not free it; null
// means no primitive is stored.
const RValue* JS_Std_PrimitiveValue(const ZOObjectBase* object) {
    const CVariableListNode* node = JS_FindNode(object, JS_INTERNAL_PRIMITIVE);
    return node != nullptr ? &node->value : nullptr;
}

// On any code other than JS_CONVERTED, text keeps its previous content, so check the code before
// using it.
int JS_Std_ToText(const RValue& value, std::string* text) {
    RValue converted = make_undefined();
    const int code = F_JS_ToString(converted, value);
    if (code == JS_CONVERTED) {
        const char* chars = RValue_GetText(converted);
        text->assign(chars != nullptr ? chars : "");
    }
    RValue_Free(converted);
    return code;
}

// Unlike the text conversion, this writes its output even on failure, as NaN.
int JS_Std_ToNumber(const RValue& value, double* number) {
    RValue converted = make_undefined();
    const int code = F_JS_ToNumber(converted, value);
    *number = code == JS_CONVERTED && RValue_Kind(converted) == VALUE_REAL ? converted.real : JS_NaN();
    RValue_Free(converted);
    return code;
}

// Truncates toward zero, so -3.7 gives -3, while infinities and the sign of zero survive. A failed
// conversion arrives as NaN and becomes 0, so only the returned code tells it from a real 0.
int JS_Std_ToInteger(const RValue& value, double* integer) {
    double number = 0;
    const int code = JS_Std_ToNumber(value, &number);
    if (std::isnan(number))
        *integer = 0;
    else if (number == 0 || std::isinf(number))
        *integer = number;
    else
        *integer = std::trunc(number);
    return code;
}

int32_t JS_Std_ClampInt32(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are tested before the cast, since casting an out-of-range double is undefined;
    // 3e9 gives INT32_MAX.
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

std::string JS_Std_NumberText(double value) {
    RValue text = make_undefined();
    F_JS_ToString(text, make_real(value));
    const char* chars = RValue_GetText(text);
    // Copied before the converted value is freed.
    std::string result = chars != nullptr ? chars : "";
    RValue_Free(text);
    return result;
}

// Null gives "[object Undefined]", and an object without a class name gives "[object Object]".
std::string JS_Std_ObjectText(const ZOObjectBase* object) {
    const char* className =
        object == nullptr ? "Undefined" : (object->m_className != nullptr ? object->m_className : "Object");
    return std::string("[object ") + className + "]";
}
