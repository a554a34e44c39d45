#include "gfx/Math_Vector.h"

#include <cmath>

void GR_Vec3_Normalised(const GR_Vec3& v, GR_Vec3* output) {
    // Multiplying by one reciprocal (rather than dividing three times) is part of the
    // rounding that view and rotation matrices depend on.
    const float inverse_length = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(inverse_length)) {
        // No direction (a zero vector, or one too short for its squared length to be a float):
        // the zero vector, so that nothing built from it turns non-finite.
        *output = GR_Vec3{0.0f, 0.0f, 0.0f};
        return;
    }
    output->x = v.x * inverse_length;
    output->y = v.y * inverse_length;
    output->z = v.z * inverse_length;
}

void GR_Vec3_Normalise(GR_Vec3* v) {
    const GR_Vec3 copy = *v;
    GR_Vec3_Normalised(copy, v);
}

GR_Vec3 GR_Vec3_Cross(const GR_Vec3& a, const GR_Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float GR_Vec3_Dot(const GR_Vec3& a, const GR_Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

GR_Vec3 GR_Vec3_Subtract(const GR_Vec3& a, const GR_Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
