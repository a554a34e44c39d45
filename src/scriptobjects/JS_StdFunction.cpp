// Function.prototype (toString, apply, call and the unimplemented bind), the Function constructor
// (which compiles nothing) and the body of every unimplemented member.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Variable_Global.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_Property.h"

#include <cstdio>

namespace {

// apply makes an argument list of the array's "length" values: more than this is refused (a
// "length" of 4 billion would otherwise be an allocation of 64 GB).
constexpr uint32_t kApplyArgumentLimit = 65535;

BUILTIN_ROUTINE(FunctionPrototype_ToString) {
    if (!JS_Std_IsClass(JS_FromSelf(self), "Function")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Std_SetText(result, "function () {}");
}

// The this-object of apply and call: an object as it is, a number, string or bool wrapped,
// anything else the global object. `held` keeps a wrapper made here.
ZOObjectBase* ThisForCall(const RValue& thisArg, RValue& held) {
    switch (RValue_Kind(thisArg)) {
    case VALUE_OBJECT:
        if (thisArg.ptr != nullptr) return JS_ObjectOf(thisArg);
        break;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        if (F_JS_ToObject(held, thisArg) == JS_CONVERTED && JS_ObjectOf(held) != nullptr) return JS_ObjectOf(held);
        break;
    default:
        break;
    }
    return Variable_GlobalObject();
}

BUILTIN_ROUTINE(FunctionPrototype_Call) {
    ZOObjectBase* function = JS_FromSelf(self);
    if (!JS_IsCallableObject(function)) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    RValue held = make_undefined();
    ZOObjectBase* thisObject = ThisForCall(JS_Std_Argument(argc, args, 0), held);
    JS_Call(thisObject, result, function, argc >= 2 ? argc - 1 : 0, argc >= 2 ? args + 1 : nullptr);
    RValue_Free(held);
}

BUILTIN_ROUTINE(FunctionPrototype_Apply) {
    ZOObjectBase* function = JS_FromSelf(self);
    if (!JS_IsCallableObject(function)) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    const RValue argArray = JS_Std_Argument(argc, args, 1);
    const uint32_t kind = RValue_Kind(argArray);
    RValue held = make_undefined();
    if (kind == VALUE_NULL || kind == VALUE_UNDEFINED) {
        ZOObjectBase* thisObject = ThisForCall(JS_Std_Argument(argc, args, 0), held);
        JS_Call(thisObject, result, function, 0, nullptr);
        RValue_Free(held);
        return;
    }
    ZOObjectBase* list = JS_ObjectOf(argArray);
    if (list == nullptr) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    // The count is the array's "length" through ToUint32, whatever that property holds.
    RValue lengthValue = make_undefined();
    JS_GetValue(list, lengthValue, "length");
    if (RValue_Kind(lengthValue) == VALUE_UNSET) lengthValue = make_undefined();
    RValue count = make_real(0);
    const int code = JS_ToUint32(count, lengthValue);
    RValue_Free(lengthValue);
    if (code != JS_CONVERTED) {
        RValue_Free(count);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(count.real);
    if (length > kApplyArgumentLimit) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    auto* arguments = static_cast<RValue*>(
        MemoryManager::Alloc(sizeof(RValue) * (length > 0 ? length : 1), __FILE__, __LINE__, true));
    if (arguments == nullptr) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    for (uint32_t i = 0; i < length; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%u", i);
        arguments[i] = make_undefined();
        JS_GetValue(list, arguments[i], name);
        // A hole (or a missing property) passes undefined.
        if (RValue_Kind(arguments[i]) == VALUE_UNSET) arguments[i] = make_undefined();
        if (JS_Unwinding) {
            for (uint32_t j = 0; j <= i; ++j) RValue_Free(arguments[j]);
            MemoryManager::Free(arguments);
            return;
        }
    }
    ZOObjectBase* thisObject = ThisForCall(JS_Std_Argument(argc, args, 0), held);
    JS_Call(thisObject, result, function, static_cast<int>(length), length > 0 ? arguments : nullptr);
    for (uint32_t i = 0; i < length; ++i) RValue_Free(arguments[i]);
    MemoryManager::Free(arguments);
    RValue_Free(held);
}

// Function.prototype itself called: undefined.
BUILTIN_ROUTINE(FunctionPrototype_Body) {
    JS_Std_SetResult(result, make_undefined());
}

// new Function(...) and Function(...): no code is compiled; the result is left as it was.
BUILTIN_ROUTINE(Function_Construct) {}

} // namespace

BUILTIN_ROUTINE(JS_Unimplemented) {
    JS_ThrowReferenceError("unimplemented function");
}

void JS_Function_Init() {
    // Object.prototype does not exist yet: JS_Object_Init links Function.prototype to it.
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "[[Function]]";
    g_JSFunctionPrototype = prototype;
    JS_Std_AddMethod(prototype, "toString", &FunctionPrototype_ToString, 0, JS_ATTR_HIDDEN);
    JS_Std_AddMethod(prototype, "apply", &FunctionPrototype_Apply, 1, JS_ATTR_HIDDEN);
    JS_Std_AddMethod(prototype, "call", &FunctionPrototype_Call, 1, JS_ATTR_HIDDEN);
    JS_Std_AddMethod(prototype, "bind", &JS_Unimplemented, 0, JS_ATTR_HIDDEN);
    JS_SetPointerProperty(prototype, JS_INTERNAL_CALL_CPP, reinterpret_cast<const void*>(&FunctionPrototype_Body));
    JS_Std_AddNumber(prototype, "length", 0, JS_ATTR_NONE);

    ZOObjectBase* constructor = JS_Std_NewConstructor(&Function_Construct, &Function_Construct, 0);
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_HIDDEN);
    JS_Std_AddGlobal("Function", constructor, JS_ATTR_NONE);
}
