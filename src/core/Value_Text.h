// The text form of values: what string concatenation, messages and the debugger print.
//
// Numbers print as integers when integral ("%lld"), else with two decimals ("%.2f",
// the exact binary value rounded half to even: 0.125 gives "0.12", 0.375 "0.38",
// 2.675 (binary 2.67499...) "2.67"); NaN prints "NaN". Arrays print as nested braces,
// "{ { 1,2,3 },  }"; an array met again inside itself prints "{  }".
#pragma once

#include "core/String_Support.h"
#include "core/Value_RValue.h"

// Appends the text form of the value.
void RValue_AppendText(TextBuffer& buffer, const RValue& value);
// Appends the text form of the value to a builder (through a fresh 256-byte buffer).
void TextBuilder_AppendValue(TextBuilder& builder, const RValue& value);

// Releases result and makes it a new string holding the text form of the value.
void RValue_ToString(RValue& result, const RValue& value);
// A new string value holding the text form (the caller releases it).
RValue as_string(const RValue& value);
