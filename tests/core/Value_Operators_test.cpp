// Arithmetic operators on every pair of kinds: result kind and text, or the exact
// error text.
#include "core/Value_Operators.h"

#include "core/Value_Convert.h"
#include "core/Value_Text.h"

#include "Value_TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
using Maker = std::function<RValue()>;

// Makers put a recipe in the case table instead of a value, so a table holds no references.
// RunTable builds the operands when their case runs and releases them when it ends.
Maker N(double x) {
    return [x] { return make_real(x); };
}
Maker B(bool b) {
    return [b] { return make_bool(b); };
}
Maker I(int32_t n) {
    return [n] { return make_int32(n); };
}
Maker L(int64_t n) {
    return [n] { return make_int64(n); };
}
// Captures the pointer and not the characters, so the text must outlive the maker. The tables pass
// string literals or null.
Maker S(const char* text) {
    return [text] { return make_string(text); };
}
Maker A(double first) { // a one-element array
    return [first] {
        RValue a = make_undefined();
        RValue_ArraySet(a, make_real(first), 0);
        // The write above made the local variable the owner of the block. RValue_Take clears that,
        // so the returned value does not carry the address of a variable that is about to
        // disappear.
        return RValue_Take(a);
    };
}
Maker K(uint32_t kind) { // a value of a payload-less kind
    return [kind] {
        RValue v = make_undefined();
        // Only the tag changes, so this fits kinds without a payload. A kind that holds a block
        // would be read through whatever an undefined value contains.
        v.kind = kind;
        return v;
    };
}
Maker P(uintptr_t address) {
    return [address] { return make_ptr(reinterpret_cast<void*>(address)); };
}
Maker Obj() {
    return [] { return make_object_value(VALUE_OBJECT, nullptr); };
}
Maker Marked(double x) {
    return [x] {
        RValue v = make_real(x);
        // Adds a mark to the kind field, to show that operators look at the bare kind and return
        // an unmarked "number".
        v.kind |= KIND_MARK_DS_MAP;
        return v;
    };
}

std::string OperatorTextOf(const RValue& value) {
    // as_string hands back a value that must be released, which ScopedValue does on leaving. The
    // returned std::string is built before that, so it does not depend on the released characters.
    // A null text becomes "<null>" to keep it apart from an empty one.
    ScopedValue text(as_string(value));
    const char* chars = RValue_GetText(text.v);
    return chars != nullptr ? chars : "<null>";
}

using Binary = std::function<void(RValue&, const RValue&, const RValue&)>;

struct ValueOperatorsCase {
    Maker left, right;
    // Kind and text are both needed: a number 3 and an int32 3 print alike, and only the kind name
    // separates them.
    const char* kind;    // kind name of the result
    const char* text;    // text form of the result
    const char* message; // "" when none
};

// Runs one operator over a table. For each row it builds fresh operands, notes their text, applies
// the operator, then compares the kind, text and message of the result, and last prints the
// operands again to show they were left alone.
void RunTable(const char* name, const Binary& op, const std::vector<ValueOperatorsCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        const ValueOperatorsCase& c = cases[i];
        // The result starts as a string, so an operator that fails to store anything shows up in
        // the kind or text check.
        ScopedValue left(c.left()), right(c.right()), result(make_string("old result"));
        std::string leftBefore, rightBefore;
        {
            ErrorCapture quiet; // an unset operand reports when printed
            leftBefore = OperatorTextOf(left.v);
            rightBefore = OperatorTextOf(right.v);
        }
        SCOPED_TRACE(std::string(name) + " case " + std::to_string(i) + ": " + leftBefore + " , " + rightBefore);
        ErrorCapture errors;
        op(result.v, left.v, right.v);
        EXPECT_STREQ(RValue_KindName(result.v), c.kind);
        EXPECT_EQ(OperatorTextOf(result.v), c.text);
        EXPECT_EQ(errors.Only(), c.message);
        // The operator's own message has been checked by now. Printing an unset operand again
        // below can report once more, and that report is not the operator's.
        errors.Clear();
        EXPECT_EQ(OperatorTextOf(left.v), leftBefore) << "operands are not changed";
        EXPECT_EQ(OperatorTextOf(right.v), rightBefore);
    }
}
} // namespace

// The left operand decides the kind of the result, and the right one is converted to it. On a pair
// that cannot be added, the result is the left value and the message gives both operands with
// their kind numbers.
TEST(RValueOperators, AddValue) {
    // Integer sums wrap: INT32_MAX + 1 gives -2147483648. A number on the left converts what it
    // can and treats the rest as 0, with the conversion's own message, so 1 + null is 1. A string
    // on the left accepts only strings, and a null text joins as an empty one.
    RunTable(
        "+", RValue_AddValue,
        {
            {N(1), N(2), "number", "3", ""},
            {N(1), N(0.5), "number", "1.50", ""},
            {N(1), S("2"), "number", "3", ""},
            {N(1), I(2), "number", "3", ""},
            {N(1), L(2), "number", "3", ""},
            {N(1), B(true), "number", "2", ""},
            {N(1), K(VALUE_UNDEFINED), "number", "1", ""},
            {N(1), A(5), "number", "6", ""},
            {N(1), K(VALUE_NULL), "number", "1", "REAL argument incorrect type 12"},
            {N(1), K(VALUE_UNSET), "number", "1", "REAL argument is unset"},
            {N(1), P(0x10), "number", "1", "REAL argument incorrect type 3"},
            {Marked(4), N(1), "number", "5", ""},
            {B(true), N(1), "bool", "1", ""},
            {S("ab"), S("cd"), "string", "abcd", ""},
            {S(nullptr), S("cd"), "string", "cd", ""},
            {S(nullptr), S(nullptr), "string", "", ""},
            {S("a"), N(1), "string", "a", "unable to add a number to string"},
            {S("a"), I(1), "string", "a", "unable to add a number to string"},
            {S("a"), L(1), "string", "a", "unable to add a number to string"},
            {S("a"), B(true), "string", "a", "unable to add a number to string"},
            {S("a"), A(1), "string", "a", "invalid type for += lhs=a (type=1), rhs={ { 1 },  } (type=2)"},
            {S("a"), K(VALUE_UNDEFINED), "string", "a", "invalid type for += lhs=a (type=1), rhs=undefined (type=5)"},
            {I(7), N(2.9), "int32", "9", ""},
            {I(7), S("3"), "int32", "10", ""},
            {I(INT32_MAX), I(1), "int32", "-2147483648", ""},
            {L(5), N(1.5), "int64", "6", ""},
            {L(INT64_MAX), L(1), "int64", "-9223372036854775808", ""},
            {L(5), I(-6), "int64", "-1", ""},
            {A(1), N(1), "array", "{ { 1 },  }", "invalid type for += lhs={ { 1 },  } (type=2), rhs=1 (type=0)"},
            {K(VALUE_UNDEFINED), N(1), "undefined", "undefined",
             "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
            {P(0x10), N(1), "ptr", "0x10", "invalid type for += lhs=0x10 (type=3), rhs=1 (type=0)"},
            {Obj(), N(1), "object", "null", "invalid type for += lhs=null (type=6), rhs=1 (type=0)"},
            {K(VALUE_NULL), S("x"), "null", "", "invalid type for += lhs= (type=12), rhs=x (type=1)"},
            {K(VALUE_VEC3), N(2), "vec3", "", "invalid type for += lhs= (type=4), rhs=2 (type=0)"},
        });
}

TEST(RValueOperators, SubValue) {
    // The right operand is truncated before the subtraction: 7 - 2.5 becomes 7 - 2 = 5, whereas
    // truncating 4.5 would give 4. Strings have no subtraction, not even from each other, so both
    // string rows report an error.
    RunTable("-", RValue_SubValue,
             {
                 {N(10), N(3), "number", "7", ""},
                 {N(10), S("3"), "number", "7", ""},
                 {N(1), I(3), "number", "-2", ""},
                 {B(true), N(1), "bool", "0", ""},
                 {I(7), N(2.5), "int32", "5", ""},
                 {I(INT32_MIN), I(1), "int32", "2147483647", ""},
                 {L(7), L(10), "int64", "-3", ""},
                 {L(INT64_MIN), N(1), "int64", "9223372036854775807", ""},
                 {S("a"), N(1), "string", "a", "invalid type for -= lhs=a (type=1), rhs=1 (type=0)"},
                 {S("a"), S("b"), "string", "a", "invalid type for -= lhs=a (type=1), rhs=b (type=1)"},
                 {A(1), I(1), "array", "{ { 1 },  }", "invalid type for -= lhs={ { 1 },  } (type=2), rhs=1 (type=7)"},
                 {K(VALUE_UNDEFINED), N(1), "undefined", "undefined",
                  "invalid type for -= lhs=undefined (type=5), rhs=1 (type=0)"},
             });
}

TEST(RValueOperators, MulValue) {
    // Multiplication by a real truncates the product, not the operand: 7 * 2.5 = 17.5 gives 17,
    // and an int64 7 * 0.5 gives 3 where a truncated 0.5 would give 0. Integer pairs wrap, so
    // 65536 * 65536 keeps 32 zero bits. A product too large for int32, such as 1e12, gives the
    // lowest int32.
    RunTable("*", RValue_MulValue,
             {
                 {N(1.5), N(4), "number", "6", ""},
                 {N(2), S("3"), "number", "6", ""},
                 {B(true), N(3), "bool", "1", ""},
                 {I(7), N(2.5), "int32", "17", ""},
                 {I(7), I(2), "int32", "14", ""},
                 {I(65536), I(65536), "int32", "0", ""},
                 {I(7), L(2), "int32", "14", ""},
                 {I(1), N(1e12), "int32", "-2147483648", ""},
                 {L(3), L(4), "int64", "12", ""},
                 {L(7), N(0.5), "int64", "3", ""},
                 {L(INT64_MAX), L(2), "int64", "-2", ""},
                 {S("a"), N(2), "string", "a", "invalid type for *= lhs=a (type=1), rhs=2 (type=0)"},
                 {A(2), N(2), "array", "{ { 2 },  }", "invalid type for *= lhs={ { 2 },  } (type=2), rhs=2 (type=0)"},
                 {K(VALUE_NULL), N(2), "null", "", "invalid type for *= lhs= (type=12), rhs=2 (type=0)"},
             });
}

TEST(RValueOperators, DivValue) {
    // An integer on the left truncates the divisor first: 7 / 2.5 becomes 7 / 2 = 3, and 7 / 0.5
    // becomes a division by zero, which is reported and leaves 7. Reals follow floating-point
    // rules instead and give inf or NaN without a message. The lowest integer divided by -1 has no
    // representable quotient, so it needs its own handling and stays as it is.
    RunTable("/", RValue_DivValue,
             {
                 {N(7), N(2), "number", "3.50", ""},
                 {N(1), N(0), "number", "inf", ""},
                 {N(0), N(0), "number", "NaN", ""},
                 {N(9), S("3"), "number", "3", ""},
                 {B(true), N(2), "bool", "1", ""},
                 {I(7), N(2.5), "int32", "3", ""},
                 {I(-7), I(2), "int32", "-3", ""},
                 {I(7), I(0), "int32", "7", "DoDiv :: Divide by zero"},
                 {I(7), N(0.5), "int32", "7", "DoDiv :: Divide by zero"},
                 {I(INT32_MIN), I(-1), "int32", "-2147483648", ""},
                 {L(-7), N(2), "int64", "-3", ""},
                 {L(7), L(0), "int64", "7", "DoDiv :: Divide by zero"},
                 {L(INT64_MIN), I(-1), "int64", "-9223372036854775808", ""},
                 {S("a"), N(2), "string", "a", "invalid type for /= lhs=a (type=1), rhs=2 (type=0)"},
                 {A(2), N(2), "array", "{ { 2 },  }", "invalid type for /= lhs={ { 2 },  } (type=2), rhs=2 (type=0)"},
             });
}

TEST(RValueOperators, IncrementAndDecrement) {
    struct StepCase {
        Maker value;
        // For kinds that cannot be stepped, both texts equal the starting value, because the
        // operator reports and changes nothing. The message prints the value as both lhs and rhs,
        // as there is no second operand.
        const char* after; // text after ++
        const char* afterDecrement;
        const char* kind;
        const char* message; // of ++; the -- message has "--"
    } cases[] = {
        {N(1.5), "2.50", "0.50", "number", ""},
        {B(false), "1", "1", "bool", ""},
        {I(INT32_MAX), "-2147483648", "2147483646", "int32", ""},
        {I(INT32_MIN), "-2147483647", "2147483647", "int32", ""},
        {L(41), "42", "40", "int64", ""},
        {S("a"), "a", "a", "string", "invalid type for ++ lhs=a (type=1), rhs=a (type=1)"},
        {A(3), "{ { 3 },  }", "{ { 3 },  }", "array",
         "invalid type for ++ lhs={ { 3 },  } (type=2), rhs={ { 3 },  } (type=2)"},
        {K(VALUE_UNDEFINED), "undefined", "undefined", "undefined",
         "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
        {P(0x20), "0x20", "0x20", "ptr", "invalid type for ++ lhs=0x20 (type=3), rhs=0x20 (type=3)"},
    };
    for (const StepCase& c : cases) {
        for (bool up : {true, false}) {
            // A step changes its value in place, so a fresh one is made for each direction. The
            // old string shows that the second parameter is overwritten.
            ScopedValue value(c.value()), old(make_string("old"));
            std::string before = OperatorTextOf(value.v);
            SCOPED_TRACE(before + (up ? " ++" : " --"));
            ErrorCapture errors;
            if (up)
                RValue_Increment(value.v, old.v);
            else
                RValue_Decrement(value.v, old.v);
            // The previous value is handed out even when the step itself is refused, so a postfix
            // expression still has a result.
            EXPECT_EQ(OperatorTextOf(old.v), before);
            EXPECT_STREQ(RValue_KindName(value.v), c.kind);
            EXPECT_EQ(OperatorTextOf(value.v), up ? c.after : c.afterDecrement);
            std::string message = c.message;
            // The operator comes before the operand texts in the message, so the first "++" found
            // is the right one to replace.
            if (!up && !message.empty()) message.replace(message.find("++"), 2, "--");
            EXPECT_EQ(errors.Only(), message);
        }
    }
}

TEST(RValueOperators, BoolKeepsItsKindHoldingTheSum) {
    ScopedValue b(make_bool(true)), result;
    // A bool stores its value in the real field, and the sum is not brought back to 0 or 1. The
    // text form hides this: the tables above print "1" for a bool that holds 2.
    RValue_AddDouble(result.v, b.v, 1.0);
    EXPECT_EQ(result->kind, VALUE_BOOL);
    EXPECT_EQ(result->real, 2.0);
    // Here b still holds 1, since the call above wrote to result, so 1 + 2 gives 3.
    RValue_AddAssign(b.v, make_real(2));
    EXPECT_EQ(b->kind, VALUE_BOOL);
    EXPECT_EQ(b->real, 3.0);
}

TEST(RValueOperators, ScalarAddition) {
    using Scalar = std::function<void(RValue&, const RValue&, const RValue&)>;
    // The right operand of these tables is read as a plain double.
    Scalar addDouble = [](RValue& r, const RValue& l, const RValue& x) { RValue_AddDouble(r, l, x.real); };
    // RunTable passes three values, so these wrappers take the plain operand from the real field.
    // The test values used with them are whole and fit an int32, so the cast loses nothing.
    Scalar addInt = [](RValue& r, const RValue& l, const RValue& x) {
        RValue_AddInt(r, l, static_cast<int32_t>(x.real));
    };
    Scalar addFloat = [](RValue& r, const RValue& l, const RValue& x) {
        RValue_AddFloat(r, l, static_cast<float>(x.real));
    };
    // Adding a plain double is silent for an array, undefined or ptr on the left: the value is
    // passed on unchanged with no message, where RValue_AddValue would report. A string still
    // reports. The right side is truncated before the sum, so 7 + -2.9 is 7 - 2 = 5.
    RunTable("value+double", addDouble,
             {
                 {N(1), N(0.5), "number", "1.50", ""},
                 {I(7), N(2.9), "int32", "9", ""},
                 {L(7), N(-2.9), "int64", "5", ""},
                 {S("a"), N(1), "string", "a", "unable to add a number to string"},
                 {A(1), N(1), "array", "{ { 1 },  }", ""},
                 {K(VALUE_UNDEFINED), N(1), "undefined", "undefined", ""},
                 {P(0x10), N(1), "ptr", "0x10", ""},
                 {Marked(4), N(1), "number", "5", ""},
             });
    RunTable("value+int", addInt,
             {
                 {N(1.25), N(2), "number", "3.25", ""},
                 {I(INT32_MAX), N(1), "int32", "-2147483648", ""},
                 {S("a"), N(1), "string", "a", "unable to add a number to string"},
             });
    // 0.25 and 1.5 are exact as floats, so narrowing them adds no rounding error to the expected
    // text.
    RunTable("value+float", addFloat,
             {
                 {N(1), N(0.25), "number", "1.25", ""},
                 {L(1), N(1.5), "int64", "2", ""},
             });
}

// A plain left operand has no kind of its own, so the result here is a number whatever stands on
// the right. The table's left value only carries the plain operand in its real field.
TEST(RValueOperators, PlainLeftForms) {
    auto asInt = [](const RValue& x) { return static_cast<int32_t>(x.real); };
    RunTable("int+value", [&](RValue& r, const RValue& l, const RValue& x) { RValue_AddIntPlusValue(r, asInt(l), x); },
             {
                 {N(1), S("2"), "number", "3", ""},
                 {N(1), I(2), "number", "3", ""},
                 {N(1), A(4), "number", "5", ""},
                 {N(1), K(VALUE_NULL), "number", "1", "REAL argument incorrect type 12"},
             });
    // Subtraction depends on the order of its operands: 10 - 20 must give -10, which a swapped
    // pair would turn into 10.
    RunTable("int-value", [&](RValue& r, const RValue& l, const RValue& x) { RValue_SubIntMinusValue(r, asInt(l), x); },
             {
                 {N(10), S("3"), "number", "7", ""},
                 {N(10), L(20), "number", "-10", ""},
             });
    RunTable("double-value",
             [](RValue& r, const RValue& l, const RValue& x) { RValue_SubDoubleMinusValue(r, l.real, x); },
             {
                 {N(0.5), I(2), "number", "-1.50", ""},
                 {N(0.5), B(true), "number", "-0.50", ""},
             });
    RunTable("int*value", [&](RValue& r, const RValue& l, const RValue& x) { RValue_MulIntByValue(r, asInt(l), x); },
             {
                 {N(3), S("2"), "number", "6", ""},
                 {N(3), I(2), "number", "6", ""},
             });
    RunTable("double*value", [](RValue& r, const RValue& l, const RValue& x) { RValue_MulDoubleByValue(r, l.real, x); },
             {
                 {N(0.5), B(true), "number", "0.50", ""},
             });
    // The text "0" converts to 0 and the division runs in floating point, so the result is inf and
    // the divide by zero message of the integer kinds does not appear.
    RunTable("double/value", [](RValue& r, const RValue& l, const RValue& x) { RValue_DivDoubleByValue(r, l.real, x); },
             {
                 {N(1), I(4), "number", "0.25", ""},
                 {N(1), S("0"), "number", "inf", ""},
             });
}

TEST(RValueOperators, ValueWithPlainRightForms) {
    // The value is on the left again, so its kind is kept, and the plain operand appears in an
    // error as a number: rhs=2 (type=0).
    RunTable("value-int",
             [](RValue& r, const RValue& l, const RValue& x) { RValue_SubInt(r, l, static_cast<int32_t>(x.real)); },
             {
                 {I(7), N(2), "int32", "5", ""},
                 {N(7), N(2), "number", "5", ""},
                 {S("a"), N(2), "string", "a", "invalid type for -= lhs=a (type=1), rhs=2 (type=0)"},
             });
    RunTable("value-double",
             [](RValue& r, const RValue& l, const RValue& x) { RValue_SubValueMinusDouble(r, l, x.real); },
             {
                 {L(7), N(2.5), "int64", "5", ""},
             });
    // An array on the left is reported here, unlike in the addition of a plain double, which
    // passes it through in silence.
    RunTable("value*int",
             [](RValue& r, const RValue& l, const RValue& x) { RValue_MulByInt(r, l, static_cast<int32_t>(x.real)); },
             {
                 {I(7), N(2), "int32", "14", ""},
                 {A(1), N(2), "array", "{ { 1 },  }", "invalid type for *= lhs={ { 1 },  } (type=2), rhs=2 (type=0)"},
             });
    // The product is truncated and not the plain operand, as in RValue_MulValue: 17.5 gives 17,
    // where 7 * 2 would give 14.
    RunTable("value*double", [](RValue& r, const RValue& l, const RValue& x) { RValue_MulByDouble(r, l, x.real); },
             {
                 {I(7), N(2.5), "int32", "17", ""},
             });
    // The int32 rules hold although the divisor arrives as a double: 7 / 2 is 3 and a zero divisor
    // is reported, with the left value kept.
    RunTable("value/double", [](RValue& r, const RValue& l, const RValue& x) { RValue_DivByDouble(r, l, x.real); },
             {
                 {I(7), N(2), "int32", "3", ""},
                 {N(7), N(2), "number", "3.50", ""},
                 {I(7), N(0), "int32", "7", "DoDiv :: Divide by zero"},
             });
}

TEST(RValueOperators, CompoundAssignmentOnStrings) {
    ScopedValue left(make_string("ab")), right(make_string("cd"));
    RefString* old = left->str;
    // The extra reference keeps the old block readable after left has let go of it. The count then
    // goes from 2 to 1, and RefString_Release at the end drops this last one.
    ++old->refCount; // watch the old block
    RValue_AddAssign(left.v, right.v);
    EXPECT_STREQ(RValue_GetText(left.v), "abcd");
    // Joining builds a new block instead of extending the old one, so another variable sharing the
    // old text does not see it change.
    EXPECT_NE(left->str, old);
    EXPECT_EQ(old->refCount, 1) << "the old block lost the left's reference";
    RefString_Release(old);
}

TEST(RValueOperators, ResultMayBeAnOperand) {
    ScopedValue a(make_string("ab")), b(make_string("cd"));
    // The result is also the left operand, so the joined text must be complete before the old
    // result is released. Freeing first would destroy "ab" before it was read.
    RValue_AddValue(a.v, a.v, b.v);
    EXPECT_STREQ(RValue_GetText(a.v), "abcd");
    // Now the result is the right operand: "abcd" joined with "cd" must give "abcdcd", which needs
    // the old b until the join is done.
    RValue_AddValue(b.v, a.v, b.v);
    EXPECT_STREQ(RValue_GetText(b.v), "abcdcd");
    ScopedValue n(make_real(2));
    // One variable serves as both operands and the result, so both factors must be read before the
    // product is stored: 2 * 2 = 4.
    RValue_MulValue(n.v, n.v, n.v);
    EXPECT_EQ(n->real, 4.0);
}
