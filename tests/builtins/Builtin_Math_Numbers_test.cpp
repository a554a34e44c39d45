// Number built-ins in double precision: rounding halves to even, the domain reports, the
// selection built-ins returning the chosen argument itself, the epsilon and the conversions.
#include "builtins/Builtin_TestSupport.h"

#include "builtins/Builtin_Direct_Math.h"
#include "core/Value_Convert.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {
class MathNumbers : public BuiltinTest {
protected:
    // The epsilon is a global that outlives a test. Without this reset the last value set by the
    // Epsilon test, 0.999, would carry over into whichever test runs next in the process.
    void TearDown() override { g_MathEpsilon = 1e-10; }
};
} // namespace

// Some rows fix choices that are easy to change by accident. An even-sized median takes the upper
// middle, so 1, 2, 3, 4 gives 3 and not 2.5. Clamp applies the lower bound first and the upper one
// last: 5 with bounds 10 and 0 rises to 10, then drops to 0. Lerp does not limit its amount, so
// 1.5 between 0 and 10 gives 15. Round goes through the 32-bit range, and 3e9 and -3e9 both end at
// its minimum.
TEST_F(MathNumbers, Table) {
    ExpectNumbers(call, {
                            {"round", {2.5}, 2},
                            {"round", {3.5}, 4},
                            {"round", {-2.5}, -2},
                            {"round", {3e9}, -2147483648.0},
                            {"round", {-3e9}, -2147483648.0},
                            {"round", {0.49999999999999994}, 0},
                            {"sign", {0}, 0},
                            {"sign", {-0.0}, 0},
                            {"sign", {-3}, -1},
                            {"sign", {0.1}, 1},
                            {"floor", {-1.5}, -2},
                            {"ceil", {-1.5}, -1},
                            {"frac", {-1.25}, -0.25},
                            {"frac", {2.75}, 0.75},
                            {"abs", {-3}, 3},
                            {"sqr", {-3}, 9},
                            {"sqrt", {16}, 4},
                            {"exp", {0}, 1},
                            {"ln", {1}, 0},
                            {"log2", {8}, 3},
                            {"log10", {1000}, 3},
                            {"power", {2, 10}, 1024},
                            {"logn", {2, 8}, 3},
                            {"mean", {1, 2, 3, 4}, 2.5},
                            {"mean", {}, 0},
                            {"median", {1, 2, 3, 4}, 3},
                            {"median", {3, 1, 2}, 2},
                            {"median", {}, 0},
                            {"clamp", {5, 10, 0}, 0},
                            {"clamp", {5, 0, 10}, 5},
                            {"clamp", {-1, 0, 10}, 0},
                            {"lerp", {0, 10, 1.5}, 15},
                            {"lerp", {2, 4, 0.5}, 3},
                            {"max", {}, 0},
                            {"min", {}, 0},
                            {"max", {1, 3, 2}, 3},
                            {"min", {4, -1, 7}, -1},
                            {"min3", {4, -1, 7}, -1},
                            {"max3", {4, -1, 7}, 7},
                            // Too few arguments: the default result, nothing read past the call's own.
                            {"abs", {}, 0},
                            {"clamp", {1, 2}, 0},
                            {"power", {2}, 0},
                            {"lerp", {}, 0},
                        });
    // Positive and negative zero compare equal, so the table cannot tell them apart. The sign bit
    // shows that -0.4 rounds to plain 0.
    EXPECT_FALSE(std::signbit(call.Number("round", {N(-0.4)})));
    // This also covers the rows with too few arguments: they give 0 without raising an error.
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MathNumbers, DomainReportsLeaveZero) {
    EXPECT_EQ(call.Number("sqrt", {N(-1)}), 0);
    EXPECT_TRUE(LastReportHas("Cannot apply sqrt to negative number.")) << Error_LastText();
    // Cleared so that the empty text expected below proves that the root of -0.0 made no report of
    // its own.
    Error_SetLastText("");
    // Negative zero is not less than zero, so it passes the domain check, and the IEEE square root
    // keeps its sign.
    const double root = call.Number("sqrt", {N(-0.0)});
    EXPECT_EQ(root, 0);
    EXPECT_TRUE(std::signbit(root));
    EXPECT_STREQ(Error_LastText(), "");
    // Improper arguments elsewhere are not tested: the library's infinities and NaN.
    EXPECT_EQ(call.Number("ln", {N(0)}), -std::numeric_limits<double>::infinity());
    // The base comes first, as in logn(2, 8) = 3, so base 1 means dividing by ln 1 = 0. Either NaN
    // or an infinity is accepted. The second half reads the result of the call already made on the
    // left.
    EXPECT_TRUE(std::isnan(call.Number("logn", {N(1), N(5)})) || std::isinf(call.Result().real));
    EXPECT_STREQ(Error_LastText(), "");
}

TEST_F(MathNumbers, MinAndMaxReturnTheChosenArgumentItself) {
    // Ties keep the earlier argument: max(1, 3 as int32, 3) is the int32.
    RValue& tie = call("max", {N(1), make_int32(3), N(3)});
    // The kind is what matters: a result rebuilt from the compared number would come back as a
    // real with the same value 3.
    EXPECT_EQ(tie.kind, VALUE_INT32);
    EXPECT_EQ(tie.i32, 3);
    // The comparison is numeric, 2 against 3, yet the winner comes back as the string it was
    // passed as.
    EXPECT_EQ(call.Text("min", {S("2"), N(3)}), "2");
    EXPECT_EQ(call.Number("min", {S("5"), N(3)}), 3);
    // A string that is no number neither wins nor loses when it stands first.
    EXPECT_EQ(call.Text("min", {S("abc"), N(1)}), "abc");
    // In second place the same string does not displace the 1 before it, so with such a string the
    // order of the arguments decides the result.
    EXPECT_EQ(call.Number("max", {N(1), S("abc")}), 1);
    // The fast entries select the same way.
    RValue a = make_real(2), b = make_int32(2), c = make_real(-5), out = make_undefined();
    // The real 2 stands before the int32 2, so the kind check below shows that the fast entry also
    // keeps the earlier of two equal arguments.
    RValue* values[] = {&a, &b, &c};
    EXPECT_EQ(Direct_max(&out, 3, values), &out);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.real, 2);
    Direct_min(&out, 3, values);
    EXPECT_EQ(out.real, -5);
    // The result still holds -5 from the call before, so reading 0 afterwards proves that a count
    // of zero writes the result instead of leaving it alone.
    Direct_min(&out, 0, values);
    EXPECT_EQ(out.real, 0);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MathNumbers, Epsilon) {
    EXPECT_EQ(call.Number("math_get_epsilon"), 1e-10);
    // Only values strictly between 0 and 1 are kept as given. Zero, one and a negative number all
    // end at 1e-11, which is smaller than the starting value of 1e-10.
    const struct {
        double set;
        double after;
    } cases[] = {{0, 1e-11}, {1, 1e-11}, {-0.5, 1e-11}, {0.001, 0.001}, {0.999, 0.999}};
    for (const auto& c : cases) {
        call("math_set_epsilon", {N(c.set)});
        EXPECT_EQ(call.Number("math_get_epsilon"), c.after) << c.set;
    }
}

TEST_F(MathNumbers, Conversions) {
    // This conversion takes the leading number and ignores the rest, unlike the numeric arguments
    // of other built-ins, where the same text gives NaN.
    EXPECT_EQ(call.Number("real", {S("12abc")}), 12);
    EXPECT_EQ(call.Number("real", {make_undefined()}), 0);
    // 2 to the power 40 does not fit in 32 bits but is exact as a double, so a detour through
    // int32 would show.
    EXPECT_EQ(call.Number("real", {make_int64(1LL << 40)}), 1099511627776.0);
    RValue oddNaN = make_real(0);
    // Writes the bit pattern of a quiet NaN with a payload over the real. NaN never equals itself,
    // so the next check compares bits, and the payload has to come through unchanged.
    oddNaN.i64 = 0x7FF8000000000123LL;
    EXPECT_EQ(std::bit_cast<uint64_t>(call.Number("real", {oddNaN})), 0x7FF8000000000123ull);
    // An array gives its element [0]; an empty one 0, and it stays empty.
    ScopedValue empty(make_array());
    // A copy is passed so that the original array can still be inspected after the call. Its row
    // count shows that reading element 0 did not create it.
    EXPECT_EQ(call.Number("real", {RValue_Copy(empty.v)}), 0);
    EXPECT_EQ(empty.v.arr->rowCount, 0);
    EXPECT_TRUE(errors.Messages().empty());
    // Both calls run before the check, so the two messages are compared in order. The one for null
    // carries the number of the kind, not a name.
    call("real", {make_unset()});
    call("real", {make_null()});
    EXPECT_EQ(errors.Messages(),
              (std::vector<std::string>{"REAL argument is unset", "REAL argument incorrect type 12"}));

    RValue& big = call("int64", {S("42")});
    EXPECT_EQ(big.kind, VALUE_INT64);
    EXPECT_EQ(big.i64, 42);
    RValue& pointer = call("ptr", {S("ff")});
    EXPECT_EQ(pointer.kind, VALUE_PTR);
    // The text is read as hexadecimal without needing a prefix: "ff" becomes 255.
    EXPECT_EQ(reinterpret_cast<intptr_t>(pointer.ptr), 0xff);
}

TEST_F(MathNumbers, StringArgumentsReadByTheNumericGrammar) {
    EXPECT_EQ(call.Number("abs", {S("-3")}), 3);
    EXPECT_EQ(call.Number("abs", {S("0x10")}), 16);
    // The whole string has to be a number here. Trailing letters give NaN quietly, while an
    // undefined value further down raises an error that names the argument, counting from 1.
    EXPECT_TRUE(std::isnan(call.Number("abs", {S("12abc")})));
    EXPECT_TRUE(errors.Messages().empty());
    call.Number("abs", {make_undefined()});
    EXPECT_EQ(errors.Only(), "abs argument 1 incorrect type (undefined) expecting a Number (ZOGR)");
}

TEST_F(MathNumbers, FastEntries) {
    EXPECT_EQ(Direct_abs(-2.5), 2.5);
    EXPECT_EQ(Direct_sign(-0.0), 0);
    // The fast entry and the built-in disagree on NaN: -1 here, 0 through the call below. Routing
    // one through the other would change results.
    EXPECT_EQ(Direct_sign(std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(Direct_sign(7), 1);
    EXPECT_EQ(call.Number("sign", {N(std::numeric_limits<double>::quiet_NaN())}), 0); // read as 0
}
