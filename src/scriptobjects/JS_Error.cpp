/*
 * Builds the script error objects and throws them on behalf of native code. Initialization creates
 * a prototype and a constructor for each kind, and must run before errors are made if they are to
 * inherit from those prototypes. Script constructors and the native throw functions then share one
 * creation path, which picks name and prototype by kind. Throwing hands the finished object to the
 * exception machinery and returns normally, so native callers have to leave by themselves.
 */
#include "scriptobjects/JS_Error.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Variable_Global.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"

#include <cstring>
#include <string>

ZOObjectBase* g_JSErrorPrototypes[JS_ERROR_KIND_COUNT] = {};

namespace {

const char* const kKindNames[JS_ERROR_KIND_COUNT] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                                     "SyntaxError", "TypeError", "URIError"};

// Indexed by JSErrorKind, like the names above; all three lists must keep the same order.
const TRoutine kCreators[JS_ERROR_KIND_COUNT] = {JS_NewError,          JS_NewEvalError,   JS_NewRangeError,
                                                 JS_NewReferenceError, JS_NewSyntaxError, JS_NewTypeError,
                                                 JS_NewURIError};

// The kind is used as an index without a range check, so only real kinds may be passed, not the
// count.
void Create(JSErrorKind kind, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    JS_CreateError(kKindNames[kind], g_JSErrorPrototypes[kind], result, self, other, argc, args);
}

void Throw(JSErrorKind kind, const char* message) {
    RValue text = make_string(message != nullptr ? message : "");
    RValue error = make_undefined();
    Create(kind, error, nullptr, nullptr, 1, &text);
    // JS_Throw assigns the error to the current exception, so the local values can be released
    // afterwards. It also looks for a handler at once, and with none it reports the error before
    // returning.
    JS_Throw(error);
    RValue_Free(error);
    RValue_Free(text);
}

// The text of a property read and converted (the codes are not examined).
std::string PropertyText(ZOObjectBase* object, const char* name) {
    RValue value = make_undefined();
    JS_GetValue(object, value, name);
    // An unset value would be converted to "[[unknown]]"; as undefined it reads "undefined".
    if (RValue_Kind(value) == VALUE_UNSET) value = make_undefined();
    RValue text = make_undefined();
    F_JS_ToString(text, value);
    // The characters are copied into a std::string because the text they belong to is freed before
    // the return.
    std::string result;
    if (RValue_Kind(text) == VALUE_STRING && RValue_GetText(text) != nullptr) result = RValue_GetText(text);
    RValue_Free(text);
    RValue_Free(value);
    return result;
}

} // namespace

const char* JS_ErrorKindName(JSErrorKind kind) {
    return kind >= 0 && kind < JS_ERROR_KIND_COUNT ? kKindNames[kind] : "Error";
}

void JS_CreateError(const char* kindName, ZOObjectBase* prototype, RValue& result, CInstance*, CInstance*, int argc,
                    RValue* args) {
    const char* message = "";
    if (argc > 0 && args != nullptr) {
        const char* text = ZOGetString(args, 0);
        if (text != nullptr) message = text;
    }
    // The message is read before the result changes: the argument may be the result itself.
    const std::string messageText = message;
    ZOObjectBase* error = JS_NewPlainObject();
    error->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    error->m_prototype = prototype;
    // Each kind carries the same class name, which is what JS_Error_ToString checks; the kinds
    // differ by prototype and by the name property.
    error->m_className = "Error";
    RValue_Free(result);
    result = JS_ObjectValue(error);
    RValue value = make_string(messageText.c_str());
    JS_SetProperty(error, "message", value, JS_ATTR_NONE);
    RValue_Free(value);
    value = make_string(kindName);
    JS_SetProperty(error, "name", value, JS_ATTR_NONE);
    RValue_Free(value);
    JS_GiveFunctionPrototype(error);
}

BUILTIN_ROUTINE(JS_NewError) {
    Create(JS_ERROR, result, self, other, argc, args);
}
BUILTIN_ROUTINE(JS_NewEvalError) {
    Create(JS_EVAL_ERROR, result, self, other, argc, args);
}
BUILTIN_ROUTINE(JS_NewRangeError) {
    Create(JS_RANGE_ERROR, result, self, other, argc, args);
}
BUILTIN_ROUTINE(JS_NewReferenceError) {
    Create(JS_REFERENCE_ERROR, result, self, other, argc, args);
}
BUILTIN_ROUTINE(JS_NewSyntaxError) {
    Create(JS_SYNTAX_ERROR, result, self, other, argc, args);
}
BUILTIN_ROUTINE(JS_NewTypeError) {
    Create(JS_TYPE_ERROR, result, self, other, argc, args);
}
BUILTIN_ROUTINE(JS_NewURIError) {
    Create(JS_URI_ERROR, result, self, other, argc, args);
}

void JS_ThrowTypeError(const char* message) {
    Throw(JS_TYPE_ERROR, message);
}
void JS_ThrowSyntaxError(const char* message) {
    Throw(JS_SYNTAX_ERROR, message);
}
void JS_ThrowRangeError(const char* message) {
    Throw(JS_RANGE_ERROR, message);
}
void JS_ThrowReferenceError(const char* message) {
    Throw(JS_REFERENCE_ERROR, message);
}

BUILTIN_ROUTINE(JS_Error_ToString) {
    ZOObjectBase* object = JS_FromSelf(self);
    // Objects of another class are refused with a TypeError, and the result is left untouched.
    if (object == nullptr || object->m_className == nullptr || std::strcmp(object->m_className, "Error") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // Reading and converting a property may run script code, so both texts are held as copies
    // before they are joined. With "TypeError" and "bad" the result is "TypeError: bad".
    const std::string name = PropertyText(object, "name");
    const std::string message = PropertyText(object, "message");
    std::string text;
    if (name.empty())
        text = message;
    else if (message.empty())
        text = name;
    else
        text = name + ": " + message;
    RValue_SetString(result, text.c_str());
}

ZOObjectBase* JS_Error_InitKind(const char* name, TRoutine creator, ZOObjectBase** store, ZOObjectBase* parent) {
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_className = "Error";
    prototype->m_prototype = parent;
    *store = prototype;
    RValue text = make_string(name);
    JS_SetProperty(prototype, "name", text, JS_ATTR_NONE);
    RValue_Free(text);
    // The empty default message makes toString give just the name when an error has no message of
    // its own.
    text = make_string("");
    JS_SetProperty(prototype, "message", text, JS_ATTR_NONE);
    RValue_Free(text);
    JS_SetObjectProperty(prototype, "toString", JS_NewNativeFunction(&JS_Error_ToString, 0), JS_ATTR_NONE);

    ZOObjectBase* constructor = JS_NewNativeFunction(creator, 0);
    // The same creator serves as the construct operation, so calling the constructor with or
    // without new makes an error object.
    JS_SetPointerProperty(constructor, JS_INTERNAL_CONSTRUCT, reinterpret_cast<const void*>(creator));
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    // This closes the circle: the prototype already points to its constructor, and now the
    // constructor's prototype slot points back. The old content is freed before it is replaced.
    RValue* slot = constructor->GetSlotRef(JS_SLOT_PROTOTYPE);
    if (slot != nullptr) {
        RValue_Free(*slot);
        *slot = JS_ObjectValue(prototype);
        slot->flags = JS_ATTR_HIDDEN;
    }
    return constructor;
}

void JS_Error_Init() {
    // The loop variable is a reference, so the address registered is that of the global array
    // element, not of a local copy. It therefore stays valid and follows the later assignment of
    // the prototype.
    for (ZOObjectBase*& prototype : g_JSErrorPrototypes) JS_AddRoot(&prototype);
    ZOObjectBase* constructors[JS_ERROR_KIND_COUNT] = {};
    for (int32_t kind = 0; kind < JS_ERROR_KIND_COUNT; ++kind) {
        // JS_ERROR has index 0 and is built first, so its prototype already exists when the other
        // kinds take it as their parent. Moving it in the enum would give them a null parent.
        ZOObjectBase* parent = kind == JS_ERROR ? g_JSObjectPrototype : g_JSErrorPrototypes[JS_ERROR];
        constructors[kind] = JS_Error_InitKind(kKindNames[kind], kCreators[kind], &g_JSErrorPrototypes[kind], parent);
    }
    ZOObjectBase* global = Variable_GlobalObject();
    // Without a global object only the constructor names are missing; the prototypes are in place,
    // so native code can still throw errors of the right kind.
    if (global == nullptr) return;
    for (int32_t kind = 0; kind < JS_ERROR_KIND_COUNT; ++kind)
        JS_SetObjectProperty(global, kKindNames[kind], constructors[kind], JS_ATTR_NONE);
}
