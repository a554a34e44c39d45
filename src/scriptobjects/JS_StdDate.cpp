// The Date constructor with now, UTC and parse, and Date.prototype, of which only toISOString is
// implemented (every other member is the unimplemented stub). Time values are milliseconds since
// 1970-01-01T00:00:00Z; no time zone is applied anywhere.
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_DateArithmetic.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_UTF16.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

// Builds date objects around one number, the time value, and converts between it, calendar fields
// and text. The constructor, the plain call and the parse function get their number from the
// clock, a parsed text or separate fields, and JS_Date_Create wraps it in an object that
// toISOString later reads. The replaceable clock and the prototype pointer are shared state.
// JS_Date_Init must run before the first date is created, since each object copies the prototype
// pointer at creation.
ZOObjectBase* g_JSDatePrototype = nullptr;

namespace {

int64_t SystemSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}
// Never null: JS_Date_SetClock puts SystemSeconds back when it is given a null pointer.
int64_t (*s_clock)() = &SystemSeconds;

double NowMilliseconds() {
    // The clock counts whole seconds, so the result is a multiple of 1000: a reading of 12 gives
    // 12000.
    return static_cast<double>(s_clock()) * 1000.0;
}

// Argument i through the number getter, or the default when the call gave fewer.
double Date_NumberArgument(int argc, RValue* args, int i, double fallback) {
    return i < argc ? ZOGetReal(args, i) : fallback;
}

// Years 0 to 99 name the twentieth century.
double CenturyYear(double year) {
    // Year 99 becomes 1999 and 0 becomes 1900, while 100 and -1 stay as they are. NaN passes
    // through, so that the date arithmetic still sees it.
    return !std::isnan(year) && year >= 0 && year <= 99 ? year + 1900 : year;
}

// The time value of new Date(...) / Date(...).
double ConstructedTime(int argc, RValue* args) {
    if (argc < 1) return NowMilliseconds();
    // A single argument is a text to parse or a ready time value, not a year; the field form
    // starts at two arguments.
    if (argc == 1) {
        if (RValue_Kind(args[0]) == VALUE_STRING) return JS_Date_ParseText(RValue_GetText(args[0]));
        return ZOGetReal(args, 0);
    }
    // Year and month are certainly present here. The later fields fall back to the first day of
    // the month at midnight, so (99, 0) means 1 January 1999, with months counted from 0.
    const double year = CenturyYear(ZOGetReal(args, 0));
    const double month = ZOGetReal(args, 1);
    const double day = Date_NumberArgument(argc, args, 2, 1);
    const double hours = Date_NumberArgument(argc, args, 3, 0);
    const double minutes = Date_NumberArgument(argc, args, 4, 0);
    const double seconds = Date_NumberArgument(argc, args, 5, 0);
    const double milliseconds = Date_NumberArgument(argc, args, 6, 0);
    // Reading an argument can leave a script error pending. The 0 then only ends the calculation
    // and is not a meaningful date.
    if (JS_ExceptionPending) return 0;
    return JS_TimeClip(JS_MakeDate(JS_MakeDay(year, month, day), JS_MakeTime(hours, minutes, seconds, milliseconds)));
}

BUILTIN_ROUTINE(Date_Construct) {
    JS_Date_Create(result, ConstructedTime(argc, args));
}

// Date called as a function: the text of the Date it would make.
BUILTIN_ROUTINE(Date_Call) {
    RValue date = make_undefined();
    JS_Date_Create(date, ConstructedTime(argc, args));
    // The temporary date is released only after its text has been written to the result.
    F_JS_ToString(result, date);
    RValue_Free(date);
}

BUILTIN_ROUTINE(Date_Now) {
    JS_Std_SetResult(result, make_real(NowMilliseconds()));
}

BUILTIN_ROUTINE(Date_UTC) {
    // A missing year counts as 0, which CenturyYear turns into 1900, so a call without arguments
    // means 1 January 1900.
    const double year = CenturyYear(Date_NumberArgument(argc, args, 0, 0));
    const double day = JS_MakeDay(year, Date_NumberArgument(argc, args, 1, 0), Date_NumberArgument(argc, args, 2, 1));
    const double time = JS_MakeTime(Date_NumberArgument(argc, args, 3, 0), Date_NumberArgument(argc, args, 4, 0),
                                    Date_NumberArgument(argc, args, 5, 0), Date_NumberArgument(argc, args, 6, 0));
    double value = JS_NaN();
    // Day and time are checked before they are combined, and the sum is checked again against the
    // limit. Flooring drops fractions of a millisecond towards the past: -0.5 becomes -1. Whatever
    // fails a check stays NaN.
    if (std::isfinite(day) && std::isfinite(time)) {
        value = day * JS_MS_PER_DAY + time;
        value = std::isfinite(value) && std::fabs(value) <= JS_TIME_LIMIT ? std::floor(value) : JS_NaN();
    }
    JS_Std_SetResult(result, make_real(value));
}

BUILTIN_ROUTINE(Date_Parse) {
    // An object (no text) parses as the empty text: the defaults.
    const char* text = argc >= 1 ? ZOGetString(args, 0) : nullptr;
    JS_Std_SetResult(result, make_real(JS_Date_ParseText(text)));
}

// A remainder of a time value that is never negative.
double Remainder(double value, double modulus) {
    const double r = std::fmod(value, modulus);
    // fmod keeps the sign of the value, so one millisecond before 1970 gives -1 for modulus 1000,
    // which is moved up to 999.
    return r < 0 ? r + modulus : r;
}

BUILTIN_ROUTINE(DatePrototype_ToISOString) {
    const RValue* held = JS_Std_PrimitiveValue(JS_FromSelf(self));
    double t = JS_NaN();
    if (held != nullptr) JS_Std_ToNumber(*held, &t);
    // No text for a time value outside the range of dates (NaN and the infinities too).
    if (held == nullptr || !std::isfinite(t) || std::fabs(t) > JS_TIME_LIMIT) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const auto whole = [](double x) { return static_cast<int>(x); };
    char text[1024];
    // Each unit is floored before its remainder is taken, which keeps times before 1970 right: for
    // t = -1 the hour quotient floors to -1 and wraps to 23, and the whole time reads
    // 23:59:59.999. The month is raised by one because the arithmetic counts from 0.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", whole(JS_YearFromTime(t)),
                  whole(JS_MonthFromTime(t) + 1), whole(JS_DateFromTime(t)),
                  whole(Remainder(std::floor(t / 3600000), 24)), whole(Remainder(std::floor(t / 60000), 60)),
                  whole(Remainder(std::floor(t / 1000), 60)), whole(Remainder(t, 1000)));
    JS_Std_SetText(result, text);
}

// The fields of the text pattern NNNN-NN-NNTNN:NN:NN.NNN±NN:NN in order: a digit count (a field)
// or a separator (0, its character in `separator`).
struct PatternStep {
    int digits;
    char separator;
};

// The seven digit steps fill the seven entries of `fields` in JS_Date_ParseText in this order. A
// further digit step needs a larger array there, or the write runs past its end.
const PatternStep kPattern[] = {
    {4, 0}, {0, '-'}, {2, 0}, {0, '-'}, {2, 0}, {0, 'T'}, {2, 0}, {0, ':'}, {2, 0}, {0, ':'}, {2, 0}, {0, '.'}, {3, 0},
};

// clang-format off
const char* const kMemberNames[] = {
    "toString",        "toDateString",      "toTimeString",      "toLocaleString",    "toLocaleDateString",
    "toLocaleTimeString", "valueOf",        "getTime",           "getFullYear",       "getUTCFullYear",
    "getMonth",        "getUTCMonth",       "getDate",           "getUTCDate",        "getDay",
    "getUTCDay",       "getHours",          "getUTCHours",       "getMinutes",        "getUTCMinutes",
    "getSeconds",      "getUTCSeconds",     "getMilliseconds",   "getUTCMilliseconds", "getTimezoneOffset",
    "setTime",         "setMilliseconds",   "setUTCMilliseconds", "setSeconds",       "setUTCSeconds",
    "setMinutes",      "setUTCMinutes",     "setHours",          "setUTCHours",       "setDate",
    "setUTCDate",      "setMonth",          "setUTCMonth",       "setFullYear",       "setUTCFullYear",
    "toUTCString",     "toISOString",       "toJSON",
};
// clang-format on

} // namespace

// Walks the text along kPattern with one character of lookahead and stops at the first mismatch,
// keeping the defaults for fields not reached. "2024-03" therefore gives 1 March 2024 at midnight.
// Text after the matched part is ignored, and NaN comes back only when the arithmetic gives no
// finite day or time.
double JS_Date_ParseText(const char* text) {
    // year, month, day, hours, minutes, seconds, milliseconds: the fields of the pattern in order.
    double fields[7] = {1970, 1, 1, 0, 0, 0, 0};
    double offsetSign = 1;
    double offsetHours = 0;
    double offsetMinutes = 0;
    JS_UTF8Reader reader;
    reader.Init(text);
    uint32_t c = reader.Next();
    // Reads `count` digits; false (nothing taken) when the text stops matching first.
    const auto digits = [&reader, &c](int count, double* out) {
        double value = 0;
        for (int i = 0; i < count; ++i) {
            if (c < '0' || c > '9') return false;
            // Characters read before a mismatch stay consumed; only `out` is left unchanged, so a
            // half-read field keeps its default.
            value = value * 10 + (c - '0');
            c = reader.Next();
        }
        *out = value;
        return true;
    };
    bool complete = true;
    int field = 0;
    for (const PatternStep& step : kPattern) {
        if (step.digits == 0) {
            if (c != static_cast<uint32_t>(step.separator)) {
                complete = false;
                break;
            }
            c = reader.Next();
            continue;
        }
        double value = 0;
        if (!digits(step.digits, &value)) {
            complete = false;
            break;
        }
        fields[field++] = value;
    }
    // An offset counts only after the full pattern down to the milliseconds. With any other
    // character here, such as Z, the offset stays zero.
    if (complete && (c == '+' || c == '-')) {
        const double sign = c == '-' ? -1 : 1;
        c = reader.Next();
        double hours = 0;
        if (digits(2, &hours)) {
            offsetSign = sign;
            offsetHours = hours;
            double minutes = 0;
            if (c == ':') {
                c = reader.Next();
                // Hours alone are enough: if the minutes are missing or malformed, the hours
                // already stored still apply.
                if (digits(2, &minutes)) offsetMinutes = minutes;
            }
        }
    }
    // The text counts months from 1 but JS_MakeDay from 0, hence the subtraction.
    const double day = JS_MakeDay(fields[0], fields[1] - 1, fields[2]);
    const double time = JS_MakeTime(fields[3], fields[4], fields[5], fields[6]);
    if (!std::isfinite(day) || !std::isfinite(time)) return JS_NaN();
    // The offset is subtracted to get back to UTC: 02:00 with +02:00 is midnight, and 02:00 with
    // -02:00 is 04:00.
    return day * JS_MS_PER_DAY + time - offsetSign * JS_MakeTime(offsetHours, offsetMinutes, 0, 0);
}

void JS_Date_Create(RValue& result, double time) {
    ZOObjectBase* date = JS_NewPlainObject();
    date->m_className = "Date";
    date->m_prototype = g_JSDatePrototype;
    // The time is stored exactly as given, NaN included; callers do any clipping beforehand.
    JS_SetProperty(date, JS_INTERNAL_PRIMITIVE, make_real(time), JS_ATTR_NONE);
    JS_Std_SetResult(result, JS_ObjectValue(date));
}

void JS_Date_SetClock(int64_t (*seconds)()) {
    s_clock = seconds != nullptr ? seconds : &SystemSeconds;
}

void JS_Date_Init() {
    // The address of the variable is registered, not its current value, so the prototype assigned
    // below is covered as well.
    JS_AddRoot(&g_JSDatePrototype);
    ZOObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "Date";
    g_JSDatePrototype = prototype;
    for (const char* name : kMemberNames) {
        // Wrapping the name in a string_view compares characters; comparing the two pointers would
        // compare addresses.
        const bool implemented = std::string_view(name) == "toISOString";
        JS_Std_AddMethod(prototype, name, implemented ? &DatePrototype_ToISOString : &JS_Unimplemented, 0,
                         JS_ATTR_HIDDEN);
    }
    // The 7 matches the fields that ConstructedTime reads, from year to milliseconds.
    ZOObjectBase* constructor = JS_Std_NewConstructor(&Date_Call, &Date_Construct, 7);
    JS_Std_AddMethod(constructor, "now", &Date_Now, 0, JS_ATTR_NONE);
    JS_Std_AddMethod(constructor, "UTC", &Date_UTC, 7, JS_ATTR_NONE);
    JS_Std_AddMethod(constructor, "parse", &Date_Parse, 0, JS_ATTR_NONE);
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_HIDDEN);
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_NONE);
    JS_Std_AddGlobal("Date", constructor, JS_ATTR_NONE);
}
