// The Math object: eight constants and eighteen functions over doubles. Math.random draws from
// the program's one C run-time generator (RuntimeRandom), which game preparation and every
// restart seed.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "core/Support_RuntimeRandom.h"
#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Supplies script code with a single object of numeric constants and functions. Each routine
// converts its arguments to doubles through one shared helper, computes, and writes a real into
// the result slot. When a conversion fails, the routine returns at once and leaves the slot
// unwritten, since an exception is already on its way. Two tables pair script names with values
// and routines, and the init function walks both before publishing the object as a global.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

void Math_SetNumber(RValue& result, double number) {
    JS_Std_SetResult(result, make_real(number));
}

// ToNumber of an argument; false (after the TypeError, or with an exception travelling) when no
// number came out.
bool Math_NumberArgument(const RValue& value, double* number) {
    const int code = JS_Std_ToNumber(value, number);
    if (code == JS_CONVERSION_FAILED) JS_ThrowTypeError("NoMessage");
    return code == JS_CONVERTED;
}

// A double rounded to a 32-bit integer as the processor converts it: to nearest, ties to even;
// NaN, infinities and values outside the range give the integer indefinite, -2147483648.
double RoundTiesToEven(double x) {
    // nearbyint follows the thread's current rounding mode, so the mode is forced to nearest for
    // this one call and then put back for other floating-point code.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(x);
    std::fesetround(mode);
    // Written as a negated range test so that NaN, which fails both comparisons, is caught before
    // the integer cast. 2.5 gives 2, 3.5 gives 4, and 2147483647.5 rounds up out of range and
    // gives -2147483648.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return -2147483648.0;
    return static_cast<double>(static_cast<int32_t>(rounded));
}

// The operation is a template argument, so each instantiation is a distinct routine with the
// signature the method table needs.
template <double (*Operation)(double)>
BUILTIN_ROUTINE(OneArgument) {
    if (argc < 1) {
        Math_SetNumber(result, JS_NaN());
        return;
    }
    double x = 0;
    if (!Math_NumberArgument(args[0], &x)) return;
    Math_SetNumber(result, Operation(x));
}

// These plain wrappers give each overloaded library function one double-to-double address to pass
// as a template argument.
double Abs(double x) {
    return std::fabs(x);
}
double Acos(double x) {
    return std::acos(x);
}
double Asin(double x) {
    return std::asin(x);
}
double Atan(double x) {
    return std::atan(x);
}
double Ceil(double x) {
    return std::ceil(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Exp(double x) {
    return std::exp(x);
}
double Floor(double x) {
    return std::floor(x);
}
double Log(double x) {
    return std::log(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Sqrt(double x) {
    return std::sqrt(x);
}
double Tan(double x) {
    return std::tan(x);
}

BUILTIN_ROUTINE(Math_Atan2) {
    if (argc < 2) {
        Math_SetNumber(result, JS_NaN());
        return;
    }
    double y = 0;
    double x = 0;
    if (!Math_NumberArgument(args[0], &y) || !Math_NumberArgument(args[1], &x)) return;
    Math_SetNumber(result, std::atan2(y, x));
}

// max and min: a NaN argument wins; of equal values the earlier stays.
template <bool Maximum>
BUILTIN_ROUTINE(Extreme) {
    // Starting from the opposite infinity lets any larger or smaller number replace it; with no
    // arguments that infinity is the answer.
    double running = Maximum ? -kInfinity : kInfinity;
    for (int i = 0; i < argc; ++i) {
        double x = 0;
        if (!Math_NumberArgument(args[i], &x)) return;
        // Once running is NaN, no comparison with it succeeds, so it stays: max of 1, NaN, 5 goes
        // 1, NaN, NaN.
        if (std::isnan(x) || (Maximum ? x > running : x < running)) running = x;
    }
    Math_SetNumber(result, running);
}

// An odd integer: equal to its 32-bit truncation, whose lowest bit is set (larger integers count
// as even).
bool IsOddInteger(double y) {
    // The magnitude test comes first because casting NaN or an out-of-range double to int32_t is
    // undefined.
    if (!(std::fabs(y) < 2147483648.0) || y != std::trunc(y)) return false;
    return (static_cast<int32_t>(y) & 1) != 0;
}

double Power(double x, double y) {
    // The special cases precede std::pow because it differs: it returns 1 for a base of 1 with a
    // NaN exponent, where this gives NaN.
    if (std::isnan(y)) return JS_NaN();
    if (y == 0) return 1;
    if (std::isnan(x)) return JS_NaN();
    if (std::isinf(y)) {
        const double magnitude = std::fabs(x);
        if (magnitude == 1) return JS_NaN();
        // Both tests agreeing means growth: 0.5 to minus infinity is false and false, hence
        // infinity.
        const bool growing = (magnitude > 1) == (y > 0);
        return growing ? kInfinity : 0.0;
    }
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? kInfinity : 0.0;
        if (y > 0) return IsOddInteger(y) ? -kInfinity : kInfinity;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    if (x == 0) {
        // Negative zero also equals 0, so only the sign bit tells them apart: -0 to the power -3
        // gives minus infinity, to -2 plus infinity.
        if (!std::signbit(x)) return y > 0 ? 0.0 : kInfinity;
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -kInfinity : kInfinity;
    }
    if (x < 0) {
        const bool integer = y == std::trunc(y) && y >= -2147483648.0 && y <= 2147483647.0;
        return integer ? std::pow(x, y) : JS_NaN();
    }
    return std::pow(x, y);
}

BUILTIN_ROUTINE(Math_Pow) {
    if (argc < 2) {
        Math_SetNumber(result, JS_NaN());
        return;
    }
    double y = 0;
    double x = 0;
    // The exponent is converted before the base, so if it fails the base is never converted.
    if (!Math_NumberArgument(args[1], &y) || !Math_NumberArgument(args[0], &x)) return;
    Math_SetNumber(result, Power(x, y));
}

BUILTIN_ROUTINE(Math_Random) {
    Math_SetNumber(result, RuntimeRandom_Next() / 32767.0);
}

struct MathFunction {
    const char* name;
    TRoutine call;
};

const MathFunction kMathFunctions[] = {
    {"abs", &OneArgument<Abs>},   {"acos", &OneArgument<Acos>}, {"asin", &OneArgument<Asin>},
    {"atan", &OneArgument<Atan>}, {"atan2", &Math_Atan2},       {"ceil", &OneArgument<Ceil>},
    {"cos", &OneArgument<Cos>},   {"exp", &OneArgument<Exp>},   {"floor", &OneArgument<Floor>},
    {"log", &OneArgument<Log>},   {"max", &Extreme<true>},      {"min", &Extreme<false>},
    {"pow", &Math_Pow},           {"random", &Math_Random},     {"round", &OneArgument<RoundTiesToEven>},
    {"sin", &OneArgument<Sin>},   {"sqrt", &OneArgument<Sqrt>}, {"tan", &OneArgument<Tan>},
};

struct MathConstant {
    const char* name;
    double value;
};

const MathConstant kMathConstants[] = {
    {"E", 2.718281828459045},        {"LN10", 2.302585092994046},    {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634},   {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

} // namespace

void JS_Math_Init() {
    ZOObjectBase* math = JS_NewPlainObject();
    math->m_className = "Math";
    for (const MathConstant& constant : kMathConstants)
        JS_Std_AddNumber(math, constant.name, constant.value, JS_ATTR_NONE);
    for (const MathFunction& function : kMathFunctions)
        JS_Std_AddMethod(math, function.name, function.call, 0, JS_ATTR_NONE);
    JS_Std_AddGlobal("Math", math, JS_ATTR_NONE);
}
