// The Misc family's date built-ins. A date is a number of days since 1899-12-30 00:00 with the
// time of day as the fraction, made from seconds since 1970-01-01 00:00 UTC. A program-wide
// switch chooses whether dates are taken apart and built in local time (the start) or UTC.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>
#include <ctime>

BuiltinImplList Date_Builtins();

// The day number of 1970-01-01.
constexpr double DATE_UNIX_EPOCH_DAY = 25569.0;
// The last second the calendar conversions accept (3000-12-31 23:59:59 UTC); the first is 0.
constexpr int64_t DATE_LAST_SECOND = 32535215999;

// (seconds + 0.5) / 86400 + 25569: the half second makes the way back land on the second.
double Date_FromSeconds(int64_t seconds);
// The seconds of a date, truncated toward zero; false for a date outside the conversions'
// range (or not a number).
bool Date_ToSeconds(double date, int64_t* seconds);

// Local time (true, the start) or UTC.
void Date_SetLocalTime(bool local);
bool Date_LocalTime();
// The current time broken down in the chosen time zone (the current_* variables read it).
void Date_GetCurrentTm(std::tm* out);
