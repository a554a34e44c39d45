// Number built-ins in double precision: rounding, elementary functions, averages and
// selection, the comparison epsilon and the conversions real, int64 and ptr.
//
// Each sets its number result first, so a call that stops early (too few arguments, an
// argument error, a domain report) leaves that default.
#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_Math.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// ---- one-argument functions --------------------------------------------------------------

double Abs(double x) {
    return std::fabs(x);
}
double Sign(double x) {
    return x < 0 ? -1.0 : (x == 0 ? 0.0 : 1.0);
}
// Nearest integer, halves to even, as a 32-bit integer: beyond that range the lowest one.
double Round(double x) {
    return RValue_TruncateInt32(std::nearbyint(x));
}
double Floor(double x) {
    return std::floor(x);
}
double Ceil(double x) {
    return std::ceil(x);
}
double Frac(double x) {
    return x - std::trunc(x);
}
double Sqr(double x) {
    return x * x;
}
double Exp(double x) {
    return std::exp(x);
}
double Ln(double x) {
    return std::log(x);
}
double Log2(double x) {
    return std::log(x) / std::log(2.0);
}
double Log10(double x) {
    return std::log10(x);
}

template <double (*Op)(double)>
BUILTIN_ROUTINE(F_Unary) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    result.real = Op(ZOGetReal(args, 0));
}

BUILTIN_ROUTINE(F_Sqrt) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const double x = ZOGetReal(args, 0);
    if (x < 0) {
        Error_ReportRuntime("Cannot apply sqrt to negative number.", false);
        return;
    }
    result.real = std::sqrt(x);
}

// ---- two- and three-argument functions ---------------------------------------------------

double Power(double x, double n) {
    return std::pow(x, n);
}
double Logn(double n, double x) {
    return std::log(x) / std::log(n);
}
double Clamp(double value, double low, double high) {
    const double raised = value < low ? low : value;
    return high < raised ? high : raised;
}

template <double (*Op)(double, double)>
BUILTIN_ROUTINE(F_Binary) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const double a = ZOGetReal(args, 0);
    const double b = ZOGetReal(args, 1);
    result.real = Op(a, b);
}

double Lerp(double a, double b, double t) {
    return a + t * (b - a);
}

template <double (*Op)(double, double, double)>
BUILTIN_ROUTINE(F_Ternary) {
    RValue_SetReal(result, 0.0);
    if (argc < 3) return;
    const double a = ZOGetReal(args, 0);
    const double b = ZOGetReal(args, 1);
    const double c = ZOGetReal(args, 2);
    result.real = Op(a, b, c);
}

// ---- averages and selection ----------------------------------------------------------------

// min and max: the result becomes a copy of the first argument, then of each later one whose
// number is strictly better; ties keep the earlier. A NaN (a string that is no number) never
// wins, nor loses when it stands first. `Arg(i)` is the value, `Read(i)` its number.
template <bool Smallest, typename Arg, typename Read>
void SelectExtreme(RValue& result, int count, Arg arg, Read read) {
    if (count <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    RValue_Assign(result, arg(0));
    double best = read(0);
    for (int i = 1; i < count; ++i) {
        const double number = read(i);
        if (Smallest ? number < best : number > best) {
            RValue_Assign(result, arg(i));
            best = number;
        }
    }
}

template <bool Smallest>
BUILTIN_ROUTINE(F_Extreme) {
    SelectExtreme<Smallest>(
        result, argc, [args](int i) -> const RValue& { return args[i]; }, [args](int i) { return ZOGetReal(args, i); });
}

template <bool Smallest>
RValue* DirectExtreme(RValue* result, int count, RValue** args) {
    SelectExtreme<Smallest>(
        *result, count, [args](int i) -> const RValue& { return *args[i]; },
        [args](int i) { return ZOGetReal(args[i], 0); });
    return result;
}

BUILTIN_ROUTINE(F_Mean) {
    RValue_SetReal(result, 0.0);
    if (argc <= 0) return;
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += ZOGetReal(args, i);
    result.real = sum / argc;
}

// The element at count / 2 of the numbers sorted ascending (the upper middle for an even
// count). NaNs sort after every number, so the order stays a strict one.
BUILTIN_ROUTINE(F_Median) {
    RValue_SetReal(result, 0.0);
    if (argc <= 0) return;
    std::vector<double> numbers(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) numbers[static_cast<size_t>(i)] = ZOGetReal(args, i);
    std::sort(numbers.begin(), numbers.end(), [](double a, double b) {
        if (std::isnan(a)) return false;
        return std::isnan(b) || a < b;
    });
    result.real = numbers[static_cast<size_t>(argc / 2)];
}

// ---- epsilon and conversions ----------------------------------------------------------------

BUILTIN_ROUTINE(F_MathSetEpsilon) {
    if (argc < 1) return;
    const double e = ZOGetReal(args, 0);
    if (e >= 0 && e < 1) g_MathEpsilon = e == 0 ? 1e-11 : e;
}

BUILTIN_ROUTINE(F_MathGetEpsilon) {
    RValue_SetReal(result, g_MathEpsilon);
}

// A number keeps its payload (NaN included); other kinds convert, an array by its element
// [0], without the argument's block being touched.
BUILTIN_ROUTINE(F_Real) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    result.real = RValue_Kind(args[0]) == VALUE_REAL ? args[0].real : RValue_ReadReal(args[0]);
}

BUILTIN_ROUTINE(F_Int64) {
    RValue_Free(result);
    result = make_int64(argc >= 1 ? RValue_ReadInt64(args[0]) : 0);
}

BUILTIN_ROUTINE(F_Ptr) {
    RValue_Free(result);
    result = make_ptr(reinterpret_cast<void*>(argc >= 1 ? RValue_ReadPtr(args[0]) : 0));
}

const BuiltinImpl kMathNumbersBuiltins[] = {
    {"abs", F_Unary<Abs>},
    {"round", F_Unary<Round>},
    {"floor", F_Unary<Floor>},
    {"ceil", F_Unary<Ceil>},
    {"sign", F_Unary<Sign>},
    {"frac", F_Unary<Frac>},
    {"sqrt", F_Sqrt},
    {"sqr", F_Unary<Sqr>},
    {"exp", F_Unary<Exp>},
    {"ln", F_Unary<Ln>},
    {"log2", F_Unary<Log2>},
    {"log10", F_Unary<Log10>},
    {"power", F_Binary<Power>},
    {"logn", F_Binary<Logn>},
    {"min", F_Extreme<true>},
    {"max", F_Extreme<false>},
    {"min3", F_Extreme<true>},
    {"max3", F_Extreme<false>},
    {"mean", F_Mean},
    {"median", F_Median},
    {"clamp", F_Ternary<Clamp>},
    {"lerp", F_Ternary<Lerp>},
    {"real", F_Real},
    {"int64", F_Int64},
    {"ptr", F_Ptr},
    {"math_set_epsilon", F_MathSetEpsilon},
    {"math_get_epsilon", F_MathGetEpsilon},
};
} // namespace

double Direct_abs(double x) {
    return Abs(x);
}
// Sign with NaN falling through to -1.
double Direct_sign(double x) {
    return x > 0 ? 1.0 : (x == 0 ? 0.0 : -1.0);
}
RValue* Direct_min(RValue* result, int count, RValue** args) {
    return DirectExtreme<true>(result, count, args);
}
RValue* Direct_max(RValue* result, int count, RValue** args) {
    return DirectExtreme<false>(result, count, args);
}

BuiltinImplList MathNumbers_Builtins() {
    return MakeBuiltinImplList(kMathNumbersBuiltins);
}
