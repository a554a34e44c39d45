/*
 * Exercises a growable text buffer through formatted and plain appends, checking text and capacity
 * after growth. Both calls write at the end of the same text, so they can be mixed. The exact
 * capacities pin the growth rules, so changing a rule means changing these numbers. Each test
 * calls Free itself at its end.
 */
#include "core/Print_Buffer.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrintBuffer, FirstPrintfMakesRoomAndTerminates) {
    PrintBuffer buffer;
    buffer.Printf("%d-%s", 42, "x");
    ASSERT_NE(buffer.text, nullptr);
    EXPECT_STREQ(buffer.text, "42-x");
    EXPECT_EQ(buffer.length, 4u);
    // (0 + max(32, 5) * 3/2) * 3/2 = 72
    EXPECT_EQ(buffer.capacity, 72u);
    buffer.Free();
    EXPECT_EQ(buffer.text, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.length, 0u);
}

TEST(PrintBuffer, TextLongerThanTheRoomGrowsByTheNeededSize) {
    PrintBuffer buffer;
    // Leaves 2 characters in 72 bytes, so the next 1000 cannot fit.
    buffer.Printf("ab");
    const std::string big(1000, 'q');
    buffer.Printf("%s", big.c_str());
    EXPECT_EQ(std::string(buffer.text), "ab" + big);
    // max((72 + 48) * 3/2, (1001 + 2) * 3/2) = 1504
    EXPECT_EQ(buffer.capacity, 1504u);
    buffer.Free();
}

TEST(PrintBuffer, ManyAppendsMatchAStringAndStayTerminated) {
    PrintBuffer buffer;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        buffer.Printf("line %d: %s\n", i, i % 7 == 0 ? "a somewhat longer piece of text" : "x");
        expected += "line " + std::to_string(i) + ": " + (i % 7 == 0 ? "a somewhat longer piece of text" : "x") + "\n";
        // Strictly less, because the terminator takes the byte at index length; asserting it first
        // keeps the next read in bounds.
        ASSERT_LT(buffer.length, buffer.capacity);
        ASSERT_EQ(buffer.text[buffer.length], '\0');
    }
    // Built from the stored length, so a miscounted length fails too.
    EXPECT_EQ(std::string(buffer.text, buffer.length), expected);
    buffer.Free();
}

TEST(PrintBuffer, PercentIsFormattedNotCopied) {
    PrintBuffer buffer;
    // The percent sign inside the argument is data and is not parsed again.
    buffer.Printf("100%% of %s", "50%");
    EXPECT_STREQ(buffer.text, "100% of 50%");
    buffer.Free();
}

TEST(PrintBuffer, AppendGrowsByHalfOrToTheNeededSize) {
    PrintBuffer buffer;
    // Null text adds nothing and allocates nothing.
    buffer.Append(nullptr);
    EXPECT_EQ(buffer.text, nullptr);
    buffer.Append("abcdefgh"); // empty: 1.5 x 8 = 12, but 1.5 x 9 needed = 13
    EXPECT_STREQ(buffer.text, "abcdefgh");
    EXPECT_EQ(buffer.capacity, 13u);
    buffer.Append("ij"); // 11 needed, 13 held
    EXPECT_EQ(buffer.capacity, 13u);
    buffer.Append("klm"); // 14 needed: max(1.5 x 13, 1.5 x 14) = 21
    EXPECT_EQ(buffer.capacity, 21u);
    EXPECT_STREQ(buffer.text, "abcdefghijklm");
    buffer.Printf("%s", "+");
    EXPECT_STREQ(buffer.text, "abcdefghijklm+");
    buffer.Free();
}
