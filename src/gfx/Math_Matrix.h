// 4x4 transformation matrices as the device, the transform state and the scripts see them.
//
// Layout: 16 floats row by row, element m[r][c] at index 4r + c; scripts read the same 16
// numbers in the same order. Row vectors: a point (x, y, z) becomes the row (x, y, z, 1)
// times the matrix, the translation sits in row 3, and the product a·b applies a first.
// Projections and look-at are left-handed (the camera looks along +z, depth maps to 0..1).
//
// Every builder writes the whole output matrix; none allocates, touches global state or
// fails. Degenerate projection inputs and a zero rotation axis give the identity; a zero
// vector normalises to zero, so a look-at whose eye is its target gives a finite (degenerate)
// matrix; other inputs give whatever the float arithmetic gives. All arithmetic is single precision in the order
// written, because replays compare results bit for bit.
#pragma once

#include "gfx/Math_Vector.h"

struct GR_Matrix {
    float m[4][4];

    float* Data() { return &m[0][0]; }
    const float* Data() const { return &m[0][0]; }
};
static_assert(sizeof(GR_Matrix) == 16 * sizeof(float), "a matrix is 16 packed floats");

struct GR_Vec4 {
    float x, y, z, w;
};

// Degrees to radians as every degree-taking builder converts them: multiplied by the double
// 0.01745329238474369 and the product rounded to float.
float GR_Degrees_ToRadians(double degrees);

void GR_Matrix_Identity(GR_Matrix* output);
void GR_Matrix_Translation(GR_Matrix* output, float x, float y, float z);
void GR_Matrix_Scaling(GR_Matrix* output, float x, float y, float z);

// output = a·b (a applied first). The output may be one of the inputs.
void GR_Matrix_Multiply(GR_Matrix* output, const GR_Matrix& a, const GR_Matrix& b);

// Single-axis rotations; angles in degrees. With row vectors a positive angle turns the
// opposite way from GR_Matrix_RotationAxis about the same axis.
void GR_Matrix_RotationX(GR_Matrix* output, float degrees);
void GR_Matrix_RotationY(GR_Matrix* output, float degrees);
void GR_Matrix_RotationZ(GR_Matrix* output, float degrees);

// Rotation about an arbitrary axis, angle in degrees. The axis is normalised in place: the
// caller's vector changes. An axis without a direction gives the identity.
void GR_Matrix_RotationAxis(GR_Matrix* output, GR_Vec3* axis, float degrees);

// Left-handed view matrix from the eye towards the target with the given up direction.
void GR_Matrix_LookAt(GR_Matrix* output, const GR_Vec3& eye, const GR_Vec3& target, const GR_Vec3& up);

// Perspective projection from a vertical field of view in radians; identity when the field
// of view or the aspect is 0 or near equals far.
void GR_Matrix_PerspectiveFov(GR_Matrix* output, float fov_radians, float aspect, float near_z, float far_z);

// Perspective projection of a width x height view rectangle at the near plane; identity when
// width or height is 0 or near equals far.
void GR_Matrix_Perspective(GR_Matrix* output, float width, float height, float near_z, float far_z);

// Orthographic projection centred on the origin; identity on the same conditions.
void GR_Matrix_Ortho(GR_Matrix* output, float width, float height, float near_z, float far_z);

// Rotation, scale and translation in one matrix; angles in radians. Each column of the
// rotation is multiplied by its scale, so the scales act along the world axes after the
// rotation. With negated angles this equals RotY·RotX·RotZ·Scale followed by the translation.
void GR_Matrix_BuildTransform(GR_Matrix* output, float x, float y, float z, float angle_x, float angle_y, float angle_z,
                              float scale_x, float scale_y, float scale_z);

// Inverts in place by cofactors. False, with the matrix unchanged, when the determinant is 0.
bool GR_Matrix_Inverse(GR_Matrix* matrix);

// row × matrix, all four components.
GR_Vec4 GR_Matrix_TransformRow(const GR_Matrix& matrix, const GR_Vec4& row);

// The point (x, y, z, 1) times the matrix, without dividing by w.
GR_Vec3 GR_Matrix_TransformPoint(const GR_Matrix& matrix, const GR_Vec3& point);
