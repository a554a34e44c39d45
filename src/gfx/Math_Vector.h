// Three-component single-precision vectors for the matrix builders and the 3D code.
// Every operation works in float, in the order written, so results are the same on every run.
#pragma once

struct GR_Vec3 {
    float x, y, z;
};

// output = v scaled by 1 / sqrt(x² + y² + z²), the reciprocal taken in single precision.
// A vector without a direction (zero, or too short for its squared length to be a float)
// gives the zero vector.
void GR_Vec3_Normalised(const GR_Vec3& v, GR_Vec3* output);

// The same normalisation applied in place.
void GR_Vec3_Normalise(GR_Vec3* v);

GR_Vec3 GR_Vec3_Cross(const GR_Vec3& a, const GR_Vec3& b);
float GR_Vec3_Dot(const GR_Vec3& a, const GR_Vec3& b);
GR_Vec3 GR_Vec3_Subtract(const GR_Vec3& a, const GR_Vec3& b);
