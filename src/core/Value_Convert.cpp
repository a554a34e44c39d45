// Conversions and comparison, one table row per kind.
#include "core/Value_Convert.h"

#include "core/Error_Runtime.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns tagged values into doubles, 32-bit, 64-bit or pointer-sized integers, and orders two
// values against each other. The public conversions are thin entries into four recursive workers
// that switch on the masked kind, descend through arrays by element [0], and carry a flag telling
// whether the array may be altered on the way. Comparison first reduces both kinds to classes,
// looks the pair up in a rule table, then runs the one rule found there. The epsilon defined here
// is the shared default tolerance, and only the floating-point rules consult it.
double g_MathEpsilon = 1e-10;

namespace {
// Array conversions reach element [0] of element [0] of ...; a nest this deep (or an
// array that holds itself there) converts as a wrong kind instead of running on.
constexpr int kMaxArrayDepth = 64;

// Element [0] of an array: through the in-place reference (claiming and growing the
// block) when the value may change, else read as it is (null when missing).
const RValue* ElementZero(const RValue& value, bool mayChange) {
    // The const_cast holds because mayChange is true only for the As entries, which take a
    // non-const value; passing true for a really const value would break that.
    if (mayChange) return RValue_ArrayGetRef(const_cast<RValue&>(value), 0);
    RefArray* block = value.arr;
    // The checks go from outside in: no block, no row, then an empty first row. Each must pass
    // before the next one may be read.
    if (block == nullptr || block->rowCount < 1 || block->rows[0].length < 1) return nullptr;
    return &block->rows[0].values[0];
}

// Decimal text to integer as the C library's atoi family reads it (leading blanks, a
// sign, digits), saturating instead of overflowing.
int64_t ParseDecimal(const char* text, int64_t low, int64_t high) {
    if (text == nullptr) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    // At most one sign is consumed, so "+-5" stops at the second sign and gives 0.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint64_t magnitude = 0;
    // Largest magnitude allowed for the sign. Adding 1 before negating avoids overflow: for
    // INT64_MIN, low + 1 negates to 9223372036854775807, and the final + 1 is done in unsigned
    // arithmetic.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(low + 1)) + 1 : static_cast<uint64_t>(high);
    for (; *text >= '0' && *text <= '9'; ++text) {
        uint64_t digit = static_cast<uint64_t>(*text - '0');
        // Tests magnitude * 10 + digit > limit without computing it. With limit 2147483647 and
        // magnitude 214748364, digit 7 gives 214748364 on the right and is accepted, while digit 8
        // gives 214748363 and saturates.
        if (magnitude > (limit - digit) / 10) return negative ? low : high;
        magnitude = magnitude * 10 + digit;
    }
    // The lowest value is returned directly because its magnitude does not fit in int64_t when low
    // is INT64_MIN, so it could not be cast and negated.
    if (negative) return magnitude == limit ? low : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

// Reads as strtoull does in base 16: an optional 0x prefix is accepted, reading stops at the first
// other character, and text without digits gives 0.
uint64_t ParseHex(const char* text) {
    if (text == nullptr) return 0;
    return std::strtoull(text, nullptr, 16);
}

// Pointers and objects have no case here, so they end in the wrong-kind report; depth counts the
// arrays already entered.
double ToReal(const RValue& value, bool mayChange, int depth) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value.real;
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        // atof takes the longest numeric prefix, so "12abc" gives 12 and "abc" gives 0 without a
        // report.
        return text != nullptr ? std::atof(text) : 0.0;
    }
    case VALUE_ARRAY:
        // Depths 0 to 63 may descend. A 65th nested array leaves the switch and is reported as a
        // wrong kind, which also ends the recursion for an array that contains itself at [0].
        if (depth < kMaxArrayDepth) {
            const RValue* element = ElementZero(value, mayChange);
            return element != nullptr ? ToReal(*element, mayChange, depth + 1) : 0.0;
        }
        break;
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return static_cast<double>(value.i64);
    case VALUE_UNDEFINED:
        return 0.0;
    case VALUE_UNSET:
        Error_Runtime("REAL argument is unset");
        return 0.0;
    default:
        break;
    }
    Error_Runtime("REAL argument incorrect type %d", static_cast<int>(value.kind & KIND_MASK));
    return 0.0;
}

// Same walk as ToReal, but it also accepts pointers and never passes an int64 through a double, so
// large integers keep all their digits.
int64_t ToInt64(const RValue& value, bool mayChange, int depth) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return RValue_TruncateInt64(value.real);
    case VALUE_STRING:
        // Only leading decimal digits count: "1e3" gives 1 here, while ToReal gives 1000.
        return ParseDecimal(RValue_GetText(value), INT64_MIN, INT64_MAX);
    case VALUE_ARRAY:
        if (depth < kMaxArrayDepth) {
            const RValue* element = ElementZero(value, mayChange);
            return element != nullptr ? ToInt64(*element, mayChange, depth + 1) : 0;
        }
        break;
    case VALUE_PTR:
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(value.ptr));
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return value.i64;
    case VALUE_UNDEFINED:
        return 0;
    case VALUE_UNSET:
        Error_Runtime("I64 argument is unset");
        return 0;
    default:
        break;
    }
    Error_Runtime("I64 argument incorrect type %d", static_cast<int>(value.kind & KIND_MASK));
    return 0;
}

int32_t ToInt32(const RValue& value, bool mayChange, int depth) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return RValue_TruncateInt32(value.real);
    case VALUE_STRING:
        // The limits passed in keep the result within 32 bits, so the cast loses nothing:
        // "3000000000" gives 2147483647. The same amount held as a number gives INT32_MIN through
        // truncation instead.
        return static_cast<int32_t>(ParseDecimal(RValue_GetText(value), INT32_MIN, INT32_MAX));
    case VALUE_ARRAY:
        if (depth < kMaxArrayDepth) {
            const RValue* element = ElementZero(value, mayChange);
            return element != nullptr ? ToInt32(*element, mayChange, depth + 1) : 0;
        }
        break;
    case VALUE_PTR:
        return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value.ptr)));
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        // Keeps the low 32 bits rather than saturating: 4294967297 gives 1.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.i64)));
    case VALUE_UNDEFINED:
        return 0;
    case VALUE_UNSET:
        Error_Runtime("I32 argument is unset");
        return 0;
    default:
        break;
    }
    Error_Runtime("I32 argument incorrect type %d", static_cast<int>(value.kind & KIND_MASK));
    return 0;
}

intptr_t ToPtr(const RValue& value, bool mayChange, int depth) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return static_cast<intptr_t>(RValue_TruncateInt64(value.real));
    case VALUE_STRING:
        // Strings are read as hexadecimal here, unlike in the other conversions: "10" gives 16.
        return static_cast<intptr_t>(ParseHex(RValue_GetText(value)));
    case VALUE_ARRAY:
        if (depth < kMaxArrayDepth) {
            const RValue* element = ElementZero(value, mayChange);
            return element != nullptr ? ToPtr(*element, mayChange, depth + 1) : 0;
        }
        break;
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(value.ptr);
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return static_cast<intptr_t>(value.i64);
    case VALUE_UNDEFINED:
        return 0;
    case VALUE_UNSET:
        Error_Runtime("PTR argument is unset");
        return 0;
    // Of the four workers, only this one accepts an object, giving its address; the others report
    // the kind.
    case VALUE_OBJECT:
        return reinterpret_cast<intptr_t>(value.ptr);
    default:
        break;
    }
    Error_Runtime("PTR argument incorrect type %d", static_cast<int>(value.kind & KIND_MASK));
    return 0;
}
} // namespace

double RValue_AsReal(RValue& value) {
    return ToReal(value, true, 0);
}
intptr_t RValue_AsPtr(RValue& value) {
    return ToPtr(value, true, 0);
}
int64_t RValue_AsInt64(RValue& value) {
    return ToInt64(value, true, 0);
}
int32_t RValue_AsInt32(RValue& value) {
    return ToInt32(value, true, 0);
}
bool RValue_AsBool(RValue& value) {
    // The int32 conversion decides the outcome, so -1 is false, and so is the text "true", which
    // converts to 0.
    return RValue_AsInt32(value) > 0;
}

double RValue_ReadReal(const RValue& value) {
    return ToReal(value, false, 0);
}
int64_t RValue_ReadInt64(const RValue& value) {
    return ToInt64(value, false, 0);
}
int32_t RValue_ReadInt32(const RValue& value) {
    return ToInt32(value, false, 0);
}
intptr_t RValue_ReadPtr(const RValue& value) {
    return ToPtr(value, false, 0);
}

const char* RValue_KindName(uint32_t kindWord) {
    // Indexed directly by kind number, so the order must match the kind constants.
    static const char* const kNames[] = {"number",    "string",   "array", "ptr",  "vec3",
                                         "undefined", "object",   "int32", "vec4", "vec44",
                                         "int64",     "accessor", "null",  "bool", "iterator"};
    uint32_t kind = kindWord & KIND_MASK;
    // The bound check covers masked kinds past the table, such as unset, if their number is 15 or
    // more.
    return kind < sizeof kNames / sizeof kNames[0] ? kNames[kind] : "unknown";
}

const char* RValue_KindName(const RValue& value) {
    return RValue_KindName(value.kind);
}

// ---- comparison -------------------------------------------------------------------

namespace {
template <typename T>
int Sign3(T a, T b) {
    // Compares instead of subtracting, since a difference of two int64 values could overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareReals(double a, double b, double epsilon) {
    double difference = a - b;
    // The tolerance is inclusive: a difference exactly equal to epsilon still counts as equal.
    if (epsilon >= std::fabs(difference)) return 0;
    return difference < 0 ? -1 : 1; // a NaN difference gives 1
}

// Number against int32: both as float, the difference as float.
int CompareAsFloats(double a, double b, double epsilon) {
    // Rounding to float can merge neighbours: int32 16777217 and number 16777216 both become
    // 16777216 and compare equal even with epsilon 0.
    float difference = static_cast<float>(a) - static_cast<float>(b);
    if (epsilon >= std::fabs(static_cast<double>(difference))) return 0;
    return difference < 0 ? -1 : 1;
}

int CompareStrings(const RValue& a, const RValue& b) {
    // A missing string block makes the pair unequal, even when both are missing. A block with null
    // text is different: it compares as an empty string.
    if (a.str == nullptr || b.str == nullptr) return 1;
    const char* textA = a.str->text != nullptr ? a.str->text : "";
    const char* textB = b.str->text != nullptr ? b.str->text : "";
    int order = std::strcmp(textA, textB);
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Integer view of the integral kinds (bool truncated) for the mixed integer pairs.
int64_t IntegerOf(const RValue& value) {
    switch (value.kind & KIND_MASK) {
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return value.i64;
    default:
        // Also reached by plain numbers when the other side is an int64.
        return RValue_TruncateInt64(value.real);
    }
}

// Comparison classes of a kind: the pair of classes picks the rule.
enum CompareClass {
    // These values index the rows and columns of kRules, so a new or moved class needs the table
    // changed to match.
    CLASS_REAL,
    CLASS_INT32,
    CLASS_INT64,
    CLASS_BOOL,
    CLASS_STRING,
    CLASS_ARRAY,
    CLASS_PTR,
    CLASS_UNDEFINED,
    CLASS_OTHER
};

// Kinds without a case of their own, such as objects, share CLASS_OTHER and so never compare
// equal, not even to themselves.
CompareClass ClassOf(uint32_t kindWord) {
    switch (kindWord & KIND_MASK) {
    case VALUE_REAL:
        return CLASS_REAL;
    case VALUE_BOOL:
        return CLASS_BOOL;
    case VALUE_INT32:
        return CLASS_INT32;
    case VALUE_INT64:
        return CLASS_INT64;
    case VALUE_STRING:
        return CLASS_STRING;
    case VALUE_ARRAY:
        return CLASS_ARRAY;
    case VALUE_PTR:
        return CLASS_PTR;
    case VALUE_UNDEFINED:
        return CLASS_UNDEFINED;
    default:
        return CLASS_OTHER;
    }
}

enum CompareRule {
    RULE_OTHER,
    RULE_REALS,
    RULE_FLOATS,
    RULE_REAL_INT64,
    RULE_INTEGERS,
    RULE_STRINGS,
    RULE_ARRAYS,
    RULE_PTRS,
    RULE_EQUAL
};

// Rule by (class of a, class of b); rows and columns follow CompareClass.
// clang-format off
constexpr CompareRule kRules[9][9] = {
    //            REAL             INT32          INT64            BOOL           STRING        ARRAY        PTR        UNDEF       OTHER
    /* REAL  */ {RULE_REALS,      RULE_FLOATS,   RULE_REAL_INT64, RULE_REALS,    RULE_OTHER,   RULE_OTHER,  RULE_OTHER, RULE_OTHER, RULE_OTHER},
    /* INT32 */ {RULE_FLOATS,     RULE_INTEGERS, RULE_INTEGERS,   RULE_INTEGERS, RULE_OTHER,   RULE_OTHER,  RULE_OTHER, RULE_OTHER, RULE_OTHER},
    /* INT64 */ {RULE_REAL_INT64, RULE_INTEGERS, RULE_INTEGERS,   RULE_INTEGERS, RULE_OTHER,   RULE_OTHER,  RULE_OTHER, RULE_OTHER, RULE_OTHER},
    /* BOOL  */ {RULE_REALS,      RULE_INTEGERS, RULE_INTEGERS,   RULE_REALS,    RULE_OTHER,   RULE_OTHER,  RULE_OTHER, RULE_OTHER, RULE_OTHER},
    /* STR   */ {RULE_OTHER,      RULE_OTHER,    RULE_OTHER,      RULE_OTHER,    RULE_STRINGS, RULE_OTHER,  RULE_OTHER, RULE_OTHER, RULE_OTHER},
    /* ARRAY */ {RULE_OTHER,      RULE_OTHER,    RULE_OTHER,      RULE_OTHER,    RULE_OTHER,   RULE_ARRAYS, RULE_OTHER, RULE_OTHER, RULE_OTHER},
    /* PTR   */ {RULE_OTHER,      RULE_OTHER,    RULE_OTHER,      RULE_OTHER,    RULE_OTHER,   RULE_OTHER,  RULE_PTRS,  RULE_OTHER, RULE_OTHER},
    /* UNDEF */ {RULE_OTHER,      RULE_OTHER,    RULE_OTHER,      RULE_OTHER,    RULE_OTHER,   RULE_OTHER,  RULE_OTHER, RULE_EQUAL, RULE_OTHER},
    /* OTHER */ {RULE_OTHER,      RULE_OTHER,    RULE_OTHER,      RULE_OTHER,    RULE_OTHER,   RULE_OTHER,  RULE_OTHER, RULE_OTHER, RULE_OTHER},
};
// clang-format on

double RealOf(const RValue& value) {
    switch (value.kind & KIND_MASK) {
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64:
        return static_cast<double>(value.i64);
    default:
        return value.real;
    }
}
} // namespace

int RValue_Compare(const RValue& a, const RValue& b, double epsilon) {
    switch (kRules[ClassOf(a.kind)][ClassOf(b.kind)]) {
    case RULE_REALS:
        // Bool keeps its payload in the real field, so both sides can be read there directly.
        return CompareReals(a.real, b.real, epsilon);
    case RULE_FLOATS:
        return CompareAsFloats(RealOf(a), RealOf(b), epsilon);
    case RULE_REAL_INT64:
        // The number is truncated and epsilon plays no part: 5.9 against int64 5 gives 0.
        return Sign3(IntegerOf(a), IntegerOf(b));
    case RULE_INTEGERS:
        return Sign3(IntegerOf(a), IntegerOf(b));
    case RULE_STRINGS:
        return CompareStrings(a, b);
    case RULE_ARRAYS:
        // Arrays are equal only when they share one block; the elements are not looked at, and two
        // null blocks are unequal.
        return a.arr != nullptr && a.arr == b.arr ? 0 : 1;
    case RULE_PTRS:
        if (a.ptr == b.ptr) return 0;
        // The lower address on the left gives 1 and the higher gives -1, the reverse of the sign
        // used for numbers.
        return reinterpret_cast<uintptr_t>(a.ptr) < reinterpret_cast<uintptr_t>(b.ptr) ? 1 : -1;
    case RULE_EQUAL:
        return 0;
    case RULE_OTHER:
        break;
    }
    // Pairs without a rule are never equal. The sign depends only on whether the left is a number:
    // number against string gives -1, string against number gives 1, so it is no ordering.
    return (a.kind & KIND_MASK) == VALUE_REAL ? -1 : 1;
}
