/*
 * Tests the matrix functions against hand-worked results and against each other. Vectors are rows
 * multiplied from the left, so a product applies its left matrix first and translation sits in
 * elements 12 to 14. The helpers build matrices from literals and compare them exactly or within a
 * tolerance. Later tests build on earlier ones: the transform builder is compared with a chain of
 * single rotations, scaling and translation, and inverses are checked by multiplying back. Angles
 * are degrees for the rotation functions but negated radians for GR_Matrix_BuildTransform.
 */
#include "gfx/Math_Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes the sixteen values row by row. The parameter is a reference to an array, so a variable
// with another length does not compile.
GR_Matrix Make(const float (&values)[16]) {
    GR_Matrix m;
    for (int i = 0; i < 16; ++i) m.Data()[i] = values[i];
    return m;
}

GR_Matrix Identity() {
    GR_Matrix m;
    GR_Matrix_Identity(&m);
    return m;
}

void ExpectMatrixNear(const GR_Matrix& actual, const GR_Matrix& expected, float tolerance, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << what << " m" << r << c;
}

// Exact comparison, for results whose values floats hold without rounding. A -0 still equals 0
// here, so the sign of a zero does not matter.
void ExpectMatrixEq(const GR_Matrix& actual, const GR_Matrix& expected, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(actual.m[r][c], expected.m[r][c]) << what << " m" << r << c;
}

void ExpectVecNear(const GR_Vec3& actual, const GR_Vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Clip-space position of a point after the perspective divide.
GR_Vec3 Project(const GR_Matrix& m, const GR_Vec3& p) {
    // The point enters with w = 1. The result is meaningful only if clip.w is not 0, which for a
    // perspective matrix means a point with non-zero depth.
    const GR_Vec4 clip = GR_Matrix_TransformRow(m, {p.x, p.y, p.z, 1.0f});
    return {clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
}

// The two matrices do not commute, so swapped operands show up in the product. kSequence is also
// singular, which SingularMatrixIsLeftUnchanged relies on.
const float kSequence[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const float kSparse[16] = {2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 1, 0, 2, 1, 0};

} // namespace

// ---- products and their order ---------------------------------------------------------------

TEST(MathMatrix, MultiplyFormsRowByColumnProducts) {
    const GR_Matrix a = Make(kSequence);
    const GR_Matrix b = Make(kSparse);
    // First element of a·b: row 1 2 3 4 times column 2 0 1 0 is 2 + 3 = 5. For b·a, row 2 0 1 0
    // times column 1 5 9 13 is 2 + 9 = 11.
    struct Case {
        const char* name;
        GR_Matrix left, right;
        float expected[16];
    } cases[] = {
        {"a·b", a, b, {5, 10, 5, 9, 17, 22, 13, 25, 29, 34, 21, 41, 41, 46, 29, 57}},
        {"b·a", b, a, {11, 14, 17, 20, 44, 48, 52, 56, 14, 16, 18, 20, 19, 22, 25, 28}},
        {"I·a", Identity(), a, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"a·I", a, Identity(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        GR_Matrix product;
        GR_Matrix_Multiply(&product, c.left, c.right);
        ExpectMatrixEq(product, Make(c.expected), c.name);
    }
}

TEST(MathMatrix, ProductAppliesLeftMatrixFirst) {
    GR_Matrix translate, scale, translate_then_scale, scale_then_translate;
    GR_Matrix_Translation(&translate, 1, 2, 3);
    GR_Matrix_Scaling(&scale, 2, 3, 4);
    GR_Matrix_Multiply(&translate_then_scale, translate, scale);
    GR_Matrix_Multiply(&scale_then_translate, scale, translate);
    // (1, 1, 1) moved by (1, 2, 3) is (2, 3, 4), and scaled by (2, 3, 4) gives (4, 9, 16). The
    // other order scales to (2, 3, 4) first and then moves to (3, 5, 7).
    ExpectVecNear(GR_Matrix_TransformPoint(translate_then_scale, {1, 1, 1}), {4, 9, 16}, 0, "T·S");
    ExpectVecNear(GR_Matrix_TransformPoint(scale_then_translate, {1, 1, 1}), {3, 5, 7}, 0, "S·T");
}

TEST(MathMatrix, MultiplyIntoAnOperandGivesTheSameProduct) {
    const GR_Matrix a = Make(kSequence);
    const GR_Matrix b = Make(kSparse);
    GR_Matrix expected;
    GR_Matrix_Multiply(&expected, a, b);

    // The output is also an input here, so writing elements straight into it would spoil values
    // still to be read. The chained products in TransformEqualsRotateYXZThenScaleThenTranslate
    // depend on this working.
    GR_Matrix into_left = a;
    GR_Matrix_Multiply(&into_left, into_left, b);
    ExpectMatrixEq(into_left, expected, "output is a");
    GR_Matrix into_right = b;
    GR_Matrix_Multiply(&into_right, a, into_right);
    ExpectMatrixEq(into_right, expected, "output is b");
}

// ---- rotations ---------------------------------------------------------------------------------

TEST(MathMatrix, DegreesConvertWithTheProgramsConstant) {
    // 27 degrees is one where the constant 0.01745329238474369 and pi/180 round differently.
    EXPECT_EQ(GR_Degrees_ToRadians(27.0), static_cast<float>(27.0 * 0.01745329238474369));
    // Guards the constant itself: swapping it for pi / 180 would pass at many angles but fail at
    // this one.
    EXPECT_NE(GR_Degrees_ToRadians(27.0), static_cast<float>(27.0 * 3.14159265358979323846 / 180.0));
    EXPECT_EQ(GR_Degrees_ToRadians(90.0), 1.57079637f);
}

TEST(MathMatrix, RotationsMapAxesToKnownDirections) {
    struct Case {
        const char* name;
        GR_Matrix matrix;
        GR_Vec3 input, expected;
    };
    // The two families turn in opposite directions. RotationZ by 90 takes +x to -y, while
    // RotationAxis about +z by 90 takes +x to +y, and the same holds for x and y.
    GR_Matrix x90, y90, z90, z_minus90, axis_x90, axis_y90, axis_z90, z180;
    GR_Matrix_RotationX(&x90, 90);
    GR_Matrix_RotationY(&y90, 90);
    GR_Matrix_RotationZ(&z90, 90);
    GR_Matrix_RotationZ(&z_minus90, -90);
    GR_Matrix_RotationZ(&z180, 180);
    // Not const, because GR_Matrix_RotationAxis normalises the axis in place through the pointer.
    GR_Vec3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    GR_Matrix_RotationAxis(&axis_x90, &ax, 90);
    GR_Matrix_RotationAxis(&axis_y90, &ay, 90);
    GR_Matrix_RotationAxis(&axis_z90, &az, 90);
    const Case cases[] = {
        {"RotationZ 90", z90, {1, 0, 0}, {0, -1, 0}},       {"RotationZ 90, y", z90, {0, 1, 0}, {1, 0, 0}},
        {"RotationZ -90", z_minus90, {1, 0, 0}, {0, 1, 0}}, {"RotationZ 180", z180, {1, 2, 3}, {-1, -2, 3}},
        {"RotationX 90", x90, {0, 1, 0}, {0, 0, -1}},       {"RotationX 90, z", x90, {0, 0, 1}, {0, 1, 0}},
        {"RotationY 90", y90, {1, 0, 0}, {0, 0, 1}},        {"RotationY 90, z", y90, {0, 0, 1}, {-1, 0, 0}},
        {"axis z 90", axis_z90, {1, 0, 0}, {0, 1, 0}},      {"axis x 90", axis_x90, {0, 1, 0}, {0, 0, 1}},
        {"axis y 90", axis_y90, {1, 0, 0}, {0, 0, -1}},
    };
    // The small tolerance is needed because 90 degrees is not exact in float radians, so its
    // cosine comes out near 0 rather than at 0.
    for (const Case& c : cases) ExpectVecNear(GR_Matrix_TransformPoint(c.matrix, c.input), c.expected, 1e-6f, c.name);
}

TEST(MathMatrix, AxisRotationTurnsOppositeToSingleAxisRotation) {
    struct Case {
        GR_Vec3 axis;
        void (*single)(GR_Matrix*, float);
    } cases[] = {{{1, 0, 0}, GR_Matrix_RotationX}, {{0, 1, 0}, GR_Matrix_RotationY}, {{0, 0, 1}, GR_Matrix_RotationZ}};
    for (const Case& c : cases) {
        for (float degrees : {37.0f, -115.0f, 200.0f}) {
            // A fresh copy for each angle, since the call writes to the axis and the case is
            // const.
            GR_Vec3 axis = c.axis;
            GR_Matrix about_axis, single;
            GR_Matrix_RotationAxis(&about_axis, &axis, degrees);
            // The angle is negated to cancel the opposite turning direction; the matrices must
            // then agree in each element, not just for chosen points.
            c.single(&single, -degrees);
            ExpectMatrixNear(about_axis, single, 1e-6f, "axis vs single");
        }
    }
}

TEST(MathMatrix, AxisRotationNormalisesTheCallersAxis) {
    // The length is 5, so the caller's vector becomes (0, 0.6, 0.8). The point (0, 6, 8) used
    // below lies on that axis and must not move.
    GR_Vec3 axis{0, 3, 4};
    GR_Matrix rotation;
    GR_Matrix_RotationAxis(&rotation, &axis, 90);
    EXPECT_FLOAT_EQ(axis.x, 0.0f);
    EXPECT_FLOAT_EQ(axis.y, 0.6f);
    EXPECT_FLOAT_EQ(axis.z, 0.8f);
    // The axis itself is left where it is by the rotation.
    ExpectVecNear(GR_Matrix_TransformPoint(rotation, {0, 6, 8}), {0, 6, 8}, 1e-5f, "axis fixed");
    EXPECT_NEAR(rotation.m[3][3], 1.0f, 0);
}

// ---- look-at and projections ------------------------------------------------------------------

TEST(MathMatrix, LookAtPutsTheTargetOnThePositiveZAxis) {
    // In view space x is right, y is up and z is the distance ahead of the eye. From (5, 0, 0)
    // looking at the origin, right is +z, so (0, 0, 3) becomes (3, 0, 5).
    struct Case {
        const char* name;
        GR_Vec3 eye, target, up;
        GR_Vec3 point, expected;
    } cases[] = {
        {"from -z", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 10}},
        {"from -z, off axis", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {2, 3, 4}, {2, 3, 14}},
        {"from +x", {5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 5}},
        {"from +x, right is +z", {5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 3}, {3, 0, 5}},
        {"unnormalised up", {0, 0, -10}, {0, 0, 0}, {0, 7, 0}, {1, 0, 0}, {1, 0, 10}},
        {"rolled up vector", {0, 0, -10}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 10}},
    };
    for (const Case& c : cases) {
        GR_Matrix view;
        GR_Matrix_LookAt(&view, c.eye, c.target, c.up);
        ExpectVecNear(GR_Matrix_TransformPoint(view, c.point), c.expected, 1e-5f, c.name);
        // A last column that ends in 0 and 1 here keeps the view matrix from disturbing w, which
        // the projection sets later.
        EXPECT_EQ(view.m[0][3], 0.0f) << c.name;
        EXPECT_EQ(view.m[3][3], 1.0f) << c.name;
    }
}

TEST(MathMatrix, BuildersFedVectorsWithoutADirectionStayFinite) {
    GR_Vec3 zero{0, 0, 0};
    GR_Matrix rotation;
    // A zero axis has no length to divide by; the agreed result is no rotation at all, whatever
    // the angle.
    GR_Matrix_RotationAxis(&rotation, &zero, 40);
    ExpectMatrixEq(rotation, Identity(), "zero axis");
    // An eye on its target and an up along the line of sight have no view direction.
    const GR_Vec3 degenerate[][3] = {{{1, 2, 3}, {1, 2, 3}, {0, 1, 0}}, {{0, 0, 0}, {0, 0, 5}, {0, 0, 1}}};
    for (const auto& c : degenerate) {
        GR_Matrix view;
        GR_Matrix_LookAt(&view, c[0], c[1], c[2]);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(view.Data()[i])) << i;
    }
}

TEST(MathMatrix, ProjectionsMapKnownPointsToClipSpace) {
    GR_Matrix fov, rect, ortho;
    // A 90-degree vertical field with aspect 2 sees 2 to the right and 1 up at depth 1, so (2, 1,
    // 1) is the top right corner. Near maps to depth 0 and far to 1.
    GR_Matrix_PerspectiveFov(&fov, 1.57079637f, 2.0f, 1.0f, 101.0f);
    // The size is that of the near plane, 4 x 2 at depth 1, and it widens with depth: at 11 the
    // right edge is 22. Depth is not linear: at 2 it is 11 / 10 * (2 - 1) / 2 = 0.55.
    GR_Matrix_Perspective(&rect, 4.0f, 2.0f, 1.0f, 11.0f);
    // Here the visible area stays 200 x 100 at any depth, and depth is linear: (51 - 1) / 100 =
    // 0.5.
    GR_Matrix_Ortho(&ortho, 200.0f, 100.0f, 1.0f, 101.0f);
    struct Case {
        const char* name;
        const GR_Matrix* matrix;
        GR_Vec3 point, expected;
    } cases[] = {
        {"fov near centre", &fov, {0, 0, 1}, {0, 0, 0}},
        {"fov far centre", &fov, {0, 0, 101}, {0, 0, 1}},
        {"fov near top right", &fov, {2, 1, 1}, {1, 1, 0}},
        {"fov far bottom left", &fov, {-202, -101, 101}, {-1, -1, 1}},
        {"rect near top right", &rect, {2, 1, 1}, {1, 1, 0}},
        {"rect far", &rect, {22, -11, 11}, {1, -1, 1}},
        {"rect middle depth", &rect, {0, 0, 2}, {0, 0, 0.55f}},
        {"ortho near corner", &ortho, {100, 50, 1}, {1, 1, 0}},
        {"ortho far corner", &ortho, {-100, -50, 101}, {-1, -1, 1}},
        {"ortho middle", &ortho, {50, 0, 51}, {0.5f, 0, 0.5f}},
    };
    for (const Case& c : cases) ExpectVecNear(Project(*c.matrix, c.point), c.expected, 1e-6f, c.name);
}

TEST(MathMatrix, PerspectivesPutDepthInWAndOrthoDoesNot) {
    GR_Matrix fov, rect, ortho;
    GR_Matrix_PerspectiveFov(&fov, 1.0f, 1.5f, 2.0f, 50.0f);
    GR_Matrix_Perspective(&rect, 3.0f, 2.0f, 2.0f, 50.0f);
    GR_Matrix_Ortho(&ortho, 3.0f, 2.0f, 2.0f, 50.0f);
    for (const GR_Matrix* m : {&fov, &rect}) {
        // Row 2, column 3 copies the input z into w, and the 0 below it drops the input w. The
        // point at depth 7 therefore gets w = 7, the divisor in Project.
        EXPECT_EQ(m->m[2][3], 1.0f);
        EXPECT_EQ(m->m[3][3], 0.0f);
        EXPECT_EQ(GR_Matrix_TransformRow(*m, {1, 2, 7, 1}).w, 7.0f);
    }
    EXPECT_EQ(ortho.m[2][3], 0.0f);
    EXPECT_EQ(ortho.m[3][3], 1.0f);
    EXPECT_EQ(GR_Matrix_TransformRow(ortho, {1, 2, 7, 1}).w, 1.0f);
}

TEST(MathMatrix, DegenerateProjectionsGiveTheIdentity) {
    // Each case has one divisor of zero: the field of view, the aspect, a side length or the depth
    // range. The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        void (*build)(GR_Matrix*);
    } cases[] = {
        {"fov 0", [](GR_Matrix* m) { GR_Matrix_PerspectiveFov(m, 0, 1, 1, 10); }},
        {"aspect 0", [](GR_Matrix* m) { GR_Matrix_PerspectiveFov(m, 1, 0, 1, 10); }},
        {"fov near = far", [](GR_Matrix* m) { GR_Matrix_PerspectiveFov(m, 1, 1, 5, 5); }},
        {"rect width 0", [](GR_Matrix* m) { GR_Matrix_Perspective(m, 0, 1, 1, 10); }},
        {"rect height 0", [](GR_Matrix* m) { GR_Matrix_Perspective(m, 1, 0, 1, 10); }},
        {"rect near = far", [](GR_Matrix* m) { GR_Matrix_Perspective(m, 1, 1, 3, 3); }},
        {"ortho width 0", [](GR_Matrix* m) { GR_Matrix_Ortho(m, 0, 1, 1, 10); }},
        {"ortho height 0", [](GR_Matrix* m) { GR_Matrix_Ortho(m, 1, 0, 1, 10); }},
        {"ortho near = far", [](GR_Matrix* m) { GR_Matrix_Ortho(m, 1, 1, 3, 3); }},
    };
    for (const Case& c : cases) {
        GR_Matrix m = Make(kSequence); // every element must be overwritten
        c.build(&m);
        ExpectMatrixEq(m, Identity(), c.name);
    }
}

// ---- the transform builder -----------------------------------------------------------------

TEST(MathMatrix, TransformWithoutRotationIsScaleThenTranslation) {
    GR_Matrix m;
    // The arguments are position, angles and scale, three of each. The position lands in the last
    // row unscaled, 5 6 7 rather than 10 18 28, which shows that translation comes last.
    GR_Matrix_BuildTransform(&m, 5, 6, 7, 0, 0, 0, 2, 3, 4);
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    ExpectMatrixEq(m, Make(expected), "scale and translation");
}

TEST(MathMatrix, TransformScalesAlongWorldAxesAfterRotating) {
    // What a script's matrix_build(0, 0, 0, 0, 90, 0, 2, 1, 1) hands over: negated radians.
    GR_Matrix m;
    GR_Matrix_BuildTransform(&m, 0, 0, 0, 0, -GR_Degrees_ToRadians(90.0), 0, 2, 1, 1);
    // The turn takes +x to +z, where the x scale of 2 has no effect, and takes +z to -x, where it
    // doubles the length. Scaling before rotating would give (0, 0, 2) and (-1, 0, 0) instead.
    ExpectVecNear(GR_Matrix_TransformPoint(m, {1, 0, 0}), {0, 0, 1}, 1e-6f, "x axis");
    ExpectVecNear(GR_Matrix_TransformPoint(m, {0, 0, 1}), {-2, 0, 0}, 1e-6f, "z axis");

    // matrix_build(0, 0, 0, 0, 0, 90, 1, 1, 1) equals the single-axis rotation about z.
    GR_Matrix about_z, single;
    GR_Matrix_BuildTransform(&about_z, 0, 0, 0, 0, 0, -GR_Degrees_ToRadians(90.0), 1, 1, 1);
    GR_Matrix_RotationZ(&single, 90);
    ExpectMatrixNear(about_z, single, 1e-6f, "z rotation");
}

TEST(MathMatrix, TransformEqualsRotateYXZThenScaleThenTranslate) {
    struct Case {
        float degrees_x, degrees_y, degrees_z;
        float sx, sy, sz;
        float x, y, z;
    } cases[] = {
        {30, 45, 60, 1, 1, 1, 0, 0, 0},
        {-20, 110, 75, 2, 0.5f, 3, 10, -20, 30},
        {90, 0, 90, 1, 2, 3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        GR_Matrix built;
        // The builder receives negated radians while the single rotations below get the same
        // angles as plain degrees; together they describe the same turn.
        GR_Matrix_BuildTransform(&built, c.x, c.y, c.z, -GR_Degrees_ToRadians(c.degrees_x),
                                 -GR_Degrees_ToRadians(c.degrees_y), -GR_Degrees_ToRadians(c.degrees_z), c.sx, c.sy,
                                 c.sz);
        GR_Matrix rx, ry, rz, scale, move, composed;
        GR_Matrix_RotationX(&rx, c.degrees_x);
        GR_Matrix_RotationY(&ry, c.degrees_y);
        GR_Matrix_RotationZ(&rz, c.degrees_z);
        GR_Matrix_Scaling(&scale, c.sx, c.sy, c.sz);
        GR_Matrix_Translation(&move, c.x, c.y, c.z);
        // Left matrices apply first, so the chain reads y, x, z, scale, move. Any other order of
        // the rotations gives a different matrix once more than one angle is set.
        GR_Matrix_Multiply(&composed, ry, rx);
        GR_Matrix_Multiply(&composed, composed, rz);
        GR_Matrix_Multiply(&composed, composed, scale);
        GR_Matrix_Multiply(&composed, composed, move);
        ExpectMatrixNear(built, composed, 2e-6f, "composition");
    }
}

// ---- inverse and transforms ---------------------------------------------------------------------

TEST(MathMatrix, InverseUndoesTheMatrix) {
    GR_Matrix transform, view, projection, composite;
    GR_Matrix_BuildTransform(&transform, 3, -4, 5, 0.3f, -1.1f, 2.0f, 2, 0.5f, 1.5f);
    GR_Matrix_LookAt(&view, {1, 2, -8}, {0, 0, 0}, {0, 1, 0});
    GR_Matrix_PerspectiveFov(&projection, 1.0f, 1.33f, 1.0f, 100.0f);
    GR_Matrix_Multiply(&composite, transform, view);
    // The last column is 3, 1, 0, 1 rather than 0, 0, 0, 1, so an inverse that assumes an affine
    // matrix would fail on it.
    const float general[16] = {2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 2, 0, 5, 2, 1, 1};
    for (const GR_Matrix& original : {transform, view, projection, composite, Make(general)}) {
        // GR_Matrix_Inverse works in place, so the original is kept for the products. Both orders
        // are checked, with a tolerance for the rounding built up along the way.
        GR_Matrix inverse = original;
        ASSERT_TRUE(GR_Matrix_Inverse(&inverse));
        GR_Matrix product;
        GR_Matrix_Multiply(&product, original, inverse);
        ExpectMatrixNear(product, Identity(), 2e-5f, "A·inverse(A)");
        GR_Matrix_Multiply(&product, inverse, original);
        ExpectMatrixNear(product, Identity(), 2e-5f, "inverse(A)·A");
    }
}

TEST(MathMatrix, InverseOfTranslationAndScaleIsExact) {
    GR_Matrix m;
    GR_Matrix_Translation(&m, 2, -3, 8);
    ASSERT_TRUE(GR_Matrix_Inverse(&m));
    // Inverting a translation negates it. This one and the scale below can be compared exactly
    // because the reciprocals of 2, 4 and 0.5 are exact in float.
    const float inverse_translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, 3, -8, 1};
    ExpectMatrixEq(m, Make(inverse_translation), "translation");
    GR_Matrix_Scaling(&m, 2, 4, 0.5f);
    ASSERT_TRUE(GR_Matrix_Inverse(&m));
    const float inverse_scale[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    ExpectMatrixEq(m, Make(inverse_scale), "scale");
}

TEST(MathMatrix, SingularMatrixIsLeftUnchanged) {
    GR_Matrix flat;
    // A y scale of 0 flattens space onto a plane, so no inverse can bring y back.
    GR_Matrix_Scaling(&flat, 1, 0, 1);
    GR_Matrix sequence = Make(kSequence); // rows in arithmetic progression: determinant 0
    for (GR_Matrix* m : {&flat, &sequence}) {
        // Failure is reported by the return value alone, and the caller's matrix must keep its old
        // contents rather than a half-finished result.
        const GR_Matrix before = *m;
        EXPECT_FALSE(GR_Matrix_Inverse(m));
        ExpectMatrixEq(*m, before, "singular");
    }
}

TEST(MathMatrix, TransformRowUsesAllFourComponents) {
    const GR_Matrix a = Make(kSequence);
    const GR_Vec4 row = GR_Matrix_TransformRow(a, {1, 0, 2, 3});
    // 1·row0 + 2·row2 + 3·row3.
    EXPECT_EQ(row.x, 1 + 18 + 39);
    EXPECT_EQ(row.y, 2 + 20 + 42);
    EXPECT_EQ(row.z, 3 + 22 + 45);
    EXPECT_EQ(row.w, 4 + 24 + 48);
    // TransformPoint takes w as 1, so row 3 is added once. The w it would produce, 4 + 24 + 16 =
    // 44, is not divided out, which is why Project goes through TransformRow.
    const GR_Vec3 point = GR_Matrix_TransformPoint(a, {1, 0, 2});
    EXPECT_EQ(point.x, 1 + 18 + 13);
    EXPECT_EQ(point.y, 2 + 20 + 14);
    EXPECT_EQ(point.z, 3 + 22 + 15);
}
