// Calls of built-ins from compiled code, by function-table index or by function id.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "core/vm/VM_StackTrace.h"

#include <cstdint>

class CInstance;

// No calling path compares a call's argument count with the count a built-in is registered
// with: the built-in receives the call's own count, ignores what it does not read, and tests
// the count itself where it takes optional arguments or insists on an exact count. A built-in
// with a fixed count reads positions 0 to count - 1 without looking, so every path hands it at
// least that many values: a shorter call is padded with undefined values, which its argument
// getters refuse as they refuse any undefined argument.

// Calls built-in `index` with shallow copies of the argument values (no references taken;
// the arguments stay the caller's), padded up to the registered count. The result is released
// and starts undefined; the built-in's record is the running built-in for the call. An index
// outside the table is reported and leaves the result undefined.
RValue& VM_CallBuiltin(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index, RValue** args);

// The interpreter's form of a built-in call: the result starts as the number 0 (a built-in
// that leaves it alone gives 0 to bytecode, undefined to compiled code) and the call is a
// frame of the stack-trace chain {the built-in's name, line -1} while it runs. The argument
// values are passed in place (a short call through a padded copy). False (result 0) for an
// index outside the table.
bool VM_CallBuiltinFromBytecode(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index,
                                RValue* args);

// Calls whatever a function id names: a built-in index, a script (100000 + n: the script
// consumes copies of the arguments, the caller's values stay) or an extension function
// (500000 + n, through the extension subsystem's caller). Unknown ids are reported.
RValue& VM_CallFunctionId(CInstance* self, CInstance* other, RValue& result, int argc, int32_t id, RValue** args);

// The extension subsystem's caller, core's hook `functions.extensionCaller`.
using ExtensionCaller = void (*)(int32_t extensionIndex, RValue& result, int argc, RValue* args);
// Calls extension function `extensionIndex` with the argument values in place; false (result
// untouched) when no extension caller is given.
bool VM_CallExtensionFunction(int32_t extensionIndex, RValue& result, int argc, RValue* args);

// Most arguments a call copies to the native stack; longer lists use one heap block.
constexpr int VM_STACK_ARGUMENTS = 32;

// Calls `routine` with the `argc` values at `args` (the caller's, in place) when the call gives
// at least `registered` of them; otherwise through a copy padded with undefined values up to
// `registered`, whose first `argc` values go back to `args` afterwards (what the routine left
// there is the caller's to release). The routine receives `argc`.
void VM_CallPadded(TRoutine routine, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args,
                   int registered);
