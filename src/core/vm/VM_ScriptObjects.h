// The interpreter's side of script-object mode: the operator variants that follow the
// conversion rules of the script-object library, the comparison kinds 7-15, the object scopes
// -9 and -10, calls of function values, and the library's pending exceptions.
//
// The library installs its operations here. Without a library, an instruction that needs one
// stops with a fatal interpreter error saying so, and the type and reference errors the
// instructions raise are fatal interpreter errors with their messages (nothing could catch
// them).
#pragma once

#include "core/Core_Hooks.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <cstdint>

class CInstance;
class ZOObjectBase;
struct VMFrame;
struct VMInstruction;

// Status of the library's conversions.
enum VMConversion : int {
    VM_CONVERTED = 0,
    VM_CONVERSION_FAILED = 1, // a type error is due
    VM_EXCEPTION_PENDING = 2,
};

// What a function value calls.
struct VMCallable {
    enum Kind { NotCallable, Script, Native } kind = NotCallable;
    int32_t scriptIndex = -1;      // Script: the script it runs
    ZOObjectBase* scope = nullptr; // Script: the prototype of its locals
    TRoutine native = nullptr;     // Native: the built-in it calls
    // Native: a built-in of the function table, which runs with the running instances unless
    // the this-object is an instance (a library function gets the this-object as self and other).
    bool tableBuiltin = false;
    // Native: the arguments it reads (a built-in's registered count); fewer given are padded
    // with undefined values.
    int32_t argCount = 0;
};

struct VMScriptObjectLibrary {
    int (*toNumber)(RValue& out, const RValue& value);
    int (*toPrimitive)(RValue& out, const RValue& value);
    int (*toString)(RValue& out, const RValue& value);
    int (*toObject)(RValue& out, const RValue& value);
    int (*toInt32)(RValue& out, const RValue& value);
    int (*toUint32)(RValue& out, const RValue& value);
    bool (*toBoolean)(const RValue& value);
    // out: a value whose payload, read as a number, is not 0 when the operands are equal.
    int (*abstractEquality)(RValue& out, const RValue& left, const RValue& right);
    bool (*sameValue)(const RValue& left, const RValue& right);
    // out: a bool, or undefined when a NaN takes part.
    int (*relationalCompare)(RValue& out, const RValue& left, const RValue& right, bool leftFirst);
    bool (*hasProperty)(const RValue& object, const char* name);
    // Scope -9: variable `id` of the object value (name, then slot, then prototypes; accessors
    // resolved); scope -10: the member of a container by key.
    int (*getProperty)(const RValue& object, int32_t id, int32_t index, RValue& out);
    int (*putProperty)(const RValue& object, int32_t id, int32_t index, const RValue& value);
    int (*getMember)(const RValue& container, const RValue& key, RValue& out);
    int (*putMember)(const RValue& container, const RValue& key, const RValue& value);
    // Deletes variable `id` of the object (scope -9), or the member `key` names (scope -10).
    int (*deleteProperty)(const RValue& object, int32_t id, const RValue* key, bool* deleted);
    VMCallable (*resolveCallable)(const RValue& callee);
    void (*throwTypeError)(const char* message);
    void (*throwReferenceError)(const char* message);
    // True while a thrown exception travels to its handler.
    bool (*exceptionPending)();
    // Asked after an instruction left an exception travelling: true when the frame's running
    // call level holds the handler. The library then gives the level's floor (the stack is
    // emptied down to it), the exception value (the interpreter pushes it; the caller owns it)
    // and the byte offset the level goes on at (the handler's catch block, else its finally
    // block), and the exception stops travelling. False: the level is left (a nested call is
    // popped and the caller asked in turn; at the top level the run stops).
    bool (*catchException)(const VMFrame& frame, int32_t* stackPosition, RValue* exception, int32_t* offset);
    // The arguments object of a script function called through a function value (null: none).
    void (*createArguments)(RValue& out, const RValue& function, int argc, RValue* args);
    // Releases the locals of a call or run that ends (neither given by the caller nor captured),
    // so that the library may keep what the call made for the next one (null: released here).
    void (*releaseCallLocals)(ZOObjectBase* locals);
    // ToObject of the this-value of a native function that call.v calls, for the time of the
    // call: an object made for a primitive may be given back when the value is released at the
    // call's end (null: toObject).
    int (*toCallThis)(RValue& out, const RValue& value);
};

// The library is core's hook `scriptObjects.library` (Core_Hooks.h; null: none).

// Asked after every instruction that may throw, so inline: false at once without a library.
inline bool VM_ScriptObjects_ExceptionPending() {
    const VMScriptObjectLibrary* library = Core_Hooks().scriptObjects.library;
    return library != nullptr && library->exceptionPending != nullptr && library->exceptionPending();
}
// Hands a travelling exception to the level of the frame that handles it, leaving nested calls
// without a handler on the way: true when the frame goes on at the handler, false to stop the
// run (the exception travels on, or a fatal error stopped it).
bool VM_ScriptObjects_Catch(VMFrame& f);

// Raises the library's type or reference error (message formatted with `name`); without a
// library the run stops with the message.
void VM_ScriptObjects_TypeError(VMFrame& f, const char* message);
void VM_ScriptObjects_ReferenceError(VMFrame& f, const char* format, const char* name);

// Scopes -9 (variable `id` of `object`) and -10 (member `key` of the container `object`): false
// when the instruction stopped (an error was raised).
bool VM_ScriptObjects_ReadScope(VMFrame& f, int32_t scope, int32_t id, int32_t index, const RValue& object,
                                const RValue& key, RValue& out);
bool VM_ScriptObjects_WriteScope(VMFrame& f, int32_t scope, int32_t id, int32_t index, const RValue& object,
                                 const RValue& key, const RValue& value);
// Pop with source type 8: deletes the variable (scopes -9 and -10) or, for local scopes,
// pushes a bool; false when the instruction stopped.
bool VM_ScriptObjects_Delete(VMFrame& f, int32_t scope, int32_t id, const RValue& object, const RValue& key);

// call.v: calls the function value on the stack (callee on top, then this, then arguments).
void VM_ScriptObjects_CallValue(VMFrame& f, const VMInstruction& in);
