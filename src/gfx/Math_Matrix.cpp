/*
 * Builds, combines, inverts and applies 4 x 4 matrices for row vectors: the vector stands on the
 * left and translation sits in the fourth row. Each builder sets all sixteen elements, so its
 * output needs no preparation. The rotation builders take degrees, while GR_Matrix_BuildTransform
 * and GR_Matrix_PerspectiveFov take radians. Projections with a zero size or no depth range become
 * the identity, whereas the inverse reports failure to its caller.
 */
#include "gfx/Math_Matrix.h"

#include <cmath>
#include <cstring>

namespace {

// This is pi / 180 rounded to single precision and held as a double, slightly below the double
// value. A more exact constant could change the last bits of the angles.
constexpr double kMatrixDegreesToRadians = 0.01745329238474369;

// Clears all sixteen elements, so the builders below set only those that are not zero.
void SetZero(GR_Matrix* output) {
    std::memset(output->m, 0, sizeof output->m);
}

} // namespace

float GR_Degrees_ToRadians(double degrees) {
    return static_cast<float>(degrees * kMatrixDegreesToRadians);
}

void GR_Matrix_Identity(GR_Matrix* output) {
    SetZero(output);
    output->m[0][0] = output->m[1][1] = output->m[2][2] = output->m[3][3] = 1.0f;
}

void GR_Matrix_Translation(GR_Matrix* output, float x, float y, float z) {
    GR_Matrix_Identity(output);
    output->m[3][0] = x;
    output->m[3][1] = y;
    output->m[3][2] = z;
}

void GR_Matrix_Scaling(GR_Matrix* output, float x, float y, float z) {
    SetZero(output);
    output->m[0][0] = x;
    output->m[1][1] = y;
    output->m[2][2] = z;
    output->m[3][3] = 1.0f;
}

// With row vectors `a` acts first. Scaling by 2 and then translating x by 5 takes x = 1 to 7; with
// the arguments swapped it goes to 12.
void GR_Matrix_Multiply(GR_Matrix* output, const GR_Matrix& a, const GR_Matrix& b) {
    // The product is formed in a local first so that output may alias a or b.
    GR_Matrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
        }
    }
    *output = product;
}

// A turn of 90 degrees takes +Y to -Z, since row 1 is where the Y axis lands.
void GR_Matrix_RotationX(GR_Matrix* output, float degrees) {
    const float angle = GR_Degrees_ToRadians(degrees);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetZero(output);
    output->m[0][0] = 1.0f;
    output->m[1][1] = c;
    output->m[1][2] = -s;
    output->m[2][1] = s;
    output->m[2][2] = c;
    output->m[3][3] = 1.0f;
}

// A turn of 90 degrees takes +X to +Z.
void GR_Matrix_RotationY(GR_Matrix* output, float degrees) {
    const float angle = GR_Degrees_ToRadians(degrees);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetZero(output);
    output->m[0][0] = c;
    output->m[0][2] = s;
    output->m[1][1] = 1.0f;
    output->m[2][0] = -s;
    output->m[2][2] = c;
    output->m[3][3] = 1.0f;
}

// A turn of 90 degrees takes +X to -Y.
void GR_Matrix_RotationZ(GR_Matrix* output, float degrees) {
    const float angle = GR_Degrees_ToRadians(degrees);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetZero(output);
    output->m[0][0] = c;
    output->m[0][1] = -s;
    output->m[1][0] = s;
    output->m[1][1] = c;
    output->m[2][2] = 1.0f;
    output->m[3][3] = 1.0f;
}

// The caller's axis is normalised in place, because the formula below holds only for a unit axis.
// For equal degrees the turn runs opposite to the three single-axis builders: 90 about (0, 0, 1)
// takes +X to +Y.
void GR_Matrix_RotationAxis(GR_Matrix* output, GR_Vec3* axis, float degrees) {
    GR_Vec3_Normalise(axis);
    if (axis->x == 0.0f && axis->y == 0.0f && axis->z == 0.0f) {
        // No axis, no rotation.
        GR_Matrix_Identity(output);
        return;
    }
    const float angle = GR_Degrees_ToRadians(degrees);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float e = 1.0f - c;
    const float x = axis->x;
    const float y = axis->y;
    const float z = axis->z;
    SetZero(output);
    output->m[0][0] = c + e * x * x;
    output->m[0][1] = e * x * y + s * z;
    output->m[0][2] = e * x * z - s * y;
    output->m[1][0] = e * x * y - s * z;
    output->m[1][1] = c + e * y * y;
    output->m[1][2] = e * y * z + s * x;
    output->m[2][0] = e * x * z + s * y;
    output->m[2][1] = e * y * z - s * x;
    output->m[2][2] = c + e * z * z;
    output->m[3][3] = 1.0f;
}

// Builds a view matrix that moves the eye to the origin and puts the target on the +Z axis. The
// eye and target must differ and `up` must not be parallel to the line between them, or a cross
// product has no direction to give.
void GR_Matrix_LookAt(GR_Matrix* output, const GR_Vec3& eye, const GR_Vec3& target, const GR_Vec3& up) {
    GR_Vec3 z_axis;
    GR_Vec3_Normalised(GR_Vec3_Subtract(target, eye), &z_axis);
    GR_Vec3 up_normalised;
    GR_Vec3_Normalised(up, &up_normalised);
    GR_Vec3 x_axis;
    // The order of the operands fixes the handedness: up (0, 1, 0) and forward (0, 0, 1) give
    // right (1, 0, 0).
    GR_Vec3_Normalised(GR_Vec3_Cross(up_normalised, z_axis), &x_axis);
    GR_Vec3 y_axis;
    GR_Vec3_Normalised(GR_Vec3_Cross(z_axis, x_axis), &y_axis);

    output->m[0][0] = x_axis.x;
    output->m[0][1] = y_axis.x;
    output->m[0][2] = z_axis.x;
    output->m[0][3] = 0.0f;
    output->m[1][0] = x_axis.y;
    output->m[1][1] = y_axis.y;
    output->m[1][2] = z_axis.y;
    output->m[1][3] = 0.0f;
    output->m[2][0] = x_axis.z;
    output->m[2][1] = y_axis.z;
    output->m[2][2] = z_axis.z;
    output->m[2][3] = 0.0f;
    // The fourth row is the eye measured along each axis, negated. An eye at (0, 0, -10) looking
    // at the origin gives 10 in m[3][2], so the target lands at depth 10.
    output->m[3][0] = -GR_Vec3_Dot(x_axis, eye);
    output->m[3][1] = -GR_Vec3_Dot(y_axis, eye);
    output->m[3][2] = -GR_Vec3_Dot(z_axis, eye);
    output->m[3][3] = 1.0f;
}

// The field of view is the vertical one, and `aspect` is width over height, as it narrows x only.
void GR_Matrix_PerspectiveFov(GR_Matrix* output, float fov_radians, float aspect, float near_z, float far_z) {
    if (fov_radians == 0.0f || aspect == 0.0f || near_z == far_z) {
        GR_Matrix_Identity(output);
        return;
    }
    const float cotangent = 1.0f / std::tan(fov_radians * 0.5f);
    const float depth = far_z - near_z;
    SetZero(output);
    output->m[0][0] = cotangent / aspect;
    output->m[1][1] = cotangent;
    output->m[2][2] = far_z / depth;
    // Copies the view depth into w, so the later divide by w makes distant things smaller. m[3][3]
    // must stay zero for that.
    output->m[2][3] = 1.0f;
    // Together with m[2][2] this maps near_z to depth 0 and far_z to 1 after the divide. For 1 and
    // 101 the elements are 1.01 and -1.01: z = 101 gives 101, divided by w = 101.
    output->m[3][2] = -near_z * far_z / depth;
}

// Here width and height are the size of the view at the near plane: x = width / 2 at z = near_z
// becomes near_z, and dividing by w = near_z gives 1.
void GR_Matrix_Perspective(GR_Matrix* output, float width, float height, float near_z, float far_z) {
    if (width == 0.0f || height == 0.0f || near_z == far_z) {
        GR_Matrix_Identity(output);
        return;
    }
    const float depth = far_z - near_z;
    SetZero(output);
    output->m[0][0] = 2.0f * near_z / width;
    output->m[1][1] = 2.0f * near_z / height;
    output->m[2][2] = far_z / depth;
    output->m[2][3] = 1.0f;
    output->m[3][2] = -near_z * far_z / depth;
}

void GR_Matrix_Ortho(GR_Matrix* output, float width, float height, float near_z, float far_z) {
    if (width == 0.0f || height == 0.0f || near_z == far_z) {
        GR_Matrix_Identity(output);
        return;
    }
    SetZero(output);
    output->m[0][0] = 2.0f / width;
    output->m[1][1] = 2.0f / height;
    output->m[2][2] = 1.0f / (far_z - near_z);
    // Depth is (z - near_z) / (far_z - near_z) without any divide by w: for 10 and 110, z = 60
    // gives 0.6 - 0.1 = 0.5.
    output->m[3][2] = near_z / (near_z - far_z);
    output->m[3][3] = 1.0f;
}

// Applies, in this order, the turns about Y, X and Z, the scale and the translation. Positive
// angles turn the way GR_Matrix_RotationAxis does, opposite to the single-axis builders.
void GR_Matrix_BuildTransform(GR_Matrix* output, float x, float y, float z, float angle_x, float angle_y, float angle_z,
                              float scale_x, float scale_y, float scale_z) {
    const float sin_x = std::sin(angle_x);
    const float cos_x = std::cos(angle_x);
    const float sin_y = std::sin(angle_y);
    const float cos_y = std::cos(angle_y);
    const float sin_z = std::sin(angle_z);
    const float cos_z = std::cos(angle_z);

    const float rotation[3][3] = {
        {cos_y * cos_z - sin_x * sin_y * sin_z, cos_y * sin_z + sin_x * sin_y * cos_z, -sin_y * cos_x},
        {-sin_z * cos_x, cos_z * cos_x, sin_x},
        {sin_x * sin_z * cos_y + cos_z * sin_y, sin_y * sin_z - sin_x * cos_y * cos_z, cos_y * cos_x},
    };
    const float scale[3] = {scale_x, scale_y, scale_z};
    for (int r = 0; r < 3; ++r) {
        // Scaling by column acts after the rotation, along the fixed axes. With a quarter turn
        // about Z and scale_x = 2, (1, 0, 0) goes to (0, 1, 0) unstretched, while (0, 1, 0) goes
        // to (-2, 0, 0).
        for (int c = 0; c < 3; ++c) output->m[r][c] = rotation[r][c] * scale[c];
        output->m[r][3] = 0.0f;
    }
    output->m[3][0] = x;
    output->m[3][1] = y;
    output->m[3][2] = z;
    output->m[3][3] = 1.0f;
}

// Inverts in place by cofactors divided by the determinant; on false the matrix is left as it was.
bool GR_Matrix_Inverse(GR_Matrix* matrix) {
    const float(*a)[4] = matrix->m;
    // 2x2 minors of the top two rows (s) and of the bottom two rows (c); every cofactor of
    // the 4x4 matrix is a short sum of products of one row element with these.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    const float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Compared exactly, with no tolerance. Scaling by 2, 3, 4 has s0 = 6 and c5 = 4, hence
    // determinant 24, and b[0][0] becomes 3 * 4 / 24 = 0.5.
    if (determinant == 0.0f) return false;
    const float inverse_determinant = 1.0f / determinant;

    // A separate result is needed because `a` still points into the matrix being inverted, and
    // every line below reads it.
    GR_Matrix inverse;
    float(*b)[4] = inverse.m;
    b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inverse_determinant;
    b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inverse_determinant;
    b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inverse_determinant;
    b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inverse_determinant;
    b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inverse_determinant;
    b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inverse_determinant;
    b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inverse_determinant;
    b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inverse_determinant;
    b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inverse_determinant;
    b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inverse_determinant;
    b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inverse_determinant;
    b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inverse_determinant;
    b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inverse_determinant;
    b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inverse_determinant;
    b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inverse_determinant;
    b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inverse_determinant;
    *matrix = inverse;
    return true;
}

// Keeps the resulting w and does not divide by it; that is left to the caller.
GR_Vec4 GR_Matrix_TransformRow(const GR_Matrix& matrix, const GR_Vec4& row) {
    const float(*m)[4] = matrix.m;
    return {
        row.x * m[0][0] + row.y * m[1][0] + row.z * m[2][0] + row.w * m[3][0],
        row.x * m[0][1] + row.y * m[1][1] + row.z * m[2][1] + row.w * m[3][1],
        row.x * m[0][2] + row.y * m[1][2] + row.z * m[2][2] + row.w * m[3][2],
        row.x * m[0][3] + row.y * m[1][3] + row.z * m[2][3] + row.w * m[3][3],
    };
}

// Takes w as 1, so translation applies, and drops the fourth column. A perspective matrix needs
// GR_Matrix_TransformRow instead, since its w would be lost here.
GR_Vec3 GR_Matrix_TransformPoint(const GR_Matrix& matrix, const GR_Vec3& point) {
    const float(*m)[4] = matrix.m;
    return {
        point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0],
        point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1],
        point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2],
    };
}
