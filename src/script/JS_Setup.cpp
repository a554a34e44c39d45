/*
 * Builds Object.prototype, Function.prototype and Array.prototype as bare plain objects and gives
 * the global object, when there is one, Object.prototype as its prototype. The Error kinds are set
 * up after that.
 */
#include "script/JS_Setup.h"

#include "core/Variable_Global.h"
#include "script/JS_Convert.h"
#include "script/JS_Error.h"
#include "script/JS_Object.h"
#include "script/JS_Property.h"

void JS_InitStandardObjects() {
    // Object.prototype ends every chain: an ordinary object without a prototype.
    g_JSObjectPrototype = nullptr;
    ZOObjectBase* objectPrototype = JS_NewPlainObject();
    objectPrototype->m_prototype = nullptr;
    g_JSObjectPrototype = objectPrototype;

    ZOObjectBase* functionPrototype = JS_NewPlainObject();
    functionPrototype->m_className = "Function";
    g_JSFunctionPrototype = functionPrototype;

    ZOObjectBase* arrayPrototype = JS_NewPlainObject();
    arrayPrototype->m_className = "[[Array]]";
    g_JSArrayPrototype = arrayPrototype;

    if (ZOObjectBase* global = Variable_GlobalObject()) {
        JS_MakePlain(global);
        global->m_prototype = objectPrototype;
    }
    JS_Error_Init();
}

// This always fails, because no wrapper objects are built here, so ToObject of a number, string or
// bool reports conversion failure.
int JS_WrapPrimitive(RValue&, const RValue&) { return JS_CONVERSION_FAILED; }
