/*
 * Checks the vector helpers against hand-worked values: normalisation first, then cross product,
 * dot product and subtraction. Normalising into a second vector and normalising in place are run
 * on the same inputs and compared exactly, because both must do the same arithmetic. Expected
 * values that are rounded decimals or quotients get a small tolerance instead. Vectors too short
 * to have a usable length must come out as zero.
 */
#include "gfx/Math_Vector.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathVector, NormalisationGivesUnitLength) {
    struct Case {
        GR_Vec3 input, expected;
    } cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -5}, {0, 0, -1}},
        {{2, 2, 1}, {2.0f / 3, 2.0f / 3, 1.0f / 3}},
    };
    for (const Case& c : cases) {
        GR_Vec3 out;
        GR_Vec3_Normalised(c.input, &out);
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, c.expected.y);
        EXPECT_FLOAT_EQ(out.z, c.expected.z);
        GR_Vec3 in_place = c.input;
        GR_Vec3_Normalise(&in_place);
        EXPECT_EQ(in_place.x, out.x);
        EXPECT_EQ(in_place.y, out.y);
        EXPECT_EQ(in_place.z, out.z);
    }
}

TEST(MathVector, NormalisationMultipliesByTheReciprocalLength) {
    // For this vector x·(1/length) and x/length round to different floats.
    const GR_Vec3 v{0x1.7ae148p+0f, 1.0f, 2.0f};
    GR_Vec3 out;
    GR_Vec3_Normalised(v, &out);
    // The x part is 1.48 and the length about 2.6815, so both ways of computing give about 0.5519.
    // They part in the lowest bits, which is why this is an exact comparison.
    EXPECT_EQ(out.x, 0x1.1a96c6p-1f);
    GR_Vec3 in_place = v;
    GR_Vec3_Normalise(&in_place);
    EXPECT_EQ(in_place.x, 0x1.1a96c6p-1f);
}

TEST(MathVector, VectorsWithoutADirectionNormaliseToZero) {
    // Zero, and a vector whose squared length underflows to 0 although it is not zero.
    for (GR_Vec3 v : {GR_Vec3{0, 0, 0}, GR_Vec3{1e-30f, 0, -1e-30f}}) {
        GR_Vec3_Normalise(&v);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
    }
    GR_Vec3 tiny{3e-20f, 4e-20f, 0}; // squared length is a (small) float: still normalised
    GR_Vec3_Normalise(&tiny);
    // 9e-40 + 16e-40 = 2.5e-39 is below the smallest normal float and keeps fewer significant
    // bits, hence the wider tolerance.
    EXPECT_NEAR(tiny.x, 0.6f, 1e-4f);
}

TEST(MathVector, CrossIsLeftToRightAndDotSumsProducts) {
    const GR_Vec3 x{1, 0, 0}, y{0, 1, 0};
    const GR_Vec3 z = GR_Vec3_Cross(x, y);
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 1);
    const GR_Vec3 minus_z = GR_Vec3_Cross(y, x);
    EXPECT_EQ(minus_z.z, -1);
    const GR_Vec3 c = GR_Vec3_Cross({1, 2, 3}, {4, 5, 6});
    // Worked by hand: 2·6 - 3·5 = -3, 3·4 - 1·6 = 6, 1·5 - 2·4 = -3.
    EXPECT_EQ(c.x, -3);
    EXPECT_EQ(c.y, 6);
    EXPECT_EQ(c.z, -3);
    EXPECT_EQ(GR_Vec3_Dot({1, 2, 3}, {4, -5, 6}), 12);
    const GR_Vec3 d = GR_Vec3_Subtract({5, 7, 9}, {1, 2, 3});
    EXPECT_EQ(d.x, 4);
    EXPECT_EQ(d.y, 5);
    EXPECT_EQ(d.z, 6);
}
