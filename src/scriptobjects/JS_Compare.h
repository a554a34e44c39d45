// The abstract relational comparison (<, >, <=, >= are built on it) and the abstract equality
// comparison (== and !=). Codes: 0 done, 1 an operand gave no primitive or number (this part
// has thrown the TypeError), 2 an exception travels (nothing more thrown).
#pragma once

#include "core/Value_RValue.h"

// The result becomes the number 1 (x < y), the number 0, or undefined when a NaN takes part.
// With leftFirst x is converted before y. Strings compare code point by code point.
int JS_RelationalCompare(RValue& out, const RValue& x, const RValue& y, bool leftFirst);
// The result's payload becomes 1.0 (equal) or 0.0; its kind is not written.
int JS_AbstractEquality(RValue& out, const RValue& x, const RValue& y);
