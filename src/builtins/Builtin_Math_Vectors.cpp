// Single-precision number built-ins: trigonometry in radians and degrees, distances,
// directions, length components, angle differences and the normalised dot products. Their
// arguments are read as floats (a string is an argument error), every intermediate result is
// rounded to float as noted, and tiny trigonometric results snap to 0. The plain dot products
// and the degree/radian conversions work in double.
#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_Float_Args.h"
#include "builtins/Builtin_Math.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"

#include <cmath>

namespace {
// The float nearest to pi, widened: every conversion between degrees and radians uses it.
constexpr double kPi = 3.1415927410125732;

float VectorFloat(double x) {
    return static_cast<float>(x);
}
// The library functions run in double on float arguments; their results are rounded by VectorFloat.
double D(float x) {
    return x;
}

// A trigonometric result below 0.00001 in magnitude is 0.
float SnapTiny(float v) {
    return std::fabs(v) < 0.00001f ? 0.0f : v;
}

// A length component less than 0.0001 beyond its whole part (away from zero) is that whole
// part: 3.00004 gives 3, 2.99996 stays.
float SnapWhole(float v) {
    const float whole = std::trunc(v);
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}

float Radians(float degrees) {
    return VectorFloat(degrees * kPi / 180.0);
}
double Degrees(float radians) {
    return radians * 180.0 / kPi;
}

// ---- trigonometry -----------------------------------------------------------------------

float Sin(float x) {
    return VectorFloat(std::sin(D(x)));
}
float Cos(float x) {
    return VectorFloat(std::cos(D(x)));
}
float Tan(float x) {
    return VectorFloat(std::tan(D(x)));
}
float Atan(float x) {
    return VectorFloat(std::atan(D(x)));
}
float Dsin(float d) {
    return VectorFloat(std::sin(D(Radians(d))));
}
float Dcos(float d) {
    return VectorFloat(std::cos(D(Radians(d))));
}
float Dtan(float d) {
    return VectorFloat(std::tan(D(Radians(d))));
}
float Darctan(float x) {
    return VectorFloat(Degrees(VectorFloat(std::atan(D(x)))));
}
float Arcsin(float x) {
    return VectorFloat(std::asin(D(x)));
}
float Arccos(float x) {
    return VectorFloat(std::acos(D(x)));
}
float Darcsin(float x) {
    return VectorFloat(Degrees(VectorFloat(std::asin(D(x)))));
}
float Darccos(float x) {
    return VectorFloat(Degrees(VectorFloat(std::acos(D(x)))));
}
float Arctan2(float y, float x) {
    return VectorFloat(std::atan2(D(y), D(x)));
}
float Darctan2(float y, float x) {
    return VectorFloat(Degrees(VectorFloat(std::atan2(D(y), D(x)))));
}

template <float (*Op)(float)>
BUILTIN_ROUTINE(F_Trig) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    result.real = SnapTiny(Op(ZOGetFloat(args, 0)));
}

// The inverse sine and cosine take [-1, 1] only; outside it the report and the result 0.
template <float (*Op)(float), bool Sine>
BUILTIN_ROUTINE(F_TrigInverse) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const float x = ZOGetFloat(args, 0);
    if (!(x >= -1.0f && x <= 1.0f)) {
        Error_ReportRuntime(Sine ? "Error in function arcsin()." : "Error in function arccos().", false);
        return;
    }
    result.real = SnapTiny(Op(x));
}

template <float (*Op)(float, float)>
BUILTIN_ROUTINE(F_Trig2) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const float y = ZOGetFloat(args, 0);
    const float x = ZOGetFloat(args, 1);
    result.real = SnapTiny(Op(y, x));
}

BUILTIN_ROUTINE(F_Degtorad) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) result.real = Direct_degtorad(ZOGetReal(args, 0));
}

BUILTIN_ROUTINE(F_Radtodeg) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) result.real = ZOGetReal(args, 0) * 180.0 / kPi;
}

// ---- distances, directions, lengths -----------------------------------------------------------

// The length of a vector of float components: the squares summed in double, rounded to
// float, and the root rounded to float.
float Length(const float* components, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += static_cast<double>(components[i]) * components[i];
    return VectorFloat(std::sqrt(VectorFloat(sum)));
}

// |b - a| for points of `dimensions` float coordinates, each difference rounded to float.
float Distance(const float* a, const float* b, int dimensions) {
    float difference[3];
    for (int i = 0; i < dimensions; ++i) difference[i] = VectorFloat(static_cast<double>(b[i]) - a[i]);
    return Length(difference, dimensions);
}

template <int Dimensions>
BUILTIN_ROUTINE(F_PointDistance) {
    RValue_SetReal(result, 0.0);
    float v[2 * Dimensions];
    if (ReadFloatArgs(argc, args, 2 * Dimensions, v)) result.real = Distance(v, v + Dimensions, Dimensions);
}

BUILTIN_ROUTINE(F_PointDirection) {
    RValue_SetReal(result, 0.0);
    float v[4];
    if (ReadFloatArgs(argc, args, 4, v)) result.real = Direct_point_direction(v[0], v[1], v[2], v[3]);
}

template <float (*Component)(float, float)>
BUILTIN_ROUTINE(F_Lengthdir) {
    RValue_SetReal(result, 0.0);
    float v[2];
    if (ReadFloatArgs(argc, args, 2, v)) result.real = Component(v[0], v[1]);
}

// The signed difference a - b in [-180, 180): a difference of exactly 180 gives -180.
BUILTIN_ROUTINE(F_AngleDifference) {
    RValue_SetReal(result, 0.0);
    float v[2];
    if (!ReadFloatArgs(argc, args, 2, v)) return;
    float d = VectorFloat(static_cast<double>(v[0]) - v[1]);
    d = VectorFloat(std::fmod(static_cast<double>(d), 360.0));
    d = VectorFloat(d + 540.0);
    d = VectorFloat(std::fmod(static_cast<double>(d), 360.0));
    result.real = d - 180.0;
}

// ---- dot products ------------------------------------------------------------------------

template <int Dimensions>
BUILTIN_ROUTINE(F_DotProduct) {
    RValue_SetReal(result, 0.0);
    if (argc < 2 * Dimensions) return;
    double v[2 * Dimensions];
    for (int i = 0; i < 2 * Dimensions; ++i) v[i] = ZOGetReal(args, i);
    double sum = 0;
    for (int i = 0; i < Dimensions; ++i) sum += v[i] * v[Dimensions + i];
    result.real = sum;
}

// The dot product over the product of the float lengths, in double; a zero vector gives
// what the division gives (NaN or an infinity).
template <int Dimensions>
BUILTIN_ROUTINE(F_DotProductNormalised) {
    RValue_SetReal(result, 0.0);
    float v[2 * Dimensions];
    if (!ReadFloatArgs(argc, args, 2 * Dimensions, v)) return;
    double dot = 0;
    for (int i = 0; i < Dimensions; ++i) dot += static_cast<double>(v[i]) * v[Dimensions + i];
    const double lengths = static_cast<double>(Length(v, Dimensions)) * Length(v + Dimensions, Dimensions);
    result.real = dot / lengths;
}

const BuiltinImpl kMathVectorsBuiltins[] = {
    {"sin", F_Trig<Sin>},
    {"cos", F_Trig<Cos>},
    {"tan", F_Trig<Tan>},
    {"arcsin", F_TrigInverse<Arcsin, true>},
    {"arccos", F_TrigInverse<Arccos, false>},
    {"arctan", F_Trig<Atan>},
    {"arctan2", F_Trig2<Arctan2>},
    {"dsin", F_Trig<Dsin>},
    {"dcos", F_Trig<Dcos>},
    {"dtan", F_Trig<Dtan>},
    {"darcsin", F_TrigInverse<Darcsin, true>},
    {"darccos", F_TrigInverse<Darccos, false>},
    {"darctan", F_Trig<Darctan>},
    {"darctan2", F_Trig2<Darctan2>},
    {"degtorad", F_Degtorad},
    {"radtodeg", F_Radtodeg},
    {"point_distance", F_PointDistance<2>},
    {"point_direction", F_PointDirection},
    {"lengthdir_x", F_Lengthdir<Direct_lengthdir_x>},
    {"lengthdir_y", F_Lengthdir<Direct_lengthdir_y>},
    {"point_distance_3d", F_PointDistance<3>},
    {"dot_product", F_DotProduct<2>},
    {"dot_product_normalised", F_DotProductNormalised<2>},
    {"dot_product_normalized", F_DotProductNormalised<2>},
    {"dot_product_3d", F_DotProduct<3>},
    {"dot_product_3d_normalised", F_DotProductNormalised<3>},
    {"dot_product_3d_normalized", F_DotProductNormalised<3>},
    {"angle_difference", F_AngleDifference},
};
} // namespace

double Direct_degtorad(double degrees) {
    return degrees * kPi / 180.0;
}

float Direct_point_direction(float x1, float y1, float x2, float y2) {
    const float dx = VectorFloat(static_cast<double>(x2) - x1);
    const float dy = VectorFloat(static_cast<double>(y2) - y1);
    if (dx == 0) {
        if (dy > 0) return 270.0f;
        return dy < 0 ? 90.0f : 0.0f;
    }
    const float d = VectorFloat(VectorFloat(std::atan2(D(dy), D(dx))) * 180.0 / kPi);
    return d <= 0 ? -d : VectorFloat(360.0 - d);
}

float Direct_lengthdir_x(float length, float direction) {
    return SnapWhole(VectorFloat(static_cast<double>(VectorFloat(std::cos(D(Radians(direction))))) * length));
}

float Direct_lengthdir_y(float length, float direction) {
    return SnapWhole(VectorFloat(-(static_cast<double>(VectorFloat(std::sin(D(Radians(direction))))) * length)));
}

BuiltinImplList MathVectors_Builtins() {
    return MakeBuiltinImplList(kMathVectorsBuiltins);
}
