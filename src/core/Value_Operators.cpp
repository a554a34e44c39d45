// Out-of-line operators: each compound operation switches on the left's kind and
// converts the right to what that kind works in. Integer arithmetic wraps (done in
// unsigned words), INT_MIN / -1 gives INT_MIN, and a zero integer divisor is reported.
#include "core/Value_Operators.h"

#include "core/Error_Runtime.h"
#include "core/String_Support.h"
#include "core/Value_Convert.h"
#include "core/Value_Text.h"

#include <cstring>

namespace {
// The right's number: a number gives its double, anything else its conversion.
double RightNumber(const RValue& right) {
    return (right.kind & KIND_MASK) == VALUE_REAL ? right.real : RValue_ReadReal(right);
}

// Signed overflow is undefined in C++, so the sum is formed in unsigned words: INT32_MAX + 1 gives
// INT32_MIN.
int32_t WrapAdd32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Keeps the low 32 bits of the product: 65536 * 65536 gives 0.
int32_t WrapMul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t WrapAdd64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t WrapMul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

constexpr const char* kDivideByZero = "DoDiv :: Divide by zero";

// Picks the message when something is added to a string: these kinds get the "add a number" text,
// the rest the general type error.
bool IsNumberKind(uint32_t kindWord) {
    switch (kindWord & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

void ConcatInto(RValue& left, const RValue& right) {
    const char* a = RValue_GetText(left);
    const char* b = RValue_GetText(right);
    // The joined text must exist before left is handed it, because a may point into left's present
    // text, and so may b when a string is added to itself.
    char* joined = String_Concat(a, b);
    RValue_AdoptText(left, joined);
}

// Binary member through a copy of the left: result = (copy of left) op right.
void ThroughCopy(void (*operation)(RValue&, const RValue&), RValue& result, const RValue& left, const RValue& right) {
    // Working on a copy leaves left intact and lets result be the same object as left or right.
    RValue outcome = RValue_Copy(left);
    operation(outcome, right);
    // Released only after the operation has read both operands; freeing earlier would destroy an
    // operand that is also the result.
    RValue_Free(result);
    // Plain assignment hands over whatever outcome holds, so outcome must not be freed afterwards.
    result = outcome;
}

// The caller gives up outcome here, and must have finished reading its operands, since result may
// be one of them.
void StoreOutcome(RValue& result, const RValue& outcome) {
    RValue_Free(result);
    result = outcome;
}
} // namespace

void RValue_TypeError(const char* operatorText, const RValue& left, const RValue& right) {
    TextBuilder leftText, rightText;
    TextBuilder_AppendValue(leftText, left);
    TextBuilder_AppendValue(rightText, right);
    // The message reads both builders' text, so they are freed only after the call.
    Error_Runtime("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", operatorText, TextBuilder_Text(leftText),
                  static_cast<int>(left.kind & KIND_MASK), TextBuilder_Text(rightText),
                  static_cast<int>(right.kind & KIND_MASK));
    TextBuilder_Free(leftText);
    TextBuilder_Free(rightText);
}

void RValue_AddAssignSlow(RValue& left, const RValue& right) {
    switch (left.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // Only the payload changes, so a bool left stays a bool even when the sum is 2.
        left.real += RightNumber(right);
        break;
    case VALUE_STRING:
        // Only string with string concatenates. Both other branches report and leave left as it
        // was.
        if (RValue_Kind(right) == VALUE_STRING)
            ConcatInto(left, right);
        else if (IsNumberKind(right.kind))
            Error_Runtime("unable to add a number to string");
        else
            RValue_TypeError("+=", left, right);
        break;
    case VALUE_INT32:
        // The right is converted to int32 before adding: 5 += 2.9 adds 2 and gives 7.
        left.i32 = WrapAdd32(left.i32, RValue_ReadInt32(right));
        break;
    case VALUE_INT64:
        left.i64 = WrapAdd64(left.i64, RValue_ReadInt64(right));
        break;
    default:
        RValue_TypeError("+=", left, right);
        break;
    }
}

void RValue_MulAssignSlow(RValue& left, const RValue& right) {
    switch (left.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        left.real *= RightNumber(right);
        break;
    case VALUE_INT32:
        // Two int32 values multiply with wrapping. Any other right multiplies as doubles and
        // truncates the product, so 3 *= 1.5 gives 4, where converting the right first would give
        // 3. A product out of range becomes INT32_MIN.
        if (right.kind == VALUE_INT32)
            left.i32 = WrapMul32(left.i32, right.i32);
        else
            left.i32 = RValue_TruncateInt32(static_cast<double>(left.i32) * RightNumber(right));
        break;
    case VALUE_INT64:
        // An int32 right also takes the double path, so products beyond 2^53 can lose low digits
        // that int64 with int64 would keep.
        if (right.kind == VALUE_INT64)
            left.i64 = WrapMul64(left.i64, right.i64);
        else
            left.i64 = RValue_TruncateInt64(static_cast<double>(left.i64) * RightNumber(right));
        break;
    default:
        RValue_TypeError("*=", left, right);
        break;
    }
}

void RValue_SubAssign(RValue& left, const RValue& right) {
    switch (left.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        left.real -= RightNumber(right);
        break;
    case VALUE_INT32:
        // Unlike multiplication, the right is truncated before the operation: 5 -= 1.5 gives 4.
        left.i32 = WrapSub32(left.i32, RValue_ReadInt32(right));
        break;
    case VALUE_INT64:
        left.i64 = WrapSub64(left.i64, RValue_ReadInt64(right));
        break;
    default:
        RValue_TypeError("-=", left, right);
        break;
    }
}

void RValue_DivAssign(RValue& left, const RValue& right) {
    switch (left.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // Floating-point division by zero follows IEEE rules, giving an infinity or NaN with no
        // report.
        left.real /= RightNumber(right);
        break;
    case VALUE_INT32: {
        // The zero test sees the truncated divisor, so dividing an int32 by 0.5 is reported as
        // division by zero.
        int32_t divisor = RValue_ReadInt32(right);
        if (divisor == 0)
            Error_Runtime("%s", kDivideByZero);
        else if (divisor == -1)
            left.i32 = WrapSub32(0, left.i32); // INT32_MIN / -1 wraps to INT32_MIN
        else
            left.i32 /= divisor;
        break;
    }
    case VALUE_INT64: {
        int64_t divisor = RValue_ReadInt64(right);
        if (divisor == 0)
            Error_Runtime("%s", kDivideByZero);
        else if (divisor == -1)
            left.i64 = WrapSub64(0, left.i64);
        else
            left.i64 /= divisor;
        break;
    }
    default:
        RValue_TypeError("/=", left, right);
        break;
    }
}

void RValue_IncrementSlow(RValue& value, RValue& old, double step) {
    // Copied before the switch so that old gets the earlier value, also when the kind is reported
    // as wrong and nothing changes.
    RValue before = RValue_Copy(value);
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        value.real += step;
        break;
    case VALUE_INT32:
        // Integers use only the sign of step and always move by exactly 1.
        value.i32 = WrapAdd32(value.i32, step > 0 ? 1 : -1);
        break;
    case VALUE_INT64:
        value.i64 = WrapAdd64(value.i64, step > 0 ? 1 : -1);
        break;
    default:
        // There is no right operand, so the value stands on both sides of the message.
        RValue_TypeError(step > 0 ? "++" : "--", value, value);
        break;
    }
    StoreOutcome(old, before);
}

// ---- binary members ---------------------------------------------------------------

void RValue_AddValueSlow(RValue& result, const RValue& left, const RValue& right) {
    // Two plain numbers also arrive here when result still holds a reference the inline path may
    // not overwrite; the slow operation therefore has to handle numbers too.
    ThroughCopy(&RValue_AddAssignSlow, result, left, right);
}
void RValue_SubValueSlow(RValue& result, const RValue& left, const RValue& right) {
    ThroughCopy(&RValue_SubAssign, result, left, right);
}
void RValue_MulValueSlow(RValue& result, const RValue& left, const RValue& right) {
    ThroughCopy(&RValue_MulAssignSlow, result, left, right);
}
void RValue_DivValueSlow(RValue& result, const RValue& left, const RValue& right) {
    ThroughCopy(&RValue_DivAssign, result, left, right);
}

void RValue_AddScalarSlow(RValue& result, const RValue& left, double scalar) {
    RValue outcome = RValue_Copy(left);
    switch (outcome.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        outcome.real += scalar;
        break;
    case VALUE_INT32:
        // The scalar is truncated before the addition: int32 5 plus 2.9 gives 7.
        outcome.i32 = WrapAdd32(outcome.i32, RValue_TruncateInt32(scalar));
        break;
    case VALUE_INT64:
        outcome.i64 = WrapAdd64(outcome.i64, RValue_TruncateInt64(scalar));
        break;
    case VALUE_STRING:
        // After the report, outcome is still the copy of the string, and that is what result
        // receives.
        Error_Runtime("unable to add a number to string");
        break;
    default:
        break;
    }
    StoreOutcome(result, outcome);
}

void RValue_AddIntPlusValue(RValue& result, int32_t left, const RValue& right) {
    // Starting from a number makes the sum a number even for an int32 right.
    RValue outcome = make_real(left);
    RValue_AddAssign(outcome, right);
    StoreOutcome(result, outcome);
}

void RValue_SubInt(RValue& result, const RValue& left, int32_t right) {
    // The right is passed as a number, but the outcome keeps the left's kind: int32 10 minus 3 is
    // int32 7.
    RValue_SubValue(result, left, make_real(right));
}
void RValue_SubValueMinusDouble(RValue& result, const RValue& left, double right) {
    RValue_SubValue(result, left, make_real(right));
}
void RValue_SubIntMinusValue(RValue& result, int32_t left, const RValue& right) {
    // Computed before result is released, because result may be the same object as right.
    double number = static_cast<double>(left) - RightNumber(right);
    StoreOutcome(result, make_real(number));
}
void RValue_SubDoubleMinusValue(RValue& result, double left, const RValue& right) {
    double number = left - RightNumber(right);
    StoreOutcome(result, make_real(number));
}

void RValue_MulByInt(RValue& result, const RValue& left, int32_t right) {
    // With a number on the right, an int32 left multiplies in doubles: 2000000000 times 2 is out
    // of range and gives INT32_MIN, not the wrapped -294967296.
    RValue_MulValue(result, left, make_real(right));
}
void RValue_MulByDouble(RValue& result, const RValue& left, double right) {
    RValue_MulValue(result, left, make_real(right));
}
void RValue_MulIntByValue(RValue& result, int32_t left, const RValue& right) {
    // The left is a number temporary, so the product is a number even when right is an int32.
    RValue_MulValue(result, make_real(left), right);
}
void RValue_MulDoubleByValue(RValue& result, double left, const RValue& right) {
    RValue_MulValue(result, make_real(left), right);
}

void RValue_DivByDouble(RValue& result, const RValue& left, double right) {
    // An integer left truncates the divisor: int32 7 divided by 2.5 divides by 2 and gives 3.
    RValue_DivValue(result, left, make_real(right));
}
void RValue_DivDoubleByValue(RValue& result, double left, const RValue& right) {
    // Always divides as doubles, so a zero right gives an infinity or NaN, not the divide-by-zero
    // report.
    double number = left / RightNumber(right);
    StoreOutcome(result, make_real(number));
}
