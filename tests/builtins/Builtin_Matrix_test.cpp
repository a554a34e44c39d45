// The matrix built-ins against the matrix maths they stand on: builders, products and point
// transforms give what the library gives; the device matrices go through the transform state;
// the frustum and the matrix stack keep their own state; bad matrices are refused.
#include "Builtin_D3D_TestSupport.h"

#include "gfx/GR_Transform.h"
#include "gfx/Math_Matrix.h"

#include <bit>
#include <cmath>

namespace {

// Adds matrix helpers to the device fixture. Built-ins hand matrices over as arrays of 16 numbers,
// so library results are flattened to the same form and the two compared as vectors.
class MatrixBuiltinsTest : public D3DBuiltinTest {
protected:
    void SetUp() override {
        D3DBuiltinTest::SetUp();
        // The matrix stack outlives a single test, so each one starts from an emptied stack. The
        // base setup comes first, since this already calls a built-in.
        call("matrix_stack_clear");
    }
    // Widening a float to double is exact, so comparing these vectors with == is a bit-for-bit
    // test of the values, apart from the sign of zero.
    static std::vector<double> Values(const GR_Matrix& m) { return std::vector<double>(m.Data(), m.Data() + 16); }
    static GR_Matrix FromValues(const std::vector<double>& v) {
        GR_Matrix m;
        for (int i = 0; i < 16; ++i) m.Data()[i] = float(v[size_t(i)]);
        return m;
    }
    static GR_Matrix Identity() {
        GR_Matrix m;
        GR_Matrix_Identity(&m);
        return m;
    }
};

// Pi / 180 rounded to float but held as a double. The comparisons are exact, so the more precise
// double constant could shift a last bit and fail them.
constexpr double kDegrees = 0.01745329238474369;

TEST_F(MatrixBuiltinsTest, BuildersGiveWhatTheLibraryBuilds) {
    // Three positions, three angles in degrees and three scales. The values all differ, so swapped
    // arguments cannot go unnoticed.
    const float args[9] = {10, -20, 30, 15, -40, 75, 2, 0.5f, 3};
    GR_Matrix expected;
    // The script-side angles turn the opposite way from the library's, hence the minus signs. The
    // product is formed in double and only then rounded to float; rounding earlier could change
    // the last bit.
    GR_Matrix_BuildTransform(&expected, args[0], args[1], args[2], -float(args[3] * kDegrees),
                             -float(args[4] * kDegrees), -float(args[5] * kDegrees), args[6], args[7], args[8]);
    std::vector<RValue> values;
    for (float a : args) values.push_back(N(a));
    EXPECT_EQ(Numbers(call("matrix_build", values)), Values(expected));

    GR_Matrix lookAt;
    GR_Matrix_LookAt(&lookAt, {1, 2, 3}, {4, -5, 6}, {0, 0, 1});
    EXPECT_EQ(Numbers(call("matrix_build_lookat", {N(1), N(2), N(3), N(4), N(-5), N(6), N(0), N(0), N(1)})),
              Values(lookAt));
    GR_Matrix fov;
    // The field of view is converted to radians but not negated, unlike the rotation angles. The
    // aspect is a float division here and a double in the call, so the built-in has to narrow it
    // to the same float.
    GR_Matrix_PerspectiveFov(&fov, float(60 * kDegrees), 4.0f / 3.0f, 1, 32000);
    EXPECT_EQ(Numbers(call("matrix_build_projection_perspective_fov", {N(60), N(4.0 / 3.0), N(1), N(32000)})),
              Values(fov));
    GR_Matrix perspective;
    GR_Matrix_Perspective(&perspective, 640, 480, 1, 1000);
    EXPECT_EQ(Numbers(call("matrix_build_projection_perspective", {N(640), N(480), N(1), N(1000)})),
              Values(perspective));
    EXPECT_EQ(Numbers(call("matrix_build_identity")), Values(Identity()));
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MatrixBuiltinsTest, BuildWithAZRotationTurnsLikeTheWorldRotation) {
    auto built = Numbers(call("matrix_build", {N(0), N(0), N(0), N(0), N(0), N(90), N(1), N(1), N(1)}));
    GR_Matrix world;
    // This library call takes degrees and no minus sign, unlike the transform builder above, and
    // both have to describe the same turn.
    GR_Matrix_RotationZ(&world, 90);
    ASSERT_EQ(built.size(), 16u);
    // A tolerance is needed because the cosine of 90 degrees is not exactly 0 in floating point
    // and the two routes may round differently.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(built[size_t(i)], world.Data()[i], 1e-6) << i;
    // With row vectors the first row is the image of the x axis: (1, 0) goes to (0, -1). This sign
    // and the next one fix the direction of the turn, which the loop alone would miss if both
    // routes flipped together.
    EXPECT_NEAR(built[1], -1.0, 1e-6);
    EXPECT_NEAR(built[4], 1.0, 1e-6);
}

TEST_F(MatrixBuiltinsTest, DegenerateProjectionsAndTheirErrors) {
    // A zero width in the orthographic builder quietly gives the identity, whereas the perspective
    // builders below raise an error for theirs.
    EXPECT_EQ(Numbers(call("matrix_build_projection_ortho", {N(0), N(100), N(1), N(10)})), Values(Identity()));
    EXPECT_TRUE(errors.Messages().empty());
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
    } cases[] = {
        {"matrix_build_projection_perspective",
         {0, 100, 1, 10},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective",
         {100, 0, 1, 10},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov",
         {60, 0, 1, 10},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_build", {1, 2, 3}, "Illegal argument count or type"},
        {"matrix_get", {3}, "Illegal matrix type"},
        {"matrix_get", {-1}, "Illegal matrix type"},
    };
    for (const Case& c : cases) {
        // The check expects exactly one message, so the one from the previous case has to go
        // first.
        errors.Clear();
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        call(c.name, args);
        EXPECT_EQ(errors.Only(), c.message) << c.name;
    }
}

TEST_F(MatrixBuiltinsTest, DeviceMatricesGoThroughTheTransformState) {
    GR_Matrix world;
    GR_Matrix_RotationY(&world, 30);
    world.m[3][0] = 5;
    // Lowered by hand so that finding it raised afterwards can only come from the matrix_set call.
    g_GRTransform.viewChanged = false;
    // Index 2 is the world matrix, as the device query below confirms. The accepted indices are 0
    // to 2; the tests refuse -1, 3 and 5.
    call("matrix_set", {N(2), Array(Values(world))});
    EXPECT_TRUE(g_GRTransform.viewChanged);
    EXPECT_EQ(Numbers(call("matrix_get", {N(2)})), Values(world));
    // The device has its own matrix type, and the bit cast reinterprets it, which compiles only
    // while both types have the same size. The value must have reached the device, not just the
    // transform state.
    EXPECT_EQ(std::bit_cast<GR_Matrix>(device->GetTransform(gfx::TransformKind::World)).m[3][0], 5.0f);
    // A 15-element matrix is refused and the device keeps its matrix.
    const std::vector<double> view = Numbers(call("matrix_get", {N(0)}));
    std::vector<double> fifteen(15, 2.0);
    call("matrix_set", {N(0), Array(fifteen)});
    EXPECT_EQ(errors.Only(), "Illegal matrix");
    errors.Clear();
    call("matrix_set", {N(5), Array(Values(world))});
    EXPECT_EQ(errors.Only(), "Illegal matrix type");
    // Checked after both refusals, the short matrix and the unknown index, so neither may have
    // altered matrix 0.
    EXPECT_EQ(Numbers(call("matrix_get", {N(0)})), view);
}

TEST_F(MatrixBuiltinsTest, ProductsAndPointsFollowTheRowVectorMaths) {
    GR_Matrix a, b, product;
    // Rotation, scale and the two offsets make the product depend on the order of its factors, so
    // computing b times a would fail.
    GR_Matrix_RotationX(&a, 33);
    a.m[3][1] = 7;
    GR_Matrix_Scaling(&b, 2, 3, 4);
    b.m[3][2] = -1;
    GR_Matrix_Multiply(&product, a, b);
    EXPECT_EQ(Numbers(call("matrix_multiply", {Array(Values(a)), Array(Values(b))})), Values(product));
    // The point (x, y, z, 1) times the matrix, in double, each result rounded to float.
    const std::vector<double> m = Values(product);
    const double x = 1.5, y = -2, z = 0.25;
    // The sums stay in double and are rounded once at the end. Adding in float could give a
    // different last bit, and the comparison is exact. Elements 12 to 14 hold the translation.
    std::vector<double> expected = {float(m[0] * x + m[4] * y + m[8] * z + m[12]),
                                    float(m[1] * x + m[5] * y + m[9] * z + m[13]),
                                    float(m[2] * x + m[6] * y + m[10] * z + m[14])};
    EXPECT_EQ(Numbers(call("matrix_transform_vertex", {Array(m), N(x), N(y), N(z)})), expected);
    // Elements that are not numbers are converted.
    RValue withText = Array(Values(Identity()));
    RValue text = make_string("12.5");
    // Element 12 is the x translation. The local string is freed right after the store, so the
    // array element has to stay valid without it.
    RefArray_SetValue(withText, text, 12);
    RValue_Free(text);
    // Identity plus the converted offset: x becomes 1 + 12.5 = 13.5, while y and z stay 1.
    EXPECT_EQ(Numbers(call("matrix_transform_vertex", {withText, N(1), N(1), N(1)})),
              (std::vector<double>{13.5, 1, 1}));
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MatrixBuiltinsTest, BadMatricesAreRefusedWithoutReadingPastTheRow) {
    std::vector<double> short15(15, 1.0);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // The rows separate three refusals: too few arguments, an argument that is no array, and an
    // array without 16 elements. The empty array belongs to the last group, since it has no
    // elements to read.
    std::vector<Case> cases;
    cases.push_back({"matrix_multiply", {Array(Values(Identity()))}, "Illegal argument count"});
    cases.push_back({"matrix_multiply", {Array(Values(Identity())), N(3)}, "Illegal argument type"});
    cases.push_back({"matrix_multiply", {Array(Values(Identity())), Array(short15)}, "Illegal matrix"});
    cases.push_back({"matrix_transform_vertex", {N(1), N(0), N(0), N(0)}, "Illegal argument type"});
    cases.push_back({"matrix_transform_vertex", {Array(short15), N(0), N(0), N(0)}, "Illegal matrix"});
    cases.push_back({"matrix_transform_vertex", {Array({}), N(0), N(0), N(0)}, "Illegal matrix"});
    for (Case& c : cases) {
        errors.Clear();
        // The arguments are moved out of the case, so only its name and message may be used after
        // this line.
        RValue& result = call(c.name, std::move(c.args));
        EXPECT_EQ(errors.Only(), c.message) << c.name;
        // A refused call must not leave an array as its result, which a caller could mistake for a
        // matrix.
        EXPECT_FALSE(is_array(result)) << c.name;
    }
}

TEST_F(MatrixBuiltinsTest, FrustumRejectsEverythingUntilBuiltThenFollowsTheView) {
    // Before any build (this is the only test that builds).
    EXPECT_EQ(call.Number("frustum_test_sphere", {N(0), N(0), N(0), N(0)}), 1.0);
    // Before a build the answers are not uniform: a sphere of radius 0 at the origin passes above,
    // while this one of radius 1 is rejected.
    EXPECT_EQ(call.Number("frustum_test_sphere", {N(1), N(0), N(0), N(1)}), 0.0);
    // A camera at the origin looking along +z with a 90 degree view.
    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    // Field of view 90, aspect 1, near plane 1, far plane 100. The frustum is taken from the
    // current view and projection, so this has to come before frustum_build.
    GR_SetProjectionExt(eye, target, up, 90, 1, 1, 100);
    EXPECT_EQ(call.Number("frustum_build"), 0.0);
    // The radius is weighed against the distance to a plane. A centre at z = 150 lies 50 beyond
    // the far plane, so radius 1 fails and radius 60 reaches back in. At depth 50 the side plane
    // crosses x = 50: the centre at 80 is about 21 outside it, and the one at 40 is inside.
    struct Case {
        double x, y, z, radius, expected;
    } cases[] = {
        {0, 0, 50, 1, 1},   // straight ahead
        {0, 0, -5, 1, 0},   // behind
        {0, 0, 150, 1, 0},  // beyond the far plane
        {0, 0, 150, 60, 1}, // reaching back in
        {0, 0, 99, 0, 1},   // just inside the far plane: planes measure true distances
        {80, 0, 50, 1, 0},  // far to the right of a 90 degree view
        {40, 0, 50, 1, 1},  // inside it
    };
    for (const Case& c : cases)
        EXPECT_EQ(call.Number("frustum_test_sphere", {N(c.x), N(c.y), N(c.z), N(c.radius)}), c.expected)
            << c.x << "," << c.y << "," << c.z << " r " << c.radius;
}

TEST_F(MatrixBuiltinsTest, StackHoldsFiftyAboveItsBase) {
    EXPECT_EQ(call.Number("matrix_stack_is_empty"), 1.0);
    // A push without arguments is valid. The base sits at index 0, so fifty pushes bring the top
    // to index 50.
    for (int i = 0; i < 50; ++i) call("matrix_stack_push");
    EXPECT_TRUE(errors.Messages().empty());
    call("matrix_stack_push");
    EXPECT_EQ(errors.Only(), "matrix_stack_push() - stack is full");
    // The refused push leaves the index where it was instead of moving beyond the last slot.
    EXPECT_EQ(Matrix_StackTop(), 50);
    call("matrix_stack_clear");
    EXPECT_EQ(Matrix_StackTop(), 0);
    call("matrix_stack_push");
    // Empty means that the top is back at the base, so one push ends it and one pop restores it.
    EXPECT_EQ(call.Number("matrix_stack_is_empty"), 0.0);
    call("matrix_stack_pop");
    EXPECT_EQ(call.Number("matrix_stack_is_empty"), 1.0);
}

TEST_F(MatrixBuiltinsTest, PushedMatricesApplyBeforeTheTop) {
    GR_Matrix top, pushed, expected;
    GR_Matrix_Translation(&top, 1, 2, 3);
    GR_Matrix_RotationZ(&pushed, 90);
    // Setting replaces the matrix at the current top, here the base, without moving the index.
    call("matrix_stack_set", {Array(Values(top))});
    call("matrix_stack_push", {Array(Values(pushed))});
    // The pushed matrix is the left factor. With row vectors this means a point is first turned by
    // 90 degrees and then moved by (1, 2, 3); the reverse order would turn the offset too.
    GR_Matrix_Multiply(&expected, pushed, top);
    EXPECT_EQ(Numbers(call("matrix_stack_top")), Values(expected));
    // A push of 9 values is refused and leaves the top where it was.
    call("matrix_stack_push", {Array(std::vector<double>(9, 1.0))});
    // The message names matrix_stack_multiply although the call was a push, so the text must not
    // be matched by the name of the built-in called.
    EXPECT_EQ(errors.Only(), "matrix_stack_multiply() - matrix not valid");
    EXPECT_EQ(Matrix_StackTop(), 1);
    // A push of something that is not an array is a non-fatal refusal.
    errors.Clear();
    call("matrix_stack_push", {N(4)});
    EXPECT_TRUE(LastReportHas("matrix_stack_push() - argument must be matrix"));
    EXPECT_TRUE(errors.Messages().empty());
    call("matrix_stack_set", {N(4)});
    EXPECT_TRUE(LastReportHas("matrix_stack_set() - expects matrix"));
    call("matrix_stack_set", {Array(std::vector<double>(4, 1.0))});
    // The list was last cleared before the two non-array calls, so finding a single message here
    // also shows that matrix_stack_set refused its number without raising an error.
    EXPECT_EQ(errors.Only(), "matrix_stack_set() - Illegal matrix");
    // Popping past the base leaves the identity at index 0.
    call("matrix_stack_pop");
    // The first pop returns to index 0, where the translation was set. This second one has nothing
    // left to remove: the index stays 0 and the translation gives way to the identity.
    call("matrix_stack_pop");
    EXPECT_EQ(Matrix_StackTop(), 0);
    EXPECT_EQ(Numbers(call("matrix_stack_top")), Values(Identity()));
}

} // namespace
