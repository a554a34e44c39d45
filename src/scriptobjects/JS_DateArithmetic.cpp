/*
 * Converts between millisecond time values and calendar fields using plain arithmetic on doubles.
 * Taking a time apart starts with its year, from which the day within the year, the month and the
 * date follow. Building one goes the other way: a day number and a time of day are made
 * separately, joined, and finally checked against the permitted range.
 */
#include "scriptobjects/JS_DateArithmetic.h"

#include "core/Value_TextToNumber.h"

#include <cmath>

namespace {

// Days before each month in a common year; users add the leap day themselves from March on.
const double kMonthStarts[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Finite(double x) {
    return std::isfinite(x);
}

// Day within the year of t, and whether the year is a leap year.
double DayWithinYear(double t, double* leap) {
    const double year = JS_YearFromTime(t);
    *leap = JS_DaysInYear(year) != 365 ? 1 : 0;
    return std::floor(t / JS_MS_PER_DAY) - JS_DayFromYear(year);
}

} // namespace

double JS_DaysInYear(double year) {
    if (std::fmod(year, 4) != 0) return 365;
    if (std::fmod(year, 100) == 0 && std::fmod(year, 400) != 0) return 365;
    return 366;
}

double JS_DayFromYear(double y) {
    // The three quotients count the leap days since 1970. For 1973 this is 1095 + 1 - 0 + 0 =
    // 1096, as 1972 had 366 days.
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}

double JS_TimeFromYear(double year) {
    const double y = std::floor(year);
    if (y == 1970) return 0;
    return JS_MS_PER_DAY * JS_DayFromYear(y);
}

double JS_YearFromTime(double t) {
    if (!Finite(t)) return 1970;
    // An estimate from the mean year, then whole years up or down to the exact one.
    // Far beyond the range of time values a year is no longer a whole step of the doubles:
    // the correction stops after a few steps there.
    double year = std::floor(t / (JS_MS_PER_DAY * 365.2425)) + 1970;
    for (int step = 0; step < 64 && JS_TimeFromYear(year) > t; ++step) year -= 1;
    for (int step = 0; step < 64 && JS_TimeFromYear(year + 1) <= t; ++step) year += 1;
    return year;
}

double JS_MonthFromTime(double t) {
    double leap;
    const double d = DayWithinYear(t, &leap);
    if (d >= 0 && d < 31) return 0;
    // From here on each limit moves by the leap day. 1 March of a leap year is day 60: it fails 60
    // < 60 and passes 60 < 91, giving month 2.
    if (d < 59 + leap) return 1;
    for (int month = 2; month < 12; ++month) {
        const double next = month == 11 ? 365 : kMonthStarts[month + 1];
        if (d < next + leap) return month;
    }
    return -1;
}

double JS_DateFromTime(double t) {
    double leap;
    const double d = DayWithinYear(t, &leap);
    const double month = JS_MonthFromTime(t);
    if (month == 0) return d + 1;
    if (month == 1) return d - 30;
    if (month >= 2 && month <= 10) return d - (kMonthStarts[static_cast<int>(month)] - 1) - leap;
    return d - 333 - leap;
}

double JS_MakeTime(double hours, double minutes, double seconds, double milliseconds) {
    if (!Finite(hours) || !Finite(minutes) || !Finite(seconds) || !Finite(milliseconds)) return JS_NaN();
    return std::floor(hours) * 3600000 + std::floor(minutes) * 60000 + std::floor(seconds) * 1000 +
           std::floor(milliseconds);
}

double JS_MakeDay(double year, double month, double date) {
    if (!Finite(year) || !Finite(month) || !Finite(date)) return JS_NaN();
    const double m = std::floor(month);
    // Months outside 0 to 11 carry into the year. Month -1 of 1970 becomes month 11 of 1969, and
    // with date 1 the result is day -31.
    const double ym = std::floor(year) + std::floor(m / 12);
    double mn = std::fmod(m, 12);
    if (mn < 0) mn += 12;
    const int index = static_cast<int>(mn);
    double first = JS_DayFromYear(ym) + kMonthStarts[index];
    if (index >= 2 && JS_DaysInYear(ym) == 366) first += 1;
    return first + std::floor(date) - 1;
}

double JS_MakeDate(double day, double time) {
    if (!Finite(day) || !Finite(time)) return JS_NaN();
    return day * JS_MS_PER_DAY + time;
}

double JS_TimeClip(double t) {
    // The limit itself is still valid, on both sides of 1970.
    if (!Finite(t) || std::fabs(t) > JS_TIME_LIMIT) return JS_NaN();
    return std::floor(t);
}
