// The standard objects of script-object mode, built at every load of a game file whose header
// turns the mode on.
//
// This file is the one place the set-up lives. It builds what the object model, the
// conversions and the exceptions rely on: Object.prototype, Function.prototype,
// Array.prototype (bare, without their members), the global object's ordinary set-up with
// Object.prototype as its prototype, and the seven Error kinds on it. The standard objects
// (Object, Function, String, Boolean, Number, Math, Date, JSON, Array and their members, the
// global functions) replace it, with the wrappers of primitive values below.
#pragma once

#include "core/Value_RValue.h"

void JS_InitStandardObjects();
// ToObject of a number, string or bool: its wrapper object (0), or 1 while the wrappers are not
// built.
int JS_WrapPrimitive(RValue& out, const RValue& value);
