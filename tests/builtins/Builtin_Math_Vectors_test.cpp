// Single-precision built-ins: the trigonometric snap, directions, length components and
// their whole-number snap, angle differences, distances and dot products.
#include "builtins/Builtin_TestSupport.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

namespace {
using MathVectors = BuiltinTest;

// Pi rounded to float and written out as a double. It differs from M_PI from the seventh decimal
// on, and degtorad works in single precision, so M_PI would be the wrong expected value for 180
// degrees.
constexpr double kFloatPi = 3.1415927410125732;
} // namespace

// Angle differences fall in the range from -180 up to but not including 180. For 10 and 350, the
// raw -340 gains a full turn and becomes 20; for 180 and 0, the raw 180 becomes -180, the same
// answer as for 0 and 180.
TEST_F(MathVectors, Table) {
    // The whole-number snap works on one side only: 3.00004 lies just beyond 3 and becomes 3,
    // while 2.99996 lies just short of it and stays. The negative side mirrors this. Both
    // two-argument arctangents take y first, so (-1, 0) gives -90. Rows with too few arguments
    // give 0.
    ExpectNumbers(call, {
                            // The trigonometric snap: below 0.00001 is 0.
                            {"sin", {M_PI}, 0},
                            {"dcos", {90}, 0},
                            {"dsin", {30}, 0.5},
                            {"cos", {0}, 1},
                            {"dsin", {180}, 0},
                            {"sin", {0.5}, 0.4794255495071411}, // the float of sin 0.5
                            {"arctan2", {1, 0}, 1.5707963705062866},
                            {"darctan2", {-1, 0}, -90},
                            {"darctan", {1}, 45},
                            {"darcsin", {1}, 90},
                            {"darccos", {-1}, 180},
                            {"arccos", {1}, 0},
                            {"degtorad", {180}, kFloatPi},
                            {"radtodeg", {kFloatPi}, 180},
                            // Directions: the y axis points down.
                            {"point_direction", {0, 0, 10, 0}, 0},
                            {"point_direction", {0, 0, 0, 10}, 270},
                            {"point_direction", {0, 0, 0, -10}, 90},
                            {"point_direction", {0, 0, -10, 0}, 180},
                            {"point_direction", {0, 0, 10, 10}, 315},
                            {"point_direction", {5, 5, 5, 5}, 0},
                            {"point_direction", {0, 0, 10, -10}, 45},
                            // Length components and the snap to whole numbers just beyond them.
                            {"lengthdir_x", {10, 90}, 0},
                            {"lengthdir_y", {10, 90}, -10},
                            {"lengthdir_x", {1, 60}, 0.4999999701976776},
                            {"lengthdir_x", {3.00004, 0}, 3},
                            {"lengthdir_x", {2.99996, 0}, 2.999959945678711},
                            {"lengthdir_x", {-3.00004, 0}, -3},
                            {"lengthdir_x", {10, -10}, 9.848077774047852},
                            {"angle_difference", {10, 350}, 20},
                            {"angle_difference", {350, 10}, -20},
                            {"angle_difference", {180, 0}, -180},
                            {"angle_difference", {0, 180}, -180},
                            {"angle_difference", {720, 0}, 0},
                            {"angle_difference", {-450, 0}, -90},
                            {"point_distance", {0, 0, 3, 4}, 5},
                            {"point_distance_3d", {0, 0, 0, 1, 2, 2}, 3},
                            {"point_distance", {1, 1, 1, 1}, 0},
                            {"dot_product", {1, 2, 3, 4}, 11},
                            {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
                            {"dot_product_normalised", {1, 0, 0, 1}, 0},
                            {"dot_product_normalized", {3, 4, 3, 4}, 1},
                            {"dot_product_3d_normalised", {2, 0, 0, -3, 0, 0}, -1},
                            {"sin", {}, 0},
                            {"point_direction", {1, 2, 3}, 0},
                            {"angle_difference", {5}, 0},
                        });
    EXPECT_TRUE(errors.Messages().empty());
}

// The degree versions report under the radian names, so darcsin is expected to mention arcsin. The
// limits themselves are valid: the table above takes darcsin of 1 and darccos of -1.
TEST_F(MathVectors, InverseFunctionsReportOutsideTheirDomain) {
    const struct {
        const char* name;
        double x;
        const char* report;
    } cases[] = {
        {"arcsin", 1.5, "Error in function arcsin()."},
        {"darcsin", -1.0001, "Error in function arcsin()."},
        {"arccos", 2, "Error in function arccos()."},
        {"darccos", -2, "Error in function arccos()."},
    };
    for (const auto& c : cases) {
        // Neighbouring cases expect the same text. Without clearing it, a report left by arcsin
        // would satisfy the check for darcsin.
        Error_SetLastText("");
        EXPECT_EQ(call.Number(c.name, {N(c.x)}), 0) << c.name;
        EXPECT_TRUE(LastReportHas(c.report)) << c.name << ": " << Error_LastText();
    }
    // The domain reports reach only the last-error text, not the list of raised errors.
    EXPECT_TRUE(errors.Messages().empty()); // non-fatal reports only
}

TEST_F(MathVectors, FloatGettersRefuseStrings) {
    EXPECT_EQ(call.Number("sin", {S("1")}), 0);
    // The ending ZOGF marks the single-precision getter; the double-precision one ends its message
    // in ZOGR. Moving a built-in from one getter to the other changes both this text and whether
    // strings are accepted.
    EXPECT_EQ(errors.Only(), "sin argument 1 incorrect type (string) expecting a Number (ZOGF)");
    errors.Clear();
    // The double-precision dot product converts the same string.
    EXPECT_EQ(call.Number("dot_product", {S("1"), N(0), N(2), N(0)}), 2);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MathVectors, FastEntriesMatchTheBuiltins) {
    // These coordinates are exact in both float and double, so widening them for the built-in
    // loses nothing and the results can be compared for strict equality. The last point lies
    // straight above its start, which is direction 90 with y pointing down.
    const float points[][4] = {{0, 0, 3, -7}, {1.5f, 2.25f, -8, 4}, {100, 100, 100, 99}};
    for (const auto& p : points)
        EXPECT_EQ(Direct_point_direction(p[0], p[1], p[2], p[3]),
                  call.Number("point_direction", {N(p[0]), N(p[1]), N(p[2]), N(p[3])}));
    // The angles are floats for the same reason: both routes have to start from the identical
    // value.
    for (float direction : {0.0f, 33.0f, 90.0f, 271.5f}) {
        EXPECT_EQ(Direct_lengthdir_x(7, direction), call.Number("lengthdir_x", {N(7), N(direction)}));
        EXPECT_EQ(Direct_lengthdir_y(7, direction), call.Number("lengthdir_y", {N(7), N(direction)}));
    }
    // The fast entry's float result widens exactly to double, so no tolerance is needed here
    // either.
    EXPECT_EQ(Direct_degtorad(90), call.Number("degtorad", {N(90)}));
}
