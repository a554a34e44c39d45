// The standard objects of script-object mode: the twelve builders that JS_InitStandardObjects
// runs in order, the library globals they fill, the natives other parts of the library call
// (the wrappers of primitive values, the unimplemented body), and the helpers every builder
// shares.
//
// Every standard member is a native function object (Function.prototype, class "Function",
// "[[Call_Cpp]]", "[[HasInstance]]", "length"). Members of prototypes carry the attribute bits 6,
// constructors' own properties and most global bindings 0. A member called with a this-object it
// cannot use throws a TypeError; none of them reads an argument it was not given (a missing one
// counts as undefined).
#pragma once

#include "core/Function_Table.h"
#include "scriptobjects/JS_Object.h"

#include <cstdint>
#include <string>

// ---- library globals (null until their builder runs; roots of the collector) -------------------

extern ZOObjectBase* g_JSStringPrototype;
extern ZOObjectBase* g_JSBooleanPrototype;
extern ZOObjectBase* g_JSNumberPrototype;
extern ZOObjectBase* g_JSDatePrototype;
extern ZOObjectBase* g_JSRegExpPrototype;
// The built-ins object ("vt"): every registered built-in function, constant and global built-in
// variable by name; the global object's scope link.
extern ZOObjectBase* g_JSBuiltinsObject;

// ---- the builders, in the order of the set-up --------------------------------------------------

void JS_Function_Init();
void JS_Global_Init();
void JS_Object_Init();
void JS_Array_Init();
void JS_String_Init();
void JS_Math_Init();
void JS_Boolean_Init();
// (JS_Error_Init, JS_Error.h)
void JS_Number_Init();
void JS_Date_Init();
void JS_RegExp_Init();
void JS_JSON_Init();

// ---- natives other parts use ---------------------------------------------------------------------

// Throws ReferenceError "unimplemented function": the body of every member that is installed but
// not implemented.
BUILTIN_ROUTINE(JS_Unimplemented);
// The constructors of the wrapper objects (new String, new Boolean, new Number).
BUILTIN_ROUTINE(JS_String_Construct);
BUILTIN_ROUTINE(JS_Boolean_Construct);
BUILTIN_ROUTINE(JS_Number_Construct);
// The own-property function of String objects: named properties, then the instance-variable
// slots, then index names (a code unit below the length, undefined past it).
void JS_String_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name);
// Reads of a primitive text answered as the String object that ToObject would make for it
// answers them, without making one (the interpreter's reads of s.length, s.member and s[i]):
// - JS_String_ReadOfText: a scope -9 read of the name. Own: the object's own property, in
//   `found` ("length"). Inherited: the object has no such own property, so the read goes on at
//   String.prototype. Wrapper: only the object can answer (its internal names, index names).
// - JS_String_IndexOfText: a scope -10 read by a key that is an index (a number or an index name
//   from 0 to 2^31 - 1): true with `out` the code unit's text (attribute bits 1) below the
//   length, undefined past it; false for any other key.
// - JS_String_WrapForCall: a String object for a text as new String(text) makes it, from the
//   one a member call gave back untouched (JS_String_KeepSpare) when there is one; false when
//   there is none.
// - JS_String_KeepSpare: keeps a String object that its member call gave back, held by nothing
//   else and as it was made, for the next (without its text meanwhile); false when it is not kept.
bool JS_String_WrapForCall(RValue& out, const RValue& text);
bool JS_String_KeepSpare(ZOObjectBase* object);
enum class JS_TextRead { Own, Inherited, Wrapper };
JS_TextRead JS_String_ReadOfText(const RValue& text, const char* name, RValue& found);
bool JS_String_IndexOfText(const RValue& text, const RValue& key, RValue& out);
// The result becomes a new Date object holding the time value (not clipped).
void JS_Date_Create(RValue& result, double time);
// The clock of Date.now and of a Date made without arguments: seconds since 1970 (the C
// library's time by default). Null restores the default.
void JS_Date_SetClock(int64_t (*seconds)());
// Date.parse of a text: the time value (not clipped), NaN when a field is out of range.
double JS_Date_ParseText(const char* text);

// ---- helpers of the builders and their members -----------------------------------------------

// Argument i, or undefined when the call gave fewer (a bit copy; the caller does not release it).
RValue JS_Std_Argument(int argc, const RValue* args, int i);
// Whether the object's class name is `className`.
bool JS_Std_IsClass(const ZOObjectBase* object, const char* className);
// Releases the result and moves the value into it.
void JS_Std_SetResult(RValue& result, RValue value);
void JS_Std_SetText(RValue& result, const char* text);
void JS_Std_SetText(RValue& result, const std::string& text);
// A native function object under `name` of the object, with the attribute bits; gives it.
ZOObjectBase* JS_Std_AddMethod(ZOObjectBase* object, const char* name, TRoutine call, int32_t length,
                               uint32_t attributes);
// A number property.
void JS_Std_AddNumber(ZOObjectBase* object, const char* name, double number, uint32_t attributes);
// A constructor: a native function object whose "[[Call_Cpp]]" is `call` and, when given,
// "[[Construct]]" `construct`; "length" as given.
ZOObjectBase* JS_Std_NewConstructor(TRoutine call, TRoutine construct, int32_t length);
// Slot 0 (the "prototype" slot) of a function object.
void JS_Std_SetPrototypeSlot(ZOObjectBase* function, ZOObjectBase* prototype, uint32_t attributes);
// A binding of the global object (nothing without one).
void JS_Std_AddGlobal(const char* name, ZOObjectBase* object, uint32_t attributes);
// The own "[[PrimitiveValue]]" of an object (null when it has none).
const RValue* JS_Std_PrimitiveValue(const ZOObjectBase* object);
// ToString into a text: the conversion's code (0 done, 1 failed, 2 an exception travels).
int JS_Std_ToText(const RValue& value, std::string* text);
// ToNumber into a double: the conversion's code (NaN when none came out).
int JS_Std_ToNumber(const RValue& value, double* number);
// ToInteger with the conversion's code: NaN 0, infinities and zeros as they are, else truncated.
int JS_Std_ToInteger(const RValue& value, double* integer);
// A whole double clamped into the int32 range (NaN 0).
int32_t JS_Std_ClampInt32(double value);
// "[object " + the object's class name + "]" (Object.prototype.toString).
std::string JS_Std_ObjectText(const ZOObjectBase* object);
// The text of a double as ToString gives it.
std::string JS_Std_NumberText(double value);
