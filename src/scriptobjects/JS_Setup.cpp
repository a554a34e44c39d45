#include "scriptobjects/JS_Setup.h"

#include "core/Variable_Global.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"

namespace {

// The global object's bindings a set-up makes (and the loader's "resource").
// clang-format off
const char* const kGlobalBindings[] = {
    "Function",   "undefined",          "NaN",       "Infinity",      "isNaN",          "isFinite",
    "parseInt",   "parseFloat",         "decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent",
    "vt",         "global",             "Object",    "Array",         "String",         "Math",
    "Boolean",    "Error",              "EvalError", "RangeError",    "ReferenceError", "SyntaxError",
    "TypeError",  "URIError",           "Number",    "Date",          "RegExp",         "JSON",
    "resource",
};
// clang-format on

// Drops what a previous set-up built: the exception it may still hold, its bindings on the
// global object, the global object's scope link and the library's globals. The collector's next
// pass frees what nothing else holds.
void ReleaseStandardObjects() {
    JS_ResetExceptions();
    if (ZOObjectBase* global = Variable_GlobalObject()) {
        for (const char* name : kGlobalBindings) {
            if (CVariableListNode* node = JS_FindNode(global, name)) {
                global->Variables()->Remove(node);
            } else if (RValue* cell = JS_PropertyCell(global, name, false)) {
                RValue_Free(*cell);
                *cell = make_unset();
            }
        }
        JS_SetScopeLink(global, nullptr);
    }
    JS_ClearRoots();
}

} // namespace

void JS_InitStandardObjects() {
    ReleaseStandardObjects();
    JS_Function_Init();
    JS_Global_Init();
    JS_Object_Init();
    // The objects made before Object.prototype existed.
    if (ZOObjectBase* global = Variable_GlobalObject()) global->m_prototype = g_JSObjectPrototype;
    if (g_JSBuiltinsObject != nullptr) g_JSBuiltinsObject->m_prototype = g_JSObjectPrototype;
    JS_Array_Init();
    JS_String_Init();
    JS_Math_Init();
    JS_Boolean_Init();
    JS_Error_Init();
    JS_Number_Init();
    JS_Date_Init();
    JS_RegExp_Init();
    JS_JSON_Init();
}

int JS_WrapPrimitive(RValue& out, const RValue& value) {
    RValue argument = value;
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        if (g_JSNumberPrototype == nullptr) return JS_CONVERSION_FAILED;
        JS_Number_Construct(out, nullptr, nullptr, 1, &argument);
        return JS_CONVERTED;
    case VALUE_STRING:
        if (g_JSStringPrototype == nullptr) return JS_CONVERSION_FAILED;
        JS_String_Construct(out, nullptr, nullptr, 1, &argument);
        return JS_CONVERTED;
    case VALUE_BOOL:
        if (g_JSBooleanPrototype == nullptr) return JS_CONVERSION_FAILED;
        JS_Boolean_Construct(out, nullptr, nullptr, 1, &argument);
        return JS_CONVERTED;
    default:
        return JS_CONVERSION_FAILED;
    }
}
