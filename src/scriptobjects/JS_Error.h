// Error objects: the seven Error kinds with their constructors and prototypes, and the throw
// operations every other part of the library uses.
#pragma once

#include "core/Function_Table.h"
#include "scriptobjects/JS_Object.h"

enum JSErrorKind : int32_t {
    JS_ERROR = 0,
    JS_EVAL_ERROR,
    JS_RANGE_ERROR,
    JS_REFERENCE_ERROR,
    JS_SYNTAX_ERROR,
    JS_TYPE_ERROR,
    JS_URI_ERROR,
    JS_ERROR_KIND_COUNT,
};

// The kinds' names ("Error", "EvalError", ...) and prototypes (null until JS_Error_Init).
const char* JS_ErrorKindName(JSErrorKind kind);
extern ZOObjectBase* g_JSErrorPrototypes[JS_ERROR_KIND_COUNT];

// A new error object of the kind: the message is the empty text without arguments, else the
// first argument's text (an object gives the empty text; other kinds are the string getter's
// runtime error).
void JS_CreateError(const char* kindName, ZOObjectBase* prototype, RValue& result, CInstance* self, CInstance* other,
                    int argc, RValue* args);
// The creators (call and construct operations of the constructors).
BUILTIN_ROUTINE(JS_NewError);
BUILTIN_ROUTINE(JS_NewEvalError);
BUILTIN_ROUTINE(JS_NewRangeError);
BUILTIN_ROUTINE(JS_NewReferenceError);
BUILTIN_ROUTINE(JS_NewSyntaxError);
BUILTIN_ROUTINE(JS_NewTypeError);
BUILTIN_ROUTINE(JS_NewURIError);

// Make an error object of the kind with the message and throw it; the caller returns on its own.
void JS_ThrowTypeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);

// Error.prototype.toString: "name: message", or whichever of them is not empty.
BUILTIN_ROUTINE(JS_Error_ToString);
// Builds one kind (its prototype stored in `*store`) and gives its constructor.
ZOObjectBase* JS_Error_InitKind(const char* name, TRoutine creator, ZOObjectBase** store, ZOObjectBase* parent);
// Builds the seven kinds and adds their constructors to the global object (attribute bits 0).
void JS_Error_Init();
