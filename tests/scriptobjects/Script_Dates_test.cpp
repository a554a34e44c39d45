// The time arithmetic of the Date object.
#include "scriptobjects/JS_DateArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Checks the conversion between calendar parts and millisecond time values counted from 1 January
// 1970, in both directions, then the limits on a finished value. Months count from 0 and dates
// from 1, so 29 February is month 1, date 29. The tests share no state and need no script runtime.
TEST(ScriptDates, YearsMonthsAndDatesOfTimeValues) {
    struct Case {
        double t;
        double year;
        double month;
        double date;
    } cases[] = {
        {0, 1970, 0, 1},
        {-1, 1969, 11, 31},
        {951782400000.0, 2000, 1, 29},       // 29 February 2000
        {951868800000.0, 2000, 2, 1},        // the day after
        {1356998400000.0 - 1, 2012, 11, 31}, // the last millisecond of 2012
        {-2208988800000.0, 1900, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JS_YearFromTime(c.t), c.year) << c.t;
        EXPECT_EQ(JS_MonthFromTime(c.t), c.month) << c.t;
        EXPECT_EQ(JS_DateFromTime(c.t), c.date) << c.t;
    }
    // NaN and infinity name no year; both fall back to 1970 instead of passing NaN on.
    EXPECT_EQ(JS_YearFromTime(std::numeric_limits<double>::quiet_NaN()), 1970);
    EXPECT_EQ(JS_YearFromTime(std::numeric_limits<double>::infinity()), 1970);
    EXPECT_TRUE(std::isfinite(JS_YearFromTime(1e300))) << "far values end, whatever they give";
}

TEST(ScriptDates, DaysAndTimesAreMadeWithFloorRounding) {
    const double leapDay = JS_MakeDay(2012, 1, 29);
    EXPECT_EQ(JS_MakeDay(2012, 2, 1), leapDay + 1);
    // January to October of a common year add up to 304 days, so 1 November has day offset 304.
    EXPECT_EQ(JS_MakeDay(2013, 10, 1) - JS_DayFromYear(2013), 304);
    // A month outside 0 to 11 carries into the year: -1 is December of the year before, 12 is the
    // next January.
    EXPECT_EQ(JS_MakeDay(2013, -1, 1), JS_MakeDay(2012, 11, 1));
    EXPECT_EQ(JS_MakeDay(2013, 12, 1), JS_MakeDay(2014, 0, 1));
    EXPECT_EQ(JS_MakeDay(1970, 0, 1), 0);
    EXPECT_TRUE(std::isnan(JS_MakeDay(1970, std::numeric_limits<double>::infinity(), 1)));
    // 3600000 + 120000 + 3000 + 4 = 3723004.
    EXPECT_EQ(JS_MakeTime(1, 2, 3, 4), 3723004);
    EXPECT_EQ(JS_MakeTime(-0.5, 0, 0, 0), -3600000) << "floor, also below zero";
    EXPECT_TRUE(std::isnan(JS_MakeTime(std::numeric_limits<double>::infinity(), 0, 0, 0)));
    EXPECT_EQ(JS_MakeDate(1, 5), 86400005);
    EXPECT_TRUE(std::isnan(JS_MakeDate(std::numeric_limits<double>::quiet_NaN(), 0)));
}

TEST(ScriptDates, TimeClipAndYearLengths) {
    EXPECT_EQ(JS_TimeClip(8.64e15), 8.64e15);
    // The limit itself passes and one millisecond more gives NaN; doubles still hold whole numbers
    // exactly at this size.
    EXPECT_TRUE(std::isnan(JS_TimeClip(8.64e15 + 1)));
    EXPECT_EQ(JS_TimeClip(-1.5), -2);
    EXPECT_EQ(JS_DaysInYear(1900), 365);
    EXPECT_EQ(JS_DaysInYear(2000), 366);
    EXPECT_EQ(JS_DaysInYear(2013), 365);
    EXPECT_EQ(JS_TimeFromYear(1971), 365 * JS_MS_PER_DAY);
    EXPECT_EQ(JS_TimeFromYear(1970.9), 0);
}
