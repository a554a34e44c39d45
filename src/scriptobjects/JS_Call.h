// Calling script objects that are functions: [[Call]] with a this-object and arguments, the
// getter and setter of an accessor pair, and the arguments object of script calls.
//
// A function body is found through the function object's internal properties: "[[Call_Script]]"
// for a script the interpreter runs, "[[Call_Cpp]]" for a native function, "[[Call_Cpp_Builtin]]"
// for a built-in variable accessor (reached only through accessor pairs).
#pragma once

#include "scriptobjects/JS_Object.h"

class CCode;

// Results of the calls: 0 returned normally; 2 a script exception travels to its handler (the
// caller returns at once without using the result); JS_CallValue's 1: not an object, nothing
// was called.
constexpr int JS_CALL_DONE = 0;
constexpr int JS_CALL_NOT_AN_OBJECT = 1;
constexpr int JS_CALL_UNWINDING = 2;

// A script function runs with the this-object as self and other, a new locals object whose
// scope link (prototype) is its "[[Scope]]" and whose slot 0 holds its arguments object; a native
// function gets the this-object as self and other (a function-table built-in the running
// instances, unless the this-object is an instance). A function without a body is not called
// and the result is left as it was.
int JS_Call(ZOObjectBase* thisObject, RValue& result, ZOObjectBase* function, int argc, RValue* args);
int JS_CallValue(ZOObjectBase* thisObject, RValue& result, const RValue& callee, int argc, RValue* args);
// The getter of an accessor pair with `self` as this; an unset getter gives undefined. Nothing
// happens unless the accessor value holds an accessor pair.
void JS_CallGetter(ZOObjectBase* self, RValue& result, const RValue& accessor);
// The setter with the one value; an unset setter turns the accessor value passed in into
// undefined (so a caller passing the stored property replaces it).
void JS_CallSetter(ZOObjectBase* self, const RValue& value, RValue& accessor);
// JS_CallSetter for a copy of the pair: nothing changes when the setter is unset.
void JS_CallSetter(ZOObjectBase* self, const RValue& value, const RValue& accessor);

// The arguments a native function reads whatever it is given: its "length" (at most 1024; 0 for
// none or a negative one). A function-table built-in's "length" is its registered count.
int32_t JS_RegisteredArgumentCount(const ZOObjectBase* function);

// The arguments object: a plain object of class "Arguments", "length" the count (attribute bits
// 6), slot 1 an element store of max(the function's "length", count) slots holding copies of
// the arguments (attribute bits 7), and unless strict "callee" the function (bits 6).
void JS_CreateArgumentsObject(RValue& result, ZOObjectBase* function, int argc, RValue* args, bool strict);
// Own-property function of arguments objects: index names (the empty name is 0) read the
// element store below its count; other names are ordinary.
void JS_Arguments_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name);
// Index names store the descriptor (value and attribute bits) as the element; other names go
// to JS_DefineOwnProperty without throwing.
void JS_Arguments_PutByName(ZOObjectBase* object, const RValue& descriptor, const char* name);

// Makes a new locals object for a script function's call (the code's local count, the game's
// when larger), scoped by the function's "[[Scope]]", with the arguments object in slot 0.
ZOObjectBase* JS_NewCallLocals(ZOObjectBase* function, CCode* code, int argc, RValue* args);
// Releases call locals unless a function object captured them as its scope: the end of a call
// from native code, and (through the interpreter's library table) of a script call the
// interpreter made.
void JS_ReleaseCallLocals(ZOObjectBase* locals);
// At the end of a call (JS_ReleaseCallLocals), the arguments object that nothing but the locals
// held is kept whole for the next call rather than released: true when it was kept.
bool JS_Arguments_KeepSpare(ZOObjectBase* object);
