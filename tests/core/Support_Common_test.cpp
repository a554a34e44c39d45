#include "core/Memory_Manager.h"
#include "core/Support_Common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

TEST(SupportCommon, WideToNarrowKeepsLowBytes) {
    char* narrow = Common_WideToNarrow(u"Hi\u00E9\u20AC!");
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "Hi\xE9\xAC!");
    MEM_FREE(narrow);

    char* empty = Common_WideToNarrow(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    MEM_FREE(empty);

    EXPECT_EQ(Common_WideToNarrow(nullptr), nullptr);
}

TEST(SupportCommon, FloatMod) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float a, b, result;
    } cases[] = {
        {5.5f, 2.0f, 1.5f},  {-5.5f, 2.0f, -1.5f}, // the sign of the dividend
        {5.5f, -2.0f, 1.5f}, {-5.5f, -2.0f, -1.5f},
        {6.0f, 3.0f, 0.0f},  {1.0f, 3.0f, 1.0f},
        {3.0f, inf, 3.0f},   {0.7f, 0.2f, 0.099999979138374328613f}, // exact remainder of the float operands
    };
    for (const auto& c : cases) EXPECT_EQ(Math_FloatMod(c.a, c.b), c.result) << c.a << " mod " << c.b;

    EXPECT_TRUE(std::isnan(Math_FloatMod(1.0f, 0.0f))) << "a zero divisor gives NaN";
    EXPECT_TRUE(std::isnan(Math_FloatMod(-1.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(Math_FloatMod(inf, 1.0f)));
    EXPECT_TRUE(std::signbit(Math_FloatMod(-4.0f, 2.0f))) << "an exact multiple keeps the sign: -0";
}

TEST(SupportCommon, FloorModWrapsNegativesAndKeepsAWhenBIsNotPositive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double a, b, result;
    } cases[] = {
        {-1.0, 4.0, 3.0}, // the sign of the divisor
        {9.5, 4.0, 1.5},    {8.0, 4.0, 0.0},
        {-8.5, 4.0, 3.5},   {5.0, 0.0, 5.0}, // a divisor that is not above 0 gives a back
        {-7.0, -2.0, -7.0}, {3.0, nan, 3.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Math_FloorMod(c.a, c.b), c.result) << c.a << " mod " << c.b;
        EXPECT_EQ(Math_FloorMod(float(c.a), float(c.b)), float(c.result)) << c.a << " mod " << c.b << " in floats";
    }
    // The double form keeps what the float form rounds away.
    EXPECT_EQ(Math_FloorMod(1.0e9 + 0.25, 7.0), std::fmod(1.0e9, 7.0) + 0.25);
}

TEST(SupportCommon, MessageWithNumber) {
    EXPECT_STREQ(Message_WithNumber("Creating instance for non-existing object: ", 42),
                 "Creating instance for non-existing object: 42");
    EXPECT_STREQ(Message_WithNumber("n=", -2147483647 - 1), "n=-2147483648");
    EXPECT_STREQ(Message_WithNumber(nullptr, 7), "7");

    const std::string longMessage(600, 'x');
    const char* cut = Message_WithNumber(longMessage.c_str(), 5);
    EXPECT_EQ(std::strlen(cut), 511u) << "cut to the 512-byte buffer";
    EXPECT_EQ(std::string(cut), longMessage.substr(0, 511));
}

TEST(SupportCommon, NoDataConversionOnThisPlatform) {
    EXPECT_FALSE(Platform_NeedsDataConversion());
}
