// Arithmetic operators of compiled game code on values.
//
// Each binary member takes (result, left, right) and leaves the result holding the
// outcome (its old contents released; result may be one of the operands). The
// outcome's kind follows the left operand: number and bool work in doubles, int32 and
// int64 in wrapping integer arithmetic with the right converted to that width, string
// + string concatenates; other kinds report "invalid type for <op> ..." through
// Error_Runtime and keep the left unchanged. Integer division by zero reports
// "DoDiv :: Divide by zero" and keeps the left unchanged.
//
// Number with number is the hot case: it is decided inline here and never leaves the
// caller; every other pair goes to the out-of-line members, which switch on the kinds.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// ---- core compound operations ------------------------------------------------------

void RValue_AddAssignSlow(RValue& left, const RValue& right);
void RValue_MulAssignSlow(RValue& left, const RValue& right);
void RValue_SubAssign(RValue& left, const RValue& right);
void RValue_DivAssign(RValue& left, const RValue& right);
// Reports "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)".
void RValue_TypeError(const char* operatorText, const RValue& left, const RValue& right);

inline bool RValue_BothNumbers(const RValue& a, const RValue& b) {
    return (a.kind | b.kind) == VALUE_REAL;
}

// left += right
inline void RValue_AddAssign(RValue& left, const RValue& right) {
    if (RValue_BothNumbers(left, right))
        left.real += right.real;
    else
        RValue_AddAssignSlow(left, right);
}
// left *= right
inline void RValue_MulAssign(RValue& left, const RValue& right) {
    if (RValue_BothNumbers(left, right))
        left.real *= right.real;
    else
        RValue_MulAssignSlow(left, right);
}

void RValue_IncrementSlow(RValue& value, RValue& old, double step);
// value += 1; old receives a copy of the value before the change.
inline void RValue_Increment(RValue& value, RValue& old) {
    if (value.kind == VALUE_REAL && !RValue_HoldsReference(old.kind)) {
        old = value;
        value.real += 1.0;
    } else {
        RValue_IncrementSlow(value, old, 1.0);
    }
}
// value -= 1; old receives a copy of the value before the change.
inline void RValue_Decrement(RValue& value, RValue& old) {
    if (value.kind == VALUE_REAL && !RValue_HoldsReference(old.kind)) {
        old = value;
        value.real -= 1.0;
    } else {
        RValue_IncrementSlow(value, old, -1.0);
    }
}

// ---- binary members --------------------------------------------------------------

void RValue_AddValueSlow(RValue& result, const RValue& left, const RValue& right);
void RValue_SubValueSlow(RValue& result, const RValue& left, const RValue& right);
void RValue_MulValueSlow(RValue& result, const RValue& left, const RValue& right);
void RValue_DivValueSlow(RValue& result, const RValue& left, const RValue& right);
void RValue_AddScalarSlow(RValue& result, const RValue& left, double scalar);

// Stores a number outcome into a result that holds no reference.
inline void RValue_StoreNumber(RValue& result, double number, uint32_t flags) {
    result.real = number;
    result.flags = flags;
    result.kind = VALUE_REAL;
}

inline void RValue_AddValue(RValue& result, const RValue& left, const RValue& right) {
    if (RValue_BothNumbers(left, right) && !RValue_HoldsReference(result.kind))
        RValue_StoreNumber(result, left.real + right.real, left.flags);
    else
        RValue_AddValueSlow(result, left, right);
}
inline void RValue_SubValue(RValue& result, const RValue& left, const RValue& right) {
    if (RValue_BothNumbers(left, right) && !RValue_HoldsReference(result.kind))
        RValue_StoreNumber(result, left.real - right.real, left.flags);
    else
        RValue_SubValueSlow(result, left, right);
}
inline void RValue_MulValue(RValue& result, const RValue& left, const RValue& right) {
    if (RValue_BothNumbers(left, right) && !RValue_HoldsReference(result.kind))
        RValue_StoreNumber(result, left.real * right.real, left.flags);
    else
        RValue_MulValueSlow(result, left, right);
}
inline void RValue_DivValue(RValue& result, const RValue& left, const RValue& right) {
    if (RValue_BothNumbers(left, right) && !RValue_HoldsReference(result.kind))
        RValue_StoreNumber(result, left.real / right.real, left.flags);
    else
        RValue_DivValueSlow(result, left, right);
}

// value + plain operand: number, bool, int32 and int64 lefts add it (integers take it
// truncated); a string left reports "unable to add a number to string"; any other
// left comes back unchanged without a message.
inline void RValue_AddDouble(RValue& result, const RValue& left, double right) {
    if (left.kind == VALUE_REAL && !RValue_HoldsReference(result.kind))
        RValue_StoreNumber(result, left.real + right, left.flags);
    else
        RValue_AddScalarSlow(result, left, right);
}
inline void RValue_AddInt(RValue& result, const RValue& left, int32_t right) {
    RValue_AddDouble(result, left, static_cast<double>(right));
}
inline void RValue_AddFloat(RValue& result, const RValue& left, float right) {
    RValue_AddDouble(result, left, static_cast<double>(right));
}

// int + value: a number temporary += the value (1 + "2" gives 3).
void RValue_AddIntPlusValue(RValue& result, int32_t left, const RValue& right);

// value - plain operand: subtraction by the left's kind, the right as a number.
void RValue_SubInt(RValue& result, const RValue& left, int32_t right);
void RValue_SubValueMinusDouble(RValue& result, const RValue& left, double right);
// plain operand - value: always a number (10 - "3" gives 7).
void RValue_SubIntMinusValue(RValue& result, int32_t left, const RValue& right);
void RValue_SubDoubleMinusValue(RValue& result, double left, const RValue& right);

// value * plain operand and plain operand * value (the plain operand is a number
// temporary, so an int32 left gives the truncated product of doubles).
void RValue_MulByInt(RValue& result, const RValue& left, int32_t right);
void RValue_MulByDouble(RValue& result, const RValue& left, double right);
void RValue_MulIntByValue(RValue& result, int32_t left, const RValue& right);
void RValue_MulDoubleByValue(RValue& result, double left, const RValue& right);

// value / double, and double / value (always a number).
void RValue_DivByDouble(RValue& result, const RValue& left, double right);
void RValue_DivDoubleByValue(RValue& result, double left, const RValue& right);
