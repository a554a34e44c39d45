// Dates through the C library's calendar: taking a date apart (localtime_r or gmtime_r by the
// time-zone switch), building one from fields (mktime or timegm), and adding calendar amounts
// in UTC. Conversions accept the seconds of 1970 to the year 3000; outside that range a date
// cannot be taken apart and the built-ins give their defaults.
//
// A date is always turned into seconds from its difference to 1970-01-01, so dates within a few
// seconds of that day stay dates of 1970. A time-only date (date_create_time) is the time of day
// as a fraction of day 0, made without a conversion, so it is never refused as a date before 1970.
#include "builtins/Builtin_Dates.h"

#include "builtins/Builtin_Arguments.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <clocale>
#include <cmath>
#include <cstring>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool s_localTime = true;

bool IsLeapYear(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int64_t year) {
    return month == 1 && IsLeapYear(year) ? 29 : kDaysInMonth[month];
}

// The date taken apart in the chosen time zone (always UTC with `utc`); false outside range.
bool Breakdown(double date, std::tm* out, bool utc = false) {
    int64_t seconds;
    if (!Date_ToSeconds(date, &seconds)) return false;
    const std::time_t time = static_cast<std::time_t>(seconds);
    return (utc || !s_localTime ? gmtime_r(&time, out) : localtime_r(&time, out)) != nullptr;
}

// Fields to seconds in the chosen time zone (always UTC with `utc`); false when the library
// refuses them or they fall outside the conversions' range.
bool Build(std::tm fields, int64_t* seconds, bool utc = false) {
    const std::time_t time = utc || !s_localTime ? timegm(&fields) : mktime(&fields);
    if (time < 0 || time > DATE_LAST_SECOND) return false;
    *seconds = time;
    return true;
}

constexpr const char kConversionError[] = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";

// Builds the fields; a refused build raises the conversion error and gives the value of the
// seconds -1, as the built-in does when the error returns.
double CreateDate(const std::tm& fields) {
    int64_t seconds;
    if (!Build(fields, &seconds)) {
        Error_Runtime("%s", kConversionError);
        seconds = -1;
    }
    return Date_FromSeconds(seconds);
}

int ClampToInt(int64_t value) {
    return static_cast<int>(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
}

std::tm Fields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    std::tm fields{};
    fields.tm_year = ClampToInt(int64_t{year} - 1900);
    fields.tm_mon = ClampToInt(int64_t{month} - 1);
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return fields;
}

// Days of the months before the date's month in the date's year.
int DaysBefore(const std::tm& fields) {
    int days = 0;
    for (int month = 0; month < fields.tm_mon; ++month) days += DaysInMonth(month, fields.tm_year + 1900ll);
    return days;
}

// Whole hours from the start of the date's year to the date's hour.
int64_t HoursBefore(const std::tm& fields) {
    return (int64_t{DaysBefore(fields)} + fields.tm_mday - 1) * 24 + fields.tm_hour;
}

// ---- creating ----------------------------------------------------------------------------

BUILTIN_ROUTINE(F_DateCurrent) {
    RValue_SetReal(result, Date_FromSeconds(static_cast<int64_t>(std::time(nullptr))));
}

BUILTIN_ROUTINE(F_DateCreateDatetime) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 6)) return;
    std::tm fields = Fields(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), ZOGetInt32(args, 3),
                            ZOGetInt32(args, 4), ZOGetInt32(args, 5));
    if (fields.tm_year < 0) fields.tm_year = 0;
    RValue_SetReal(result, CreateDate(fields));
}

BUILTIN_ROUTINE(F_DateCreateDate) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 3)) return;
    const std::tm fields = Fields(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), 0, 0, 0);
    RValue_SetReal(result, CreateDate(fields));
}

// date_create_time(hour, minute, second): the time of day as the fraction of day 0.
BUILTIN_ROUTINE(F_DateCreateTime) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 3)) return;
    const int64_t seconds =
        int64_t{ZOGetInt32(args, 0)} * 3600 + int64_t{ZOGetInt32(args, 1)} * 60 + ZOGetInt32(args, 2);
    RValue_SetReal(result, static_cast<double>(seconds) / kSecondsPerDay);
}

// ---- validity ------------------------------------------------------------------------------

bool ValidDate(int32_t year, int32_t month, int32_t day) {
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month - 1, year);
}

bool ValidTime(int32_t hour, int32_t minute, int32_t second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

BUILTIN_ROUTINE(F_DateValidDatetime) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 6)) return;
    const bool date = ValidDate(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2));
    const bool time = ValidTime(ZOGetInt32(args, 3), ZOGetInt32(args, 4), ZOGetInt32(args, 5));
    RValue_SetReal(result, date && time ? 1 : 0);
}

BUILTIN_ROUTINE(F_DateValidDate) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 3)) return;
    RValue_SetReal(result, ValidDate(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2)) ? 1 : 0);
}

BUILTIN_ROUTINE(F_DateValidTime) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 3)) return;
    RValue_SetReal(result, ValidTime(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2)) ? 1 : 0);
}

// ---- adding --------------------------------------------------------------------------------

enum class DatePart { Year, Month, Week, Day, Hour, Minute, Second };

// Adds the amount to one field of the date taken apart in UTC and builds it again in UTC
// (overflowing fields normalise: January 31 plus a month is in March); -1 when it cannot.
template <DatePart Part>
BUILTIN_ROUTINE(F_DateInc) {
    RValue_SetReal(result, -1);
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const double date = ZOGetReal(args, 0);
    const int64_t amount = ZOGetInt32(args, 1);
    std::tm fields;
    if (!Breakdown(date, &fields, true)) return;
    int* field = nullptr;
    int64_t add = amount;
    switch (Part) {
    case DatePart::Year:
        field = &fields.tm_year;
        break;
    case DatePart::Month:
        field = &fields.tm_mon;
        break;
    case DatePart::Week:
        field = &fields.tm_mday;
        add = amount * 7;
        break;
    case DatePart::Day:
        field = &fields.tm_mday;
        break;
    case DatePart::Hour:
        field = &fields.tm_hour;
        break;
    case DatePart::Minute:
        field = &fields.tm_min;
        break;
    case DatePart::Second:
        field = &fields.tm_sec;
        break;
    }
    const int64_t sum = *field + add;
    if (sum > INT32_MAX || sum < INT32_MIN) return;
    *field = static_cast<int>(sum);
    int64_t seconds;
    if (Build(fields, &seconds, true)) RValue_SetReal(result, Date_FromSeconds(seconds));
}

// ---- taking apart ----------------------------------------------------------------------------

// A getter of one number of the date taken apart; `Fallback` when it cannot be taken apart.
template <double (*Read)(const std::tm&), int Fallback>
BUILTIN_ROUTINE(F_DateTakeApart) {
    RValue_SetReal(result, Fallback);
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    std::tm fields;
    if (Breakdown(ZOGetReal(args, 0), &fields)) RValue_SetReal(result, Read(fields));
}

double Year(const std::tm& f) {
    return f.tm_year + 1900.0;
}
double Month(const std::tm& f) {
    return f.tm_mon + 1;
}
double Day(const std::tm& f) {
    return f.tm_mday;
}
double Hour(const std::tm& f) {
    return f.tm_hour;
}
double Minute(const std::tm& f) {
    return f.tm_min;
}
double Second(const std::tm& f) {
    return f.tm_sec;
}
double Weekday(const std::tm& f) {
    return f.tm_wday;
}
// January 1 to 6 are week 0, January 7 to 13 week 1.
double Week(const std::tm& f) {
    return (DaysBefore(f) + f.tm_mday) / 7;
}
// January 1 is day 1.
double DayOfYear(const std::tm& f) {
    return DaysBefore(f) + f.tm_mday;
}
double HourOfYear(const std::tm& f) {
    return static_cast<double>(HoursBefore(f));
}
double MinuteOfYear(const std::tm& f) {
    return static_cast<double>(HoursBefore(f) * 60 + f.tm_min);
}
double SecondOfYear(const std::tm& f) {
    return static_cast<double>((HoursBefore(f) * 60 + f.tm_min) * 60 + f.tm_sec);
}
double MonthLength(const std::tm& f) {
    return DaysInMonth(f.tm_mon, f.tm_year + 1900ll);
}
double YearLength(const std::tm& f) {
    return IsLeapYear(f.tm_year + 1900ll) ? 366 : 365;
}
double LeapYear(const std::tm& f) {
    return IsLeapYear(f.tm_year + 1900ll) ? 1 : 0;
}
double IsToday(const std::tm& date) {
    std::tm now;
    Date_GetCurrentTm(&now);
    return date.tm_year == now.tm_year && date.tm_mon == now.tm_mon && date.tm_yday == now.tm_yday ? 1 : 0;
}

// The date as text in the user's locale, or "invalid time".
template <char Conversion>
BUILTIN_ROUTINE(F_DateString) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    std::tm fields;
    char text[1024] = "invalid time";
    if (Breakdown(ZOGetReal(args, 0), &fields)) {
        const char format[] = {'%', Conversion, '\0'};
        std::setlocale(LC_ALL, "");
        if (std::strftime(text, sizeof text, format, &fields) == 0) text[0] = '\0';
        std::setlocale(LC_ALL, "C");
    }
    RValue_SetString(result, text);
}

// ---- spans and comparisons ---------------------------------------------------------------

template <int Numerator, int Denominator>
BUILTIN_ROUTINE(F_DateSpan) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const double span = std::fabs(ZOGetReal(args, 0) - ZOGetReal(args, 1));
    RValue_SetReal(result, span * (static_cast<double>(Numerator) / Denominator));
}

// The year and month spans use the exact factors 1 / 365.25 and 12 / 365.25.
BUILTIN_ROUTINE(F_DateYearSpan) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    RValue_SetReal(result, std::fabs(ZOGetReal(args, 0) - ZOGetReal(args, 1)) * 0.0027378507871321013);
}

BUILTIN_ROUTINE(F_DateMonthSpan) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    RValue_SetReal(result, std::fabs(ZOGetReal(args, 0) - ZOGetReal(args, 1)) * 0.03285420944558522);
}

double Compare(double a, double b) {
    return a == b ? 0 : (a > b ? 1 : -1);
}

double WholeDays(double date) {
    return std::trunc(date);
}

double TimeOfDay(double date) {
    double whole;
    return std::modf(date, &whole);
}

template <double (*Part)(double)>
BUILTIN_ROUTINE(F_DateCompare) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    RValue_SetReal(result, Compare(Part(ZOGetReal(args, 0)), Part(ZOGetReal(args, 1))));
}

double Whole(double date) {
    return date;
}

template <double (*Part)(double)>
BUILTIN_ROUTINE(F_DatePart) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    RValue_SetReal(result, Part(ZOGetReal(args, 0)));
}

// ---- time zone ---------------------------------------------------------------------------

BUILTIN_ROUTINE(F_DateSetTimezone) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    Date_SetLocalTime(ZOGetInt32(args, 0) == 0);
}

BUILTIN_ROUTINE(F_DateGetTimezone) {
    RValue_SetReal(result, s_localTime ? 0 : 1);
}

const BuiltinImpl kDateBuiltins[] = {
    {"date_current_datetime", F_DateCurrent},
    {"date_current_date", F_DateCurrent},
    {"date_current_time", F_DateCurrent},
    {"date_create_datetime", F_DateCreateDatetime},
    {"date_create_date", F_DateCreateDate},
    {"date_create_time", F_DateCreateTime},
    {"date_valid_datetime", F_DateValidDatetime},
    {"date_valid_date", F_DateValidDate},
    {"date_valid_time", F_DateValidTime},
    {"date_inc_year", F_DateInc<DatePart::Year>},
    {"date_inc_month", F_DateInc<DatePart::Month>},
    {"date_inc_week", F_DateInc<DatePart::Week>},
    {"date_inc_day", F_DateInc<DatePart::Day>},
    {"date_inc_hour", F_DateInc<DatePart::Hour>},
    {"date_inc_minute", F_DateInc<DatePart::Minute>},
    {"date_inc_second", F_DateInc<DatePart::Second>},
    {"date_get_year", F_DateTakeApart<Year, -1>},
    {"date_get_month", F_DateTakeApart<Month, -1>},
    {"date_get_week", F_DateTakeApart<Week, -1>},
    {"date_get_day", F_DateTakeApart<Day, -1>},
    {"date_get_hour", F_DateTakeApart<Hour, -1>},
    {"date_get_minute", F_DateTakeApart<Minute, -1>},
    {"date_get_second", F_DateTakeApart<Second, -1>},
    {"date_get_weekday", F_DateTakeApart<Weekday, -1>},
    {"date_get_day_of_year", F_DateTakeApart<DayOfYear, 0>},
    {"date_get_hour_of_year", F_DateTakeApart<HourOfYear, 0>},
    {"date_get_minute_of_year", F_DateTakeApart<MinuteOfYear, 0>},
    {"date_get_second_of_year", F_DateTakeApart<SecondOfYear, 0>},
    {"date_year_span", F_DateYearSpan},
    {"date_month_span", F_DateMonthSpan},
    {"date_week_span", F_DateSpan<1, 7>},
    {"date_day_span", F_DateSpan<1, 1>},
    {"date_hour_span", F_DateSpan<24, 1>},
    {"date_minute_span", F_DateSpan<1440, 1>},
    {"date_second_span", F_DateSpan<86400, 1>},
    {"date_compare_datetime", F_DateCompare<Whole>},
    {"date_compare_date", F_DateCompare<WholeDays>},
    {"date_compare_time", F_DateCompare<TimeOfDay>},
    {"date_date_of", F_DatePart<WholeDays>},
    {"date_time_of", F_DatePart<TimeOfDay>},
    {"date_datetime_string", F_DateString<'c'>},
    {"date_date_string", F_DateString<'x'>},
    {"date_time_string", F_DateString<'X'>},
    {"date_days_in_month", F_DateTakeApart<MonthLength, 0>},
    {"date_days_in_year", F_DateTakeApart<YearLength, 365>},
    {"date_leap_year", F_DateTakeApart<LeapYear, 0>},
    {"date_is_today", F_DateTakeApart<IsToday, 0>},
    {"date_set_timezone", F_DateSetTimezone},
    {"date_get_timezone", F_DateGetTimezone},
};

} // namespace

double Date_FromSeconds(int64_t seconds) {
    return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + DATE_UNIX_EPOCH_DAY;
}

bool Date_ToSeconds(double date, int64_t* seconds) {
    const double value = (date - DATE_UNIX_EPOCH_DAY) * kSecondsPerDay;
    // The range test comes first: converting a number beyond 64 bits would be undefined.
    if (!(value >= 0.0 && value < static_cast<double>(DATE_LAST_SECOND) + 1.0)) return false;
    *seconds = static_cast<int64_t>(value);
    return true;
}

void Date_SetLocalTime(bool local) {
    s_localTime = local;
}

bool Date_LocalTime() {
    return s_localTime;
}

void Date_GetCurrentTm(std::tm* out) {
    const std::time_t now = std::time(nullptr);
    if ((s_localTime ? localtime_r(&now, out) : gmtime_r(&now, out)) == nullptr) *out = std::tm{};
}

BuiltinImplList Date_Builtins() {
    return MakeBuiltinImplList(kDateBuiltins);
}
