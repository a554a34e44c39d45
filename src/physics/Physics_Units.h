// Units of the physics world as scripts see them: room pixels turn into metres by the world's
// scale (metres = pixels x scale), degrees into radians with the single-precision value of pi
// widened to double, and an instance's image_angle is the negative of its body's angle.
#pragma once

#include <cmath>

constexpr double PHYSICS_PI = 3.1415927410125732;

inline double Physics_DegreesToRadians(double degrees) {
    return degrees * PHYSICS_PI / 180.0;
}
inline double Physics_RadiansToDegrees(double radians) {
    return radians * 180.0 / PHYSICS_PI;
}
inline bool Physics_Finite(double value) {
    return std::isfinite(value);
}
