// The date built-ins: values from seconds and back, the calendar in UTC and local time, the
// mended conversions near 1970 and of time-only dates, and the defaults of refused dates.
#include "builtins/Builtin_Dates.h"
#include "builtins/Builtin_TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Checks the date built-ins by calling them by name through the Date_Builtins() table, as a game
// would, with numbers passed in and out as reals. Most tests build a date with DateTime and take
// it apart again with Field, so creation and getters check each other, while literal day numbers
// pin the scale itself. The choice between UTC and local time is global state: SetUp selects UTC
// to make results independent of the machine, and TearDown puts local time back even after a test
// that switched it. Tests of refused input add an ErrorCollector, which must exist before the call
// whose reports it gathers.
class DateBuiltins : public ::testing::Test {
protected:
    void SetUp() override { Date_SetLocalTime(false); }
    void TearDown() override { Date_SetLocalTime(true); }

    static double Call(const char* name, std::vector<RValue> args) {
        return CallReal(Date_Builtins(), name, std::move(args));
    }
    static double DateTime(int y, int mo, int d, int h, int mi, int s) {
        return Call("date_create_datetime",
                    {make_real(y), make_real(mo), make_real(d), make_real(h), make_real(mi), make_real(s)});
    }
    static double Field(const char* getter, double date) { return Call(getter, {make_real(date)}); }
};

// A date is (seconds + 0.5) / 86400 + 25569, so second 0 becomes 25569 + 0.00000578704. The half
// second leaves room for rounding: a value that comes out slightly low still lies inside its own
// second when it is turned back.
TEST_F(DateBuiltins, DatesAreHalfSecondsPastTheirSecondCountedFromDay25569) {
    // Seconds of 2016-03-01 00:00 UTC: 1456790400.
    EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1, 0, 0, 0), 25569.00000578704);
    // 1456790400 / 86400 is exactly 16861 days, so the expected value is day 42430 plus the half
    // second.
    EXPECT_DOUBLE_EQ(Call("date_create_date", {make_real(2016), make_real(3), make_real(1)}),
                     (1456790400 + 0.5) / 86400 + 25569);
    int64_t seconds = 0;
    // The assertion stops the test on a refused conversion, so the zero that seconds starts with
    // is never compared.
    ASSERT_TRUE(Date_ToSeconds(Date_FromSeconds(1456790400), &seconds));
    EXPECT_EQ(seconds, 1456790400);
}

TEST_F(DateBuiltins, FieldsRoundTripInUtcAndInLocalTime) {
    struct Case {
        int y, mo, d, h, mi, s;
    };
    // The rows sit on edges: the first second of 1970, a year's last second, a leap day, the first
    // second that no longer fits a signed 32-bit count (2038-01-19 03:14:08), the end of February
    // in a century year without a leap day, and the last second of 2999.
    const Case cases[] = {{1970, 1, 1, 0, 0, 0},   {1999, 12, 31, 23, 59, 59}, {2016, 2, 29, 12, 30, 5},
                          {2038, 1, 19, 3, 14, 8}, {2100, 2, 28, 7, 0, 1},     {2999, 12, 31, 23, 59, 59}};
    for (bool local : {false, true}) {
        Date_SetLocalTime(local);
        for (const Case& c : cases) {
            // Local times at either end of the range may lie outside it in UTC.
            if (local && (c.y == 1970 || c.y == 2999)) continue;
            // The trace names the date and the zone in a failure, since the six checks below look
            // the same for every row.
            SCOPED_TRACE(::testing::Message() << c.y << "-" << c.mo << "-" << c.d << (local ? " local" : " UTC"));
            const double date = DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
            EXPECT_EQ(Field("date_get_year", date), c.y);
            EXPECT_EQ(Field("date_get_month", date), c.mo);
            EXPECT_EQ(Field("date_get_day", date), c.d);
            EXPECT_EQ(Field("date_get_hour", date), c.h);
            EXPECT_EQ(Field("date_get_minute", date), c.mi);
            EXPECT_EQ(Field("date_get_second", date), c.s);
        }
    }
}

// Dates within 0.0001 days of 1970-01-01 (the first 8.64 seconds) are dates of 1970.
TEST_F(DateBuiltins, DatesInTheFirstSecondsOf1970StayIn1970) {
    // 25569.0 is midnight without the usual half second, and 0.0000999 * 86400 = 8.63 seconds lies
    // just inside the 8.64 second limit.
    for (double date : {25569.0, 25569.00000578704, 25569.00005, 25569.0000999}) {
        EXPECT_EQ(Field("date_get_year", date), 1970) << date;
        EXPECT_EQ(Field("date_get_month", date), 1) << date;
    }
    EXPECT_EQ(Field("date_get_second", 25569.00005), 4) << "4.32 seconds into 1970";
}

TEST_F(DateBuiltins, CreatingNormalisesFieldsWhileValidityRefusesThem) {
    // February 2016 has 29 days, so day 30 runs one day over and gives 1 March instead of an
    // error.
    EXPECT_DOUBLE_EQ(Call("date_create_date", {make_real(2016), make_real(2), make_real(30)}),
                     Call("date_create_date", {make_real(2016), make_real(3), make_real(1)}));
    struct Case {
        int y, mo, d;
        double valid;
    };
    // The validity checks do not roll over. 2016 is a leap year and 2015 is not, 2100 is not
    // because it divides by 100 but not by 400, and 1969-12-31 is a real day that is refused for
    // lying before 1970.
    const Case cases[] = {{2016, 2, 30, 0}, {2016, 2, 29, 1}, {2015, 2, 29, 0}, {1969, 12, 31, 0},
                          {1970, 1, 1, 1},  {2000, 13, 1, 0}, {2000, 0, 1, 0},  {2100, 2, 29, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Call("date_valid_date", {make_real(c.y), make_real(c.mo), make_real(c.d)}), c.valid)
            << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(Call("date_valid_time", {make_real(23), make_real(59), make_real(59)}), 1);
    EXPECT_EQ(Call("date_valid_time", {make_real(24), make_real(0), make_real(0)}), 0);
    EXPECT_EQ(Call("date_valid_time", {make_real(-1), make_real(0), make_real(0)}), 0);
    // The day, hour and minute are all valid here, so second 60 alone causes the refusal: 59 is
    // the highest second accepted.
    EXPECT_EQ(Call("date_valid_datetime",
                   {make_real(2016), make_real(2), make_real(29), make_real(23), make_real(59), make_real(60)}),
              0);
}

TEST_F(DateBuiltins, ADateBefore1970IsAFatalConversionError) {
    ErrorCollector errors;
    Call("date_create_datetime",
         {make_real(1969), make_real(12), make_real(31), make_real(0), make_real(0), make_real(0)});
    // Exactly one report is expected, and the assertion guards the index on the next line.
    ASSERT_EQ(errors.Messages().size(), 1u);
    EXPECT_EQ(errors.Messages()[0], "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
}

// A time-only date is the fraction of day 0, made without the conversion error of dates before 1970.
TEST_F(DateBuiltins, ATimeOnlyDateIsTheFractionOfItsDay) {
    ErrorCollector errors;
    const double time = Call("date_create_time", {make_real(5), make_real(30), make_real(0)});
    // 5:30 is 19800 seconds, and 19800 / 86400 = 0.2291666. No half second is added, unlike in
    // dates made with a day.
    EXPECT_DOUBLE_EQ(time, 0.22916666666666666);
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_DOUBLE_EQ(Field("date_time_of", time), time);
    const double evening = DateTime(2016, 1, 1, 5, 30, 0);
    // Both times read 5:30:00, but the full date carries its extra half second into the comparison
    // and so counts as later.
    EXPECT_EQ(Call("date_compare_time", {make_real(evening), make_real(time)}), 1) << "the half second";
}

TEST_F(DateBuiltins, AddingCalendarAmountsNormalisesInUtc) {
    const double january31 = DateTime(2016, 1, 31, 10, 0, 0);
    // One month after 31 January is 31 February. With 29 days in February 2016 that is two days
    // too many, hence 2 March, and the hour is kept.
    const double march = Call("date_inc_month", {make_real(january31), make_real(1)});
    EXPECT_EQ(Field("date_get_month", march), 3);
    EXPECT_EQ(Field("date_get_day", march), 2);
    EXPECT_EQ(Field("date_get_hour", march), 10);
    struct Case {
        const char* name;
        int amount;
        const char* getter;
        double want;
    };
    // Each row starts from 2016-01-31 10:00:00 and crosses a boundary where it can: 14 hours reach
    // midnight of 1 February, -31 days reach 31 December 2015, and -1 second gives 09:59:59.
    const Case cases[] = {{"date_inc_year", 4, "date_get_year", 2020},  {"date_inc_week", 1, "date_get_month", 2},
                          {"date_inc_day", -31, "date_get_month", 12},  {"date_inc_hour", 14, "date_get_day", 1},
                          {"date_inc_minute", 60, "date_get_hour", 11}, {"date_inc_second", -1, "date_get_minute", 59}};
    for (const Case& c : cases)
        EXPECT_EQ(Field(c.getter, Call(c.name, {make_real(january31), make_real(c.amount)})), c.want) << c.name;
    // Refused results come back as -1, which no valid date can equal because those start at 25569.
    // Here the year would be 4016.
    EXPECT_EQ(Call("date_inc_year", {make_real(january31), make_real(2000)}), -1) << "past the year 3000";
    EXPECT_EQ(Call("date_inc_day", {make_real(20000.0), make_real(1)}), -1) << "a date before 1970";
}

TEST_F(DateBuiltins, CountsWithinTheYear) {
    const double january1 = DateTime(2016, 1, 1, 5, 0, 0);
    // The day of the year counts from 1, whereas the hour, minute and second of the year count
    // from 0 at midnight of 1 January: five o'clock is hour 5 and minute 300.
    EXPECT_EQ(Field("date_get_day_of_year", january1), 1);
    EXPECT_EQ(Field("date_get_hour_of_year", january1), 5);
    EXPECT_EQ(Field("date_get_minute_of_year", january1), 300);
    EXPECT_EQ(Field("date_get_second_of_year", DateTime(2016, 1, 1, 5, 0, 7)), 18007);
    // The week is the one-based day of the year divided by 7 and cut to a whole number: day 6
    // gives 0 and day 7 already gives 1, so week 0 has only six days.
    EXPECT_EQ(Field("date_get_week", DateTime(2016, 1, 6, 0, 0, 0)), 0);
    EXPECT_EQ(Field("date_get_week", DateTime(2016, 1, 7, 0, 0, 0)), 1);
    EXPECT_EQ(Field("date_get_day_of_year", DateTime(2016, 12, 31, 0, 0, 0)), 366);
    EXPECT_EQ(Field("date_get_weekday", DateTime(2016, 1, 1, 0, 0, 0)), 5) << "a Friday";
    EXPECT_EQ(Field("date_days_in_month", DateTime(2016, 2, 10, 0, 0, 0)), 29);
    EXPECT_EQ(Field("date_days_in_month", DateTime(2100, 2, 10, 0, 0, 0)), 28);
    EXPECT_EQ(Field("date_days_in_year", DateTime(2000, 6, 1, 0, 0, 0)), 366);
    EXPECT_EQ(Field("date_leap_year", DateTime(2100, 6, 1, 0, 0, 0)), 0);
}

TEST_F(DateBuiltins, ADateThatCannotBeTakenApartGivesEachGettersDefault) {
    struct Case {
        const char* name;
        double fallback;
    };
    // The fallback belongs to the getter, not to the failure: -1 for some, 0 for others, and 365
    // for the length of a year.
    const Case cases[] = {{"date_get_year", -1},       {"date_get_week", -1},          {"date_get_weekday", -1},
                          {"date_get_day_of_year", 0}, {"date_get_second_of_year", 0}, {"date_days_in_month", 0},
                          {"date_days_in_year", 365},  {"date_leap_year", 0},          {"date_is_today", 0}};
    // 25568.9 is only 0.1 day too early. 1e300 and NaN have no integer value, and casting them is
    // undefined in C++, so they must be refused before any cast.
    for (double date : {1000.0, 25568.9, 1e300, std::nan("")})
        for (const Case& c : cases) EXPECT_EQ(Field(c.name, date), c.fallback) << c.name << " of " << date;
    EXPECT_EQ(CallText(Date_Builtins(), "date_datetime_string", {make_real(1000.0)}), "invalid time");
    EXPECT_NE(CallText(Date_Builtins(), "date_date_string", {make_real(DateTime(2016, 1, 1, 0, 0, 0))}),
              "invalid time");
}

TEST_F(DateBuiltins, SpansAreSymmetricAndComparisonsLookAtTheirPart) {
    EXPECT_DOUBLE_EQ(Call("date_day_span", {make_real(42000.25), make_real(42003.75)}), 3.5);
    EXPECT_DOUBLE_EQ(Call("date_day_span", {make_real(42003.75), make_real(42000.25)}), 3.5);
    // A year counts as 365.25 days in spans, whatever the calendar years involved.
    EXPECT_DOUBLE_EQ(Call("date_year_span", {make_real(42000), make_real(42365.25)}), 1);
    EXPECT_DOUBLE_EQ(Call("date_hour_span", {make_real(42000), make_real(42000.5)}), 12);
    EXPECT_DOUBLE_EQ(Call("date_second_span", {make_real(42000), make_real(42001)}), 86400);
    // Comparing dates drops the fraction, so both values are day 25569. Comparing times drops the
    // day and leaves 0.9 against 0.1.
    EXPECT_EQ(Call("date_compare_date", {make_real(25569.9), make_real(25569.1)}), 0);
    EXPECT_EQ(Call("date_compare_time", {make_real(25569.9), make_real(25569.1)}), 1);
    EXPECT_EQ(Call("date_compare_datetime", {make_real(25569.1), make_real(25569.9)}), -1);
    EXPECT_EQ(Call("date_compare_datetime", {make_real(3), make_real(3)}), 0);
    // The split cuts toward zero, so -2.75 gives -2 and -0.75, which add up to the value again.
    // Rounding down would give -3 and 0.25.
    EXPECT_EQ(Call("date_date_of", {make_real(-2.75)}), -2);
    EXPECT_DOUBLE_EQ(Call("date_time_of", {make_real(-2.75)}), -0.75);
}

TEST_F(DateBuiltins, TheTimeZoneSwitch) {
    struct Case {
        double set;
        double get;
    };
    // Any non-zero setting tried reads back as 1, even 5. The zeros in between show that the
    // switch also goes back.
    const Case cases[] = {{1, 1}, {0, 0}, {5, 1}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call("date_set_timezone", {make_real(c.set)}), 0);
        EXPECT_EQ(Call("date_get_timezone", {}), c.get) << c.set;
    }
}

TEST_F(DateBuiltins, TheCurrentMomentIsTodayAndTheSameForAllThree) {
    const double datetime = Call("date_current_datetime", {});
    const double date = Call("date_current_date", {});
    // The clock is read once per call, so the two values may differ slightly; two seconds are
    // allowed. The current date therefore carries the time of day as well.
    EXPECT_LT(std::fabs(date - datetime), 2.0 / 86400);
    EXPECT_EQ(Field("date_is_today", datetime), 1);
    EXPECT_EQ(Field("date_is_today", datetime - 1), 0);
}

TEST_F(DateBuiltins, AMissingArgumentIsReportedAndNeverRead) {
    ErrorCollector errors;
    // The getter answers with its usual fallback for a missing argument, while the creating
    // built-in gives 0.
    EXPECT_EQ(Call("date_get_year", {}), -1);
    EXPECT_EQ(Call("date_create_datetime", {make_real(2016), make_real(1)}), 0);
    ASSERT_EQ(errors.Messages().size(), 2u);
    EXPECT_EQ(errors.Messages()[0], "date_get_year :: argument 1 is missing");
    // Arguments are numbered from 1 and only the first missing one is reported: with two given,
    // argument 3 is named and 4 to 6 are not.
    EXPECT_EQ(errors.Messages()[1], "date_create_datetime :: argument 3 is missing");
}

} // namespace
