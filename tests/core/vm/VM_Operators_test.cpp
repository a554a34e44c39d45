// The interpreter's operators over every kind of operand, beside the compiled code's operators
// on the same values: where the two families follow the same rule they give the same result;
// where their rules differ (the compiled family keeps the left operand's kind, the
// interpreter's decides by the pair) the table says so.
#include "core/Value_Model.h"
#include "core/Value_TestSupport.h"
#include "core/vm/VM_TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vm_test;

namespace {

// What a run (or a compiled operator) must give.
struct Outcome {
    uint32_t kind;     // VALUE_UNSET: an error
    double number;     // number and bool kinds
    int64_t integer;   // int32 and int64 kinds
    const char* text;  // strings
    const char* error; // the message
};
Outcome Num(double n) {
    return {VALUE_REAL, n, 0, nullptr, nullptr};
}
Outcome I32(int32_t n) {
    return {VALUE_INT32, 0, n, nullptr, nullptr};
}
Outcome I64(int64_t n) {
    return {VALUE_INT64, 0, n, nullptr, nullptr};
}
Outcome Boolean(double n) {
    return {VALUE_BOOL, n, 0, nullptr, nullptr};
}
Outcome Str(const char* text) {
    return {VALUE_STRING, 0, 0, text, nullptr};
}
Outcome Fails(const char* message) {
    return {VALUE_UNSET, 0, 0, nullptr, message};
}

::testing::AssertionResult Matches(const RValue& value, const std::string& error, const Outcome& expected) {
    // For an expected error only the message counts and the value is ignored. A run that raised
    // nothing has an empty message, so it fails here too.
    if (expected.kind == VALUE_UNSET) {
        if (error == expected.error) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "error \"" << error << "\", expected \"" << expected.error << "\"";
    }
    // An unexpected error is reported before the kind, since the value of a failed run says
    // nothing.
    if (!error.empty()) return ::testing::AssertionFailure() << "unexpected error \"" << error << "\"";
    if (RValue_Kind(value) != expected.kind)
        return ::testing::AssertionFailure() << "kind " << RValue_Kind(value) << ", expected " << expected.kind;
    switch (expected.kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The comparison is exact, without the interpreter's epsilon, so tables must give results
        // a double holds exactly or computes the same way. NaN needs its own test because it is
        // unequal to itself. Bools are compared through the same real field, which is how a bool
        // of -2 or 3 can be expected.
        if (value.real == expected.number || (std::isnan(value.real) && std::isnan(expected.number)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "number " << value.real << ", expected " << expected.number;
    case VALUE_INT32:
        if (value.i32 == expected.integer) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "int32 " << value.i32 << ", expected " << expected.integer;
    case VALUE_INT64:
        if (value.i64 == expected.integer) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "int64 " << value.i64 << ", expected " << expected.integer;
    default:
        if (TextOf(value) == expected.text) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "text \"" << TextOf(value) << "\", expected \"" << expected.text << "\"";
    }
}

// Values the programs read from the globals g0 .. g11.
class Operators : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        // The operands by index: g0 to g2 hold 7.5 and 7 as int32 and int64, g3 "ab", g4 true, g5
        // undefined, g6 an array, g7 to g9 hold 2 as real, int32 and int64, g10 "cd" and g11 2.5.
        // The tables refer to them by number, so changing the order changes the meaning of the
        // tests.
        const RValue values[] = {make_real(7.5),  make_int32(7),    make_int64(7),     make_string("ab"),
                                 make_bool(true), make_undefined(), make_array(),      make_real(2),
                                 make_int32(2),   make_int64(2),    make_string("cd"), make_real(2.5)};
        for (int i = 0; i < 12; ++i) {
            RValue_Assign(*global->GetSlotRef(i), values[i]);
            // The table is const, so its own hold on a string or array is given up through this
            // second RValue, leaving the global as the holder.
            RValue copy = values[i];
            RValue_Free(copy);
            // Programs name a variable by its id, which starts at kSlot0, while GetSlotRef counts
            // slots from 0; both reach the same global.
            symbols.variables["g" + std::to_string(i)] = kSlot0 + i;
        }
    }
    // The RValue still belongs to the global, so callers must not free it.
    RValue Global(int i) { return *global->GetSlotRef(i); }

    // Runs a program and checks its result.
    void Check(const std::string& program, const Outcome& expected) {
        SCOPED_TRACE(program);
        Held result(RunText(program));
        EXPECT_TRUE(Matches(result.v, Error(), expected));
    }
};

// One pair of operands with the outcome each family must give. The operator's name picks the
// compiled function and is also pasted into the bytecode.
struct SharedCase {
    int left, right; // globals
    const char* op;  // add sub mul div
    Outcome compiled;
    Outcome bytecode;
};

} // namespace

TEST_F(Operators, ValueOperandsThroughBothOperatorFamilies) {
    // In the rows that differ, int32 7 + 2.5 is 9 in compiled code, which cuts the sum back to
    // int32, and 9.5 in bytecode. int32 7 - int64 2 stays int32 in the first and widens to int64
    // in the second. true + 2 is a bool holding 3 in compiled code and a plain number in bytecode.
    const SharedCase cases[] = {
        // The same rule in both families.
        {0, 7, "add", Num(9.5), Num(9.5)},
        {0, 7, "sub", Num(5.5), Num(5.5)},
        {0, 7, "mul", Num(15), Num(15)},
        {0, 7, "div", Num(3.75), Num(3.75)},
        {1, 8, "add", I32(9), I32(9)},
        {1, 8, "sub", I32(5), I32(5)},
        {1, 8, "mul", I32(14), I32(14)},
        {1, 8, "div", I32(3), I32(3)},
        {2, 9, "add", I64(9), I64(9)},
        {2, 9, "mul", I64(14), I64(14)},
        {2, 9, "div", I64(3), I64(3)},
        {0, 8, "sub", Num(5.5), Num(5.5)},
        {3, 10, "add", Str("abcd"), Str("abcd")},
        // The rules differ: compiled code keeps the left operand's kind.
        {1, 11, "add", I32(9), Num(9.5)},
        {1, 11, "mul", I32(17), Num(17.5)},
        {1, 9, "sub", I32(5), I64(5)},
        {4, 7, "add", Boolean(3), Num(3)},
        {3, 7, "add", Fails("unable to add a number to string"), Fails("DoAdd :: Execution Error")},
        {5, 7, "add", Fails("invalid type for += lhs=undefined (type=5), rhs=2 (type=0)"),
         Fails("DoAdd :2: undefined value")},
        {6, 7, "sub", Fails("invalid type for -= lhs={  } (type=2), rhs=2 (type=0)"),
         Fails("DoSub :2: illegal array use")},
    };
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " g" + std::to_string(c.left) + " g" + std::to_string(c.right));
        // Compiled code.
        ErrorCapture errors;
        RValue compiled = make_undefined();
        const RValue left = Global(c.left), right = Global(c.right);
        const std::string op = c.op;
        if (op == "add") RValue_AddValue(compiled, left, right);
        if (op == "sub") RValue_SubValue(compiled, left, right);
        if (op == "mul") RValue_MulValue(compiled, left, right);
        if (op == "div") RValue_DivValue(compiled, left, right);
        // Only the first captured message is compared.
        EXPECT_TRUE(Matches(compiled, errors.Messages().empty() ? "" : errors.Messages().front(), c.compiled));
        // Freed before the bytecode half, since an addition of two strings leaves a string here.
        RValue_Free(compiled);
        // Bytecode.
        Held result(RunText("push.g.v g" + std::to_string(c.left) + "\npush.g.v g" + std::to_string(c.right) + "\n" +
                            op + ".v.v\nret.v"));
        EXPECT_TRUE(Matches(result.v, Error(), c.bytecode));
    }
}

TEST_F(Operators, ARepeatedTextIsBuiltInTheBlockItsStringKeeps) {
    // 2,000,000 times "ab" is built in one block of the memory manager; when no block of that
    // size can be made the instruction stops with its error: the text is never held twice at
    // once, and a block that cannot be made never gives an empty text as though the product had
    // been made.
    const std::string program = "push.i 2000000\npush.s \"ab\"\nmul.s.i\nconv.s.v\nret.v";
    Held made(RunText(program));
    // An assertion rather than an expectation: after an error there is no text to look into.
    ASSERT_EQ(Error(), "");
    const std::string text = vm_test::TextOf(made.v);
    ASSERT_EQ(text.size(), 4000000u);
    // These look for any foreign character and for two neighbouring a's, which a badly joined
    // repetition would leave.
    EXPECT_EQ(text.find_first_not_of("ab"), std::string::npos);
    EXPECT_EQ(text.find("aa"), std::string::npos);
    // Blocks of the interpreter's own (its stack) stay below the ceiling.
    MemoryManager::SetLargeBlockCeiling(3000000);
    Held refused(RunText(program));
    // The ceiling is lifted before the check, so a failure cannot leave it in place for later
    // tests.
    MemoryManager::SetLargeBlockCeiling(0);
    EXPECT_EQ(Error(), "DoMul :: no memory for a repeated string of 4000000 bytes");
}

// The suffix names the top item first: sub.d.i takes a double on the right and an int on the left.
// The conversion at the end must name the type the operator left on the stack, so it checks the
// item's width as well. conv.i.v turns an int item into a real value, which is why int results are
// expected as Num.
TEST_F(Operators, TypedOperandsGiveTheirPairsWidth) {
    struct Case {
        const char* program;
        Outcome outcome;
    };
    // Integer overflow wraps: 2147483647 + 1 is -2147483648, and -2147483648 / -1 stays
    // -2147483648. A zero divisor is an error between ints but gives infinity between doubles. A
    // string is repeated only when it is on top with the count below it; the count is truncated,
    // so 0.9 gives no copies, and the opposite order is refused. Bool and float items are refused
    // beside a double.
    const Case cases[] = {
        // Two ints stay an int item (conv.i.v accepts only an int item); wrapping.
        {"push.i 2147483647\npush.e 1\nadd.i.i\nconv.i.v\nret.v", Num(-2147483648.0)},
        {"push.i -2147483648\npush.e -1\ndiv.i.i\nconv.i.v\nret.v", Num(-2147483648.0)},
        {"push.e 7\npush.d 2\nsub.d.i\nconv.d.v\nret.v", Num(5)},
        {"push.l 9223372036854775807\npush.e 1\nadd.i.l\npop.v.l global.g0\npush.g.v g0\nret.v", I64(INT64_MIN)},
        {"push.e 7\npush.v global.g11\nmul.v.i\nret.v", Num(17.5)},
        {"push.b true\npush.d 1\nadd.d.b\nret.v", Fails("DoAdd :: Execution Error")},
        {"push.f 1.5\npush.d 1\nadd.d.f\nret.v", Fails("DoAdd :: Execution Error")},
        {"push.d 1\npush.s \"x\"\nsub.s.d\nret.v", Fails("DoSub :: Execution Engine - Cannot operate on string type")},
        {"push.v global.g3\npush.d 1\nsub.d.v\nret.v",
         Fails("DoSub :: Execution Engine - Cannot operate on string type")},
        {"push.v global.g3\npush.d 1\ndiv.d.v\nret.v",
         Fails("DoDiv :2: Execution Engine - Cannot operate on string type")},
        {"push.d 1\npush.v global.g3\ndiv.v.d\nret.v",
         Fails("DoDiv :1: Execution Engine - Cannot operate on string type")},
        {"push.s \"ab\"\npush.s \"cd\"\nadd.s.s\nconv.s.v\nret.v", Str("abcd")},
        {"push.e 3\npush.s \"ab\"\nmul.s.i\nconv.s.v\nret.v", Str("ababab")},
        {"push.d 0.9\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", Str("")},
        {"push.s \"ab\"\npush.e 3\nmul.i.s\nret.v", Fails("DoMul :: Execution Error")},
        {"push.v global.g6\npush.e 3\nmul.i.v\nret.v", Fails("DoMul :2: Variable is malformed")},
        {"push.e 3\npush.v global.g6\nmul.v.i\nret.v", Fails("DoMul :1: illegal array use")},
        {"push.e 1\npush.e 0\ndiv.i.i\nret.v", Fails("DoDiv :: Divide by zero")},
        {"push.d 1\npush.d 0\ndiv.d.d\nconv.d.v\nret.v", Num(INFINITY)},
    };
    for (const Case& c : cases) Check(c.program, c.outcome);
}

// rem gives the whole quotient and mod the remainder. The item rem leaves has the right operand's
// type: rem.i.l ends as an int and rem.l.i as an int64.
TEST_F(Operators, IntegerDivisionAndRemainder) {
    struct Case {
        const char* program;
        Outcome outcome;
    };
    // rem truncates both operands before dividing: 7.5 and 2.9 become 7 / 2 = 3, where dividing
    // first would give 2. For the same reason a divisor of 0.5 counts as zero. mod keeps
    // fractions, so 5.5 mod 2 is 1.5, and takes the sign of the left operand, so -7 mod 3 is -1.
    // It refuses a double divisor as small as 0.00000000001 as a zero.
    const Case cases[] = {
        {"push.e 7\npush.e 2\nrem.i.i\nconv.i.v\nret.v", Num(3)},
        {"push.e -7\npush.e 2\nrem.i.i\nconv.i.v\nret.v", Num(-3)},
        {"push.d 7.5\npush.d 2.9\nrem.d.d\nconv.d.v\nret.v", Num(3)},
        {"push.e 5\npush.d 0.5\nrem.d.i\nret.v", Fails("DoRem :: Divide by zero")},
        {"push.e 7\npush.d 2.9\nrem.d.i\nconv.d.v\nret.v", Num(3)},
        {"push.l 7\npush.e 2\nrem.i.l\nconv.i.v\nret.v", Num(3)},
        {"push.e 7\npush.l 2\nrem.l.i\npop.v.l global.g0\npush.g.v g0\nret.v", I64(3)},
        {"push.e 5\npush.e 0\nrem.i.i\nret.v", Fails("DoRem :: Divide by zero")},
        {"push.i -2147483648\npush.e -1\nrem.i.i\nconv.i.v\nret.v", Num(-2147483648.0)},
        {"push.e 5\npush.e 0\nmod.i.i\nret.v", Fails("DoMod :: Divide by zero")},
        {"push.d 5.5\npush.e 2\nmod.i.d\nconv.d.v\nret.v", Num(1.5)},
        {"push.e -7\npush.e 3\nmod.i.i\nconv.i.v\nret.v", Num(-1)},
        {"push.i -2147483648\npush.e -1\nmod.i.i\nconv.i.v\nret.v", Num(0)},
        {"push.d 5\npush.d 0.00000000001\nmod.d.d\nret.v", Fails("DoMod :: Divide by zero")},
        {"push.l -7\npush.l 3\nmod.l.l\npop.v.l global.g0\npush.g.v g0\nret.v", I64(-1)},
    };
    for (const Case& c : cases) Check(c.program, c.outcome);
}

// Doubles are truncated to integers for the bit operation and the result goes back to a double:
// 12.9 and 10 is 12 & 10 = 8. Bools pair with each other, but beside a double only the and row is
// accepted, and an int beside a bool is refused.
TEST_F(Operators, BitwiseAndShifts) {
    struct Case {
        const char* program;
        Outcome outcome;
    };
    // Int shifts work on 32 bits: a count of 33 acts as 1, so 1 becomes 2. With a double operand
    // the shift is wider, and 1 shifted by 40 gives 1099511627776. shr keeps the sign, -8 giving
    // -4, unless the instruction carries top; then the bits move as unsigned and give 2147483644.
    const Case cases[] = {
        {"push.e 12\npush.e 10\nand.i.i\nconv.i.v\nret.v", Num(8)},
        {"push.e 12\npush.e 10\nor.i.i\nconv.i.v\nret.v", Num(14)},
        {"push.e 12\npush.e 10\nxor.i.i\nconv.i.v\nret.v", Num(6)},
        {"push.d 12.9\npush.e 10\nand.i.d\nconv.d.v\nret.v", Num(8)},
        {"push.b true\npush.b false\nor.b.b\nconv.b.v\nret.v", Boolean(1)},
        {"push.b true\npush.b true\nxor.b.b\nconv.b.v\nret.v", Boolean(0)},
        {"push.b true\npush.d 3\nand.d.b\nconv.d.v\nret.v", Num(1)},
        {"push.b true\npush.d 3\nxor.d.b\nret.v", Fails("DoXor :: Execution Error")},
        {"push.b true\npush.e 3\nand.i.b\nret.v", Fails("DoAnd :: Execution Error")},
        {"push.v global.g3\npush.e 3\nand.i.v\nret.v",
         Fails("DoAnd :2: Execution Engine - Cannot operate on string type")},
        {"push.e 1\npush.e 33\nshl.i.i\nconv.i.v\nret.v", Num(2)},
        {"push.e -8\npush.e 1\nshr.i.i\nconv.i.v\nret.v", Num(-4)},
        {"push.e -8\npush.e 1\nshr.i.i top\nconv.i.v\nret.v", Num(2147483644)},
        {"push.e 1\npush.d 3\nshl.d.i\nconv.d.v\nret.v", Num(8)},
        {"push.d 1\npush.e 40\nshl.i.d\nconv.d.v\nret.v", Num(1099511627776.0)},
        {"push.e 1\npush.v global.g6\nshl.v.i\nret.v", Fails("DoShl :: illegal array use")},
        {"push.v global.g6\npush.e 1\nshl.i.v\nret.v", Fails("DoShl :2: illegal array use")},
    };
    for (const Case& c : cases) Check(c.program, c.outcome);
}

// The same operand can give different results as a typed item and as a value. not on a bool item
// is logical and gives false for true, while on a bool value it flips the bits of 1 and gives -2,
// still of kind bool.
TEST_F(Operators, NegAndNot) {
    struct Case {
        const char* program;
        Outcome outcome;
    };
    // Values keep their kind through both operators: the int32 7 becomes the int32 -8 under not,
    // and the int64 7 becomes the int64 -7 under neg. A double is truncated before its bits flip,
    // so 5.7 gives -6. Negating -2147483648 wraps back to itself.
    const Case cases[] = {
        {"push.v global.g4\nnot.v\nret.v", Boolean(-2)},
        {"push.b true\nnot.b\nconv.b.v\nret.v", Boolean(0)},
        {"push.e 5\nnot.i\nconv.i.v\nret.v", Num(-6)},
        {"push.d 5.7\nnot.d\nconv.d.v\nret.v", Num(-6)},
        {"push.v global.g1\nnot.v\nret.v", I32(-8)},
        {"push.v global.g3\nnot.v\nret.v", Fails("DoNot :: Execution Engine - Cannot operate on string type")},
        {"push.v global.g6\nnot.v\nret.v", Fails("DoNot :: illegal array use")},
        {"push.v global.g5\nnot.v\nret.v", Fails("DoNot :: Malformed variable")},
        {"push.v global.g0\nneg.v\nret.v", Num(-7.5)},
        {"push.v global.g4\nneg.v\nret.v", Boolean(-1)},
        {"push.v global.g2\nneg.v\nret.v", I64(-7)},
        {"push.i -2147483648\nneg.i\nconv.i.v\nret.v", Num(-2147483648.0)},
        {"push.s \"x\"\nneg.s\nret.v", Fails("DoNeg :: Execution Engine - Cannot operate on string type")},
        {"push.v global.g5\nneg.v\nret.v", Fails("DoNeg :1: undefined value")},
    };
    for (const Case& c : cases) Check(c.program, c.outcome);
}

// Each row runs once for every comparison, so it also checks that the relations not listed are
// false.
TEST_F(Operators, ComparisonsUseTheEpsilonAndOrderTexts) {
    struct Case {
        const char* left;
        const char* right;
        const char* types; // first (right) then second (left)
        const char* kinds; // which of lt le eq ne ge gt hold
    };
    // Doubles 0.00000000001 apart are equal, 0.001 apart are not. A string beside a number, or
    // undefined beside 0, has no order: only ne holds. Two undefined values are equal, and so is
    // an array with itself.
    const Case cases[] = {
        {"push.d 1", "push.d 1.00000000001", "d.d", "le eq ge"},
        {"push.d 1", "push.d 1.001", "d.d", "lt le ne"},
        {"push.i 2147483647", "push.e -1", "i.i", "ne ge gt"}, // no wrap-around of the difference
        {"push.l 9223372036854775807", "push.e -1", "i.l", "ne ge gt"},
        {"push.s \"abc\"", "push.s \"abd\"", "s.s", "lt le ne"},
        {"push.s \"b\"", "push.s \"abc\"", "s.s", "ne ge gt"},
        {"push.s \"abc\"", "push.d 3", "d.s", "ne"},
        {"push.v global.g5", "push.v global.g5", "v.v", "le eq ge"},
        {"push.v global.g5", "push.d 0", "d.v", "ne"},
        {"push.b true", "push.d 0.7", "d.b", "le eq ge"}, // 1 - 0.7 truncates to 0
        {"push.b true", "push.s \"\"", "s.b", "le eq ge"},
        {"push.v global.g6", "push.v global.g6", "v.v", "le eq ge"},
        {"push.v global.g3", "push.s \"ab\"", "s.v", "le eq ge"},
    };
    const char* const kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    for (const Case& c : cases) {
        for (const char* kind : kinds) {
            // Blanks around both the list and the name make the search match whole words only.
            const bool expected =
                std::string(" ").append(c.kinds).append(" ").find(std::string(" ") + kind + " ") != std::string::npos;
            const std::string program =
                std::string(c.left) + "\n" + c.right + "\nset." + c.types + " " + kind + "\nconv.b.v\nret.v";
            Check(program, Boolean(expected ? 1 : 0));
        }
    }
    // Kind 0 names no relation and gives false, even though 7.5 against 1 would satisfy ne, ge and
    // gt.
    Check("push.v global.g0\npush.d 1\nset.d.v 0\nconv.b.v\nret.v", Boolean(0));
}

// The first letter is the type taken from the stack and the second the type left there; a final
// conversion to v makes the result returnable.
TEST_F(Operators, Conversions) {
    struct Case {
        const char* program;
        Outcome outcome;
    };
    // Doubles are cut toward zero for integers, -2.7 giving -2, but become true only above one
    // half. int64 to int keeps the low 32 bits: 5000000000 - 4294967296 = 705032704. Strings give
    // their leading number and ignore the rest, and only the lowercase "true" row reads as true.
    // conv.v.v is not a plain copy: an int32 value comes out as a real, while an int64 stays as it
    // is.
    const Case cases[] = {
        {"push.d 2.7\nconv.d.i\nconv.i.v\nret.v", Num(2)},
        {"push.d -2.7\nconv.d.l\nconv.l.v\nret.v", I64(-2)},
        {"push.d 0.5\nconv.d.b\nconv.b.v\nret.v", Boolean(0)},
        {"push.d 0.51\nconv.d.b\nconv.b.v\nret.v", Boolean(1)},
        {"push.d 0.1\nconv.d.f\nconv.f.v\nret.v", Num(static_cast<double>(0.1f))},
        {"push.d 2.5\nconv.d.s\nconv.s.v\nret.v", Str("2.5")},
        {"push.e -3\nconv.i.s\nconv.s.v\nret.v", Str("-3")},
        {"push.l 5000000000\nconv.l.i\nconv.i.v\nret.v", Num(705032704)},
        {"push.l 5000000000\nconv.l.v\nret.v", I64(5000000000)},
        {"push.b true\nconv.b.s\nconv.s.v\nret.v", Str("true")},
        {"push.s \"12.5abc\"\nconv.s.d\nconv.d.v\nret.v", Num(12.5)},
        {"push.s \"-42x\"\nconv.s.l\nconv.l.v\nret.v", I64(-42)},
        {"push.s \"true\"\nconv.s.b\nconv.b.v\nret.v", Boolean(1)},
        {"push.s \"True\"\nconv.s.b\nconv.b.v\nret.v", Boolean(0)},
        {"push.v global.g1\nconv.v.v\nret.v", Num(7)},
        {"push.v global.g2\nconv.v.v\nret.v", I64(7)},
        {"push.v global.g3\nconv.v.s\nconv.s.v\nret.v", Str("ab")},
        {"push.v global.g5\nconv.v.s\nconv.s.v\nret.v", Str("false")},
        {"push.v global.g6\nconv.v.d\nret.v", Fails("DoConv :1: illegal array use")},
        {"push.e 9\nconv.i.v\nret.v", Num(9)},
    };
    for (const Case& c : cases) Check(c.program, c.outcome);
}
