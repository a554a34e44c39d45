// Matrix built-ins: the device's view, projection and world matrices as arrays of 16 numbers,
// the matrix builders, products and point transforms, a view frustum kept from the last build,
// and the script-side matrix stack of version-2 games.
//
// A script matrix is an array whose first row holds 16 numbers m[0][0], m[0][1] .. m[3][3];
// elements that are not numbers are converted, then every element is rounded to a float.
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_D3D_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "gfx/GR_Transform.h"
#include "gfx/Math_Matrix.h"

#include <bit>
#include <cmath>

namespace {

// Slightly below pi/180 (0.01745329252), so angles here can differ in the last digits from those
// that go through kPi in the vector built-ins.
constexpr double kDegreesToRadians = 0.01745329238474369;
// Slot 0 is the base that is always present, which leaves room for 50 pushes.
constexpr int32_t kStackSlots = 51;

// A point is on the accepted side when a*x + b*y + c*z + d is not negative, so the normals (a, b,
// c) point into the view volume.
struct Plane {
    float a, b, c, d;
};
// Before the first build every plane rejects everything but what lies on it.
Plane g_Frustum[6] = {{-99999, -99999, -99999, 0}, {-99999, -99999, -99999, 0}, {-99999, -99999, -99999, 0},
                      {-99999, -99999, -99999, 0}, {-99999, -99999, -99999, 0}, {-99999, -99999, -99999, 0}};

// `top` is the index of the current matrix, not a count. Slots 0 to `top` hold meaningful
// matrices; the constructor fills only slot 0, because a push writes a higher slot before `top`
// reaches it.
struct MatrixStack {
    GR_Matrix slots[kStackSlots];
    int32_t top = 0;
    MatrixStack() { GR_Matrix_Identity(&slots[0]); }
} g_Stack;

// The conversion runs on a temporary copy, which is freed here, so the script's own array element
// keeps its kind and value.
double ElementOf(const RValue& element) {
    if (RValue_Kind(element) == VALUE_REAL) return element.real;
    RValue copy = RValue_Copy(element);
    double number = RValue_AsReal(copy);
    RValue_Free(copy);
    return number;
}

// The first row of an array argument when it holds exactly 16 values (at least 16 when
// `atLeast`), else null.
const RValue* MatrixRow(const RValue& value, bool atLeast = false) {
    int32_t length = 0;
    const RValue* row = Builtin_FirstRow(value, &length);
    // A missing row and a wrong length both end as null, so callers need one check. 17 values fail
    // by default and pass with `atLeast`. The row still belongs to the array and must not be
    // freed.
    return row && (length == 16 || (atLeast && length > 16)) ? row : nullptr;
}

// Reads 16 elements without checking, so `row` must have come from MatrixRow and be non-null.
GR_Matrix ReadMatrix(const RValue* row) {
    GR_Matrix matrix;
    for (int i = 0; i < 16; ++i) matrix.Data()[i] = float(ElementOf(row[i]));
    return matrix;
}

void SetMatrixResult(RValue& result, const GR_Matrix& matrix) {
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = matrix.Data()[i];
    RValue_SetRealArray(result, 16, values);
}

// A plain copy of the bytes with nothing transposed; bit_cast compiles only while both types have
// the same size and are trivially copyable.
GR_Matrix FromDevice(const gfx::DeviceMatrix& matrix) {
    return std::bit_cast<GR_Matrix>(matrix);
}

// The product is formed in double and rounded once: 90 gives about 1.5707964.
float MatrixRadians(float degrees) {
    return float(double(degrees) * kDegreesToRadians);
}

// Looks at the stored kind field directly, where ElementOf goes through RValue_Kind.
bool IsArrayKindWord(const RValue& value) {
    return value.kind == VALUE_ARRAY;
}

// --- device matrices ---------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_MatrixGet) {
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is
    // above 2. With no argument the type is 0.
    uint32_t type = argc > 0 ? uint32_t(ZOGetInt32(args, 0)) : 0;
    if (type > 2) {
        Error_Runtime("Illegal matrix type");
        return;
    }
    gfx::DeviceMatrix matrix;
    GR_Matrix_Get(int32_t(type), &matrix);
    SetMatrixResult(result, FromDevice(matrix));
}

BUILTIN_ROUTINE(F_MatrixSet) {
    uint32_t type = argc > 0 ? uint32_t(ZOGetInt32(args, 0)) : 0;
    if (type > 2) {
        Error_Runtime("Illegal matrix type");
        return;
    }
    // The count must be exactly 2; any other count takes the same "Illegal matrix" path as a bad
    // array.
    const RValue* row = argc == 2 ? MatrixRow(args[1]) : nullptr;
    if (!row) {
        Error_Runtime("Illegal matrix");
        return;
    }
    // All 16 elements are converted before any device state is touched.
    GR_Matrix matrix = ReadMatrix(row);
    // Only a new world matrix is flagged here, ahead of the call that stores it.
    if (type == kMatrixWorld) GR_MarkViewChanged();
    GR_Matrix_Set(int32_t(type), std::bit_cast<gfx::DeviceMatrix>(matrix));
}

// --- builders ------------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_MatrixBuildIdentity) {
    GR_Matrix identity;
    GR_Matrix_Identity(&identity);
    SetMatrixResult(result, identity);
}

BUILTIN_ROUTINE(F_MatrixBuild) {
    if (argc != 9) {
        Error_Runtime("Illegal argument count or type");
        return;
    }
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = ZOGetFloat(args, i);
    GR_Matrix matrix;
    // Arguments 3 to 5 are degrees and are passed as negated radians, so 90 arrives as about
    // -1.5707964. The other six go through unchanged.
    GR_Matrix_BuildTransform(&matrix, v[0], v[1], v[2], -MatrixRadians(v[3]), -MatrixRadians(v[4]),
                             -MatrixRadians(v[5]), v[6], v[7], v[8]);
    SetMatrixResult(result, matrix);
}

BUILTIN_ROUTINE(F_MatrixBuildLookAt) {
    float v[9];
    // There is no count check here; D3D_FloatArg is given argc and deals with absent arguments.
    for (int i = 0; i < 9; ++i) v[i] = D3D_FloatArg(argc, args, i);
    GR_Matrix matrix;
    GR_Matrix_LookAt(&matrix, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
    SetMatrixResult(result, matrix);
}

BUILTIN_ROUTINE(F_MatrixBuildOrtho) {
    GR_Matrix matrix;
    GR_Matrix_Ortho(&matrix, D3D_FloatArg(argc, args, 0), D3D_FloatArg(argc, args, 1), D3D_FloatArg(argc, args, 2),
                    D3D_FloatArg(argc, args, 3));
    SetMatrixResult(result, matrix);
}

BUILTIN_ROUTINE(F_MatrixBuildPerspective) {
    float width = D3D_FloatArg(argc, args, 0), height = D3D_FloatArg(argc, args, 1);
    // Only an exact zero is refused; negative and very small sizes go on to the builder.
    if (width == 0.0f || height == 0.0f) {
        Error_Runtime("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    GR_Matrix matrix;
    GR_Matrix_Perspective(&matrix, width, height, D3D_FloatArg(argc, args, 2), D3D_FloatArg(argc, args, 3));
    SetMatrixResult(result, matrix);
}

BUILTIN_ROUTINE(F_MatrixBuildPerspectiveFov) {
    float fov = D3D_FloatArg(argc, args, 0), aspect = D3D_FloatArg(argc, args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        Error_Runtime("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    GR_Matrix matrix;
    // Only the field of view is an angle, given in degrees; the aspect and the last two arguments
    // pass as they are.
    GR_Matrix_PerspectiveFov(&matrix, MatrixRadians(fov), aspect, D3D_FloatArg(argc, args, 2),
                             D3D_FloatArg(argc, args, 3));
    SetMatrixResult(result, matrix);
}

// --- products and points -----------------------------------------------------------------------------

BUILTIN_ROUTINE(F_MatrixMultiply) {
    if (argc != 2) {
        Error_Runtime("Illegal argument count");
        return;
    }
    if (!IsArrayKindWord(args[0]) || !IsArrayKindWord(args[1])) {
        Error_Runtime("Illegal argument type");
        return;
    }
    // Both rows are resolved before anything is computed, so one bad operand leaves `result`
    // unwritten.
    const RValue* a = MatrixRow(args[0]);
    const RValue* b = MatrixRow(args[1]);
    if (!a || !b) {
        Error_Runtime("Illegal matrix");
        return;
    }
    GR_Matrix product;
    GR_Matrix_Multiply(&product, ReadMatrix(a), ReadMatrix(b));
    SetMatrixResult(result, product);
}

BUILTIN_ROUTINE(F_MatrixTransformVertex) {
    if (argc < 1 || !IsArrayKindWord(args[0])) {
        Error_Runtime("Illegal argument type");
        return;
    }
    // A row shorter than a matrix is refused rather than read past.
    const RValue* row = MatrixRow(args[0], true);
    if (!row) {
        Error_Runtime("Illegal matrix");
        return;
    }
    double x = D3D_FloatArg(argc, args, 1), y = D3D_FloatArg(argc, args, 2), z = D3D_FloatArg(argc, args, 3);
    // Elements stay in double here, unlike in ReadMatrix; only the three finished sums are rounded
    // to float.
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = ElementOf(row[i]);
    // The point is a row vector with an implied fourth component of 1, so elements 12 to 14 are
    // the translation: an identity with 5 in element 12 takes (1, 2, 3) to (6, 2, 3). The fourth
    // column is not used and there is no perspective divide.
    const double values[3] = {
        float(m[0] * x + m[4] * y + m[8] * z + m[12]),
        float(m[1] * x + m[5] * y + m[9] * z + m[13]),
        float(m[2] * x + m[6] * y + m[10] * z + m[14]),
    };
    RValue_SetRealArray(result, 3, values);
}

// --- frustum -------------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_FrustumBuild) {
    // The planes are a snapshot of the device's view and projection at this moment. After either
    // changes, sphere tests keep using the old planes until the next build. The world matrix plays
    // no part.
    gfx::DeviceMatrix view, projection;
    GR_Matrix_Get(kMatrixView, &view);
    GR_Matrix_Get(kMatrixProjection, &projection);
    GR_Matrix m;
    GR_Matrix_Multiply(&m, FromDevice(view), FromDevice(projection));
    // Column j holds the coefficients that turn a point into clip component j, with the fourth one
    // multiplying 1.
    auto column = [&](int j) { return Plane{m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; };
    auto add = [](Plane p, Plane q) { return Plane{p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d}; };
    auto subtract = [](Plane p, Plane q) { return Plane{p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d}; };
    // The six conditions are -w <= x, x <= w, y <= w, -w <= y, 0 <= z and z <= w. Depth starts at
    // 0 rather than -w, which is why the fifth plane is column 2 alone.
    const Plane planes[6] = {add(column(0), column(3)),
                             subtract(column(3), column(0)),
                             subtract(column(3), column(1)),
                             add(column(1), column(3)),
                             column(2),
                             subtract(column(3), column(2))};
    // Each plane is scaled to a unit normal, its d with it, so that the sphere test measures true
    // distances (a d left unscaled puts the far plane wherever the projection's scale puts it).
    for (int i = 0; i < 6; ++i) {
        Plane p = planes[i];
        // A plane (0, 0, 2, -10) has length 2 and becomes (0, 0, 1, -5). A zero normal makes this
        // an infinity, caught on the next line.
        float scale = 1.0f / std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (!std::isfinite(scale)) scale = 0.0f; // a plane without a normal accepts everything
        g_Frustum[i] =
            scale != 0.0f ? Plane{p.a * scale, p.b * scale, p.c * scale, p.d * scale} : Plane{0.0f, 0.0f, 0.0f, 0.0f};
    }
    RValue_SetReal(result, 0.0);
}

BUILTIN_ROUTINE(F_FrustumTestSphere) {
    double x = D3D_FloatArg(argc, args, 0), y = D3D_FloatArg(argc, args, 1), z = D3D_FloatArg(argc, args, 2);
    float radius = D3D_FloatArg(argc, args, 3);
    RValue_SetReal(result, 1.0);
    // One plane with the whole sphere behind it settles the answer. For plane (0, 0, 1, -5) and z
    // = 4, radius 1 gives 0 and is kept, while radius 0.5 gives -0.5 and is rejected. As planes
    // are tested singly, a sphere just outside a corner can still count as visible.
    for (const Plane& p : g_Frustum) {
        float t = float(p.b * y + p.a * x + p.c * z);
        t = t + p.d;
        t = t + radius;
        if (t < 0.0f) {
            result.real = 0.0;
            return;
        }
    }
}

// --- matrix stack ----------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_StackPush) {
    if (g_Stack.top >= kStackSlots - 1) {
        Error_Runtime("matrix_stack_push() - stack is full");
        return;
    }
    // The new matrix is built in the slot above, and `top` moves only at the end, so a refused
    // push leaves the current matrix in place.
    GR_Matrix& above = g_Stack.slots[g_Stack.top + 1];
    if (argc == 0) {
        above = g_Stack.slots[g_Stack.top];
    } else {
        if (!is_array(args[0])) {
            Error_ReportRuntime("matrix_stack_push() - argument must be matrix", false);
            return;
        }
        const RValue* row = MatrixRow(args[0]);
        if (!row) {
            Error_Runtime("matrix_stack_multiply() - matrix not valid");
            return;
        }
        // The argument is the left operand and the current top the right one; swapping them
        // changes the result.
        GR_Matrix_Multiply(&above, ReadMatrix(row), g_Stack.slots[g_Stack.top]);
    }
    ++g_Stack.top;
}

BUILTIN_ROUTINE(F_StackPop) {
    // Popping at the base leaves the stack at its base but resets that slot to identity, so a
    // matrix put there by matrix_stack_set is lost.
    if (--g_Stack.top < 0) {
        GR_Matrix_Identity(&g_Stack.slots[0]);
        g_Stack.top = 0;
    }
}

BUILTIN_ROUTINE(F_StackSet) {
    if (argc != 1 || !is_array(args[0])) {
        Error_ReportRuntime("matrix_stack_set() - expects matrix", false);
        return;
    }
    const RValue* row = MatrixRow(args[0]);
    if (!row) {
        Error_Runtime("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Overwrites the current matrix without moving `top`; nothing is multiplied in.
    g_Stack.slots[g_Stack.top] = ReadMatrix(row);
}

BUILTIN_ROUTINE(F_MatrixStackClear) {
    // Higher slots keep their old contents, which is harmless because a push overwrites a slot
    // before it becomes current.
    GR_Matrix_Identity(&g_Stack.slots[0]);
    g_Stack.top = 0;
}

BUILTIN_ROUTINE(F_StackTop) {
    SetMatrixResult(result, g_Stack.slots[g_Stack.top]);
}

BUILTIN_ROUTINE(F_StackIsEmpty) {
    // Empty means that no push is outstanding; a base changed by matrix_stack_set still counts as
    // empty.
    RValue_SetReal(result, g_Stack.top == 0 ? 1.0 : 0.0);
}

const BuiltinImpl kMatrixBuiltins[] = {
    {"matrix_get", F_MatrixGet},
    {"matrix_set", F_MatrixSet},
    {"matrix_build_identity", F_MatrixBuildIdentity},
    {"matrix_build", F_MatrixBuild},
    {"matrix_build_lookat", F_MatrixBuildLookAt},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov},
    {"matrix_multiply", F_MatrixMultiply},
    {"matrix_transform_vertex", F_MatrixTransformVertex},
    {"frustum_build", F_FrustumBuild},
    {"frustum_test_sphere", F_FrustumTestSphere},
    {"matrix_stack_push", F_StackPush},
    {"matrix_stack_pop", F_StackPop},
    {"matrix_stack_set", F_StackSet},
    {"matrix_stack_clear", F_MatrixStackClear},
    {"matrix_stack_top", F_StackTop},
    {"matrix_stack_is_empty", F_StackIsEmpty},
};

} // namespace

BuiltinImplList Matrix_Builtins() {
    return MakeBuiltinImplList(kMatrixBuiltins);
}

// Gives an index from 0 to 50, which equals the number of pushes not yet popped.
int32_t Matrix_StackTop() {
    return g_Stack.top;
}

// Does the same as F_MatrixStackClear for callers in C++; keep the two in step.
void Matrix_StackReset() {
    GR_Matrix_Identity(&g_Stack.slots[0]);
    g_Stack.top = 0;
}
