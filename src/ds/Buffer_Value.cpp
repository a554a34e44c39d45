/*
 * Implements the number rules of the plain value sources. Reals truncate toward zero, non-finite
 * values become 0, and values outside the target range become that type's minimum.
 */
#include "ds/Buffer_Value.h"

#include <cmath>
#include <cstdlib>

int32_t Buffer_RealToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    // Example: 3e9 truncates to 3000000000, past 2147483647, so the result is INT32_MIN.
    if (truncated < -2147483648.0 || truncated > 2147483647.0) return INT32_MIN;
    return static_cast<int32_t>(truncated);
}

int64_t Buffer_RealToInt64(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(truncated);
}

uint32_t Buffer_RealToUint32(double value) {
    // Example: -1 gives 0xFFFFFFFF, and 5e9 keeps its low word, 705032704.
    return static_cast<uint32_t>(static_cast<uint64_t>(Buffer_RealToInt64(value)));
}

float Buffer_RealToFloat(double value) {
    if (!std::isfinite(value)) return 0.0f;
    return static_cast<float>(value);
}

double Buffer_RealToReal(double value) {
    return std::isfinite(value) ? value : 0.0;
}

bool Buffer_RealToBool(double value) {
    return value > 0.5;
}

double BufferText::Number() const {
    if (m_Text == nullptr) return 0.0;
    // strtod reads the leading number after any whitespace: "12abc" gives 12, "abc" gives 0.
    return std::strtod(m_Text, nullptr);
}
