/*
 * Converts script objects to json-c objects and back, one member at a time, leaving the member
 * values to the general value converters. Nested objects are handled through those converters.
 */
#include "scriptobjects/JS_Json.h"

#include "ds/DS_Json.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"

#include <json-c/json.h>

// Returns false with *out null when the value is no object or the allocation fails. Only own
// enumerable properties are written, since Init leaves walkPrototypes off.
bool JSON_FromObject(const RValue& value, json_object** out, int depth) {
    *out = nullptr;
    ZOObjectBase* object = JS_ObjectOf(value);
    if (object == nullptr) return false;
    json_object* result = json_object_new_object();
    if (result == nullptr) return false;
    JS_PropertyIterator iterator;
    iterator.Init(object, JS_ATTR_ENUMERABLE);
    RValue name = make_undefined();
    while (iterator.Next(name)) {
        const char* text = RValue_GetText(name);
        RValue member = make_unset();
        JS_Get(object, member, text != nullptr ? text : "");
        json_object* converted = nullptr;
        if (RValue_Kind(member) != VALUE_UNSET) JSON_FromValue(member, &converted, depth + 1);
        // Adding hands converted over to result. A null pointer is how json-c represents JSON
        // null, so an unset member is written as null.
        json_object_object_add(result, text != nullptr ? text : "", converted);
        RValue_Free(member);
    }
    // Next frees the previous name only when it delivers another, so the last one is released
    // here.
    RValue_Free(name);
    *out = result;
    return true;
}

void JS_ObjectFromJSON(json_object* object, RValue& out) {
    ZOObjectBase* result = JS_NewPlainObject();
    RValue_Free(out);
    out = JS_ObjectValue(result);
    json_object_object_foreach(object, key, member) {
        RValue value = make_undefined();
        JS_ValueFromJSON(member, value);
        result->AddValueProperty(key, value, JS_ATTR_ALL);
        RValue_Free(value);
    }
}
