// The standard objects of script-object mode, built at every load of a game file whose header
// turns the mode on: the twelve builders of JS_Standard.h in their fixed order over the runner's
// global object, which ends up with (in this order) "Function", the global values and functions,
// "vt", "global", "Object", "Array", "String", "Math", "Boolean", the seven Error kinds, "Number",
// "Date", "RegExp" and "JSON", Object.prototype as its prototype and the built-ins object as its
// scope link.
#pragma once

#include "core/Value_RValue.h"

// Builds every standard object. What a previous set-up built goes first: its bindings leave the
// global object and the library's globals are let go, so nothing of it stays reachable.
void JS_InitStandardObjects();
// ToObject of a number, string or bool: its wrapper object (0), or 1 while the wrappers are not
// built.
int JS_WrapPrimitive(RValue& out, const RValue& value);
