// Boolean.prototype and the Boolean constructor; Boolean objects are also what ToObject makes of
// bool values.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"

// Gives scripts boolean wrapper objects. A plain call turns its first argument into a primitive
// bool, while construction stores that bool inside a new object linked to the shared prototype,
// whose toString and valueOf read it back. JS_Boolean_Init has to run before the first
// construction, because each object copies the prototype pointer as it stands at that moment.
ZOObjectBase* g_JSBooleanPrototype = nullptr;

namespace {

bool FirstArgumentBoolean(int argc, RValue* args) {
    // The count is tested first, so args[0] is not read in a call without arguments; the answer is
    // then false.
    return argc >= 1 && JS_ToBoolean(args[0]);
}

BUILTIN_ROUTINE(Boolean_Call) {
    JS_Std_SetResult(result, make_bool(FirstArgumentBoolean(argc, args)));
}

BUILTIN_ROUTINE(BooleanPrototype_ToString) {
    const ZOObjectBase* object = JS_FromSelf(self);
    // The class name is checked before the held value is looked up, so an object of another class
    // ends in a TypeError.
    if (!JS_Std_IsClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    const RValue* value = JS_Std_PrimitiveValue(object);
    if (value == nullptr)
        JS_Std_SetText(result, "unknown-bool");
    else
        JS_Std_SetText(result, value->real != 0 ? "true" : "false");
}

BUILTIN_ROUTINE(BooleanPrototype_ValueOf) {
    const ZOObjectBase* object = JS_FromSelf(self);
    if (!JS_Std_IsClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    if (const RValue* value = JS_Std_PrimitiveValue(object)) JS_Std_SetResult(result, make_bool(value->i64 != 0));
}

} // namespace

BUILTIN_ROUTINE(JS_Boolean_Construct) {
    const bool value = FirstArgumentBoolean(argc, args);
    ZOObjectBase* object = JS_NewPlainObject();
    object->m_className = "Boolean";
    object->m_prototype = g_JSBooleanPrototype;
    JS_SetProperty(object, JS_INTERNAL_PRIMITIVE, make_bool(value), JS_ATTR_NONE);
    JS_GiveFunctionPrototype(object);
    JS_Std_SetResult(result, JS_ObjectValue(object));
}

void JS_Boolean_Init() {
    JS_AddRoot(&g_JSBooleanPrototype);
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "Boolean";
    g_JSBooleanPrototype = prototype;
    // The prototype holds false itself, so it passes the same class check as its instances and has
    // a value to give.
    JS_SetProperty(prototype, JS_INTERNAL_PRIMITIVE, make_bool(false), JS_ATTR_NONE);
    JS_Std_AddMethod(prototype, "toString", &BooleanPrototype_ToString, 0, JS_ATTR_NONE);
    JS_Std_AddMethod(prototype, "valueOf", &BooleanPrototype_ValueOf, 0, JS_ATTR_NONE);
    ZOObjectBase* constructor = JS_Std_NewConstructor(&Boolean_Call, &JS_Boolean_Construct, 0);
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_HIDDEN);
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    JS_Std_AddGlobal("Boolean", constructor, JS_ATTR_NONE);
}
