// The time arithmetic behind the Date object: time values are milliseconds since 1 January 1970
// UTC as doubles, converted to and from years, months, days and times of day with no time zone.
// Every rounding goes toward minus infinity. Invalid input gives NaN where stated.
#pragma once

constexpr double JS_MS_PER_DAY = 86400000.0;
constexpr double JS_TIME_LIMIT = 8.64e15;

double JS_DaysInYear(double year);
double JS_DayFromYear(double year);
double JS_TimeFromYear(double year);
// The largest whole year whose start is not after t; 1970 for NaN and the infinities (callers
// test those first).
double JS_YearFromTime(double t);
// 0 to 11, or -1.
double JS_MonthFromTime(double t);
double JS_DateFromTime(double t);
double JS_MakeTime(double hours, double minutes, double seconds, double milliseconds);
double JS_MakeDay(double year, double month, double date);
double JS_MakeDate(double day, double time);
double JS_TimeClip(double t);
