// Angle conversions shared by the skeleton runtime, in single precision.
#pragma once

namespace spine {

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.295776f;

} // namespace spine
