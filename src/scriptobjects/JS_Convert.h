// Conversions to primitive, boolean, object and string, the identity test and the callable test.
//
// Conversions that may run script code (valueOf, toString) answer a code: 0 done; 1 the
// conversion failed and nothing was thrown (the caller throws its own TypeError or answers 1);
// 2 a script exception travels and the caller returns at once.
#pragma once

#include "scriptobjects/JS_Object.h"

#include <cstdint>

constexpr int JS_CONVERTED = 0;
constexpr int JS_CONVERSION_FAILED = 1;
constexpr int JS_EXCEPTION = 2;

// Hints of ToPrimitive: value kinds. 0, 7 and 10 mean Number, 1 String, anything else none.
constexpr uint32_t JS_HINT_NUMBER = VALUE_REAL;
constexpr uint32_t JS_HINT_STRING = VALUE_STRING;
constexpr uint32_t JS_HINT_NONE = VALUE_UNDEFINED;

int F_JS_ToPrimitive(RValue& out, const RValue& value, uint32_t hint);
int JS_Object_DefaultValue(ZOObjectBase* object, RValue& out, uint32_t hint);
// Number, string, undefined, int32, int64, null and bool.
bool JS_IsPrimitive(const RValue& value);
bool JS_ToBoolean(const RValue& value);
// Objects are copied; numbers, strings and bools become wrapper objects once the standard
// objects provide them (until then 1); undefined and null give 1.
int F_JS_ToObject(RValue& out, const RValue& value);
// The Object constructor's form: numbers (kinds 0 and 7), strings and bools wrapped, objects
// copied, undefined and null 1, other kind words a runtime error and 0.
int JS_ToObjectForConstructor(RValue& out, CInstance* self, CInstance* other, int argc, const RValue& value);
// Objects only (0); anything else 1.
int JS_ToObjectNoWrap(RValue& out, const RValue& value);
// Out becomes a string when the answer is 0.
int F_JS_ToString(RValue& out, const RValue& value);
bool JS_SameValue(const RValue& x, const RValue& y);
bool JS_IsCallable(const RValue& value);
bool JS_IsCallableObject(const ZOObjectBase* object);
// Non-zero when the exponent bits are all ones (NaN too).
int JS_IsInfinity(double value);
bool JS_IsPositiveSign(double value);
