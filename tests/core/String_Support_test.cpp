// Text copies and joins, bounded length, pointer lists and the growing texts.
#include "core/String_Support.h"

#include "core/Memory_Manager.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringSupport, DuplicateAndConcat) {
    // Both inputs null give null, while a single null side counts as empty text, as the cases
    // below show.
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);
    EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {{"ab", "cd", "abcd"}, {nullptr, "x", "x"}, {"x", nullptr, "x"}, {"", "", ""}};
    for (const Case& c : cases) {
        char* joined = String_Concat(c.a, c.b);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, c.joined);
        // Pointer inequality, even with a null side or two empty texts, shows each join is a fresh
        // block that the caller releases with VM_Free.
        EXPECT_NE(joined, c.a);
        EXPECT_NE(joined, c.b) << "always a new block";
        VM_Free(joined);
    }
    char* copy = String_Duplicate("text");
    EXPECT_STREQ(copy, "text");
    VM_Free(copy);
}

TEST(StringSupport, LengthBounded) {
    const char bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(String_LengthBounded(bytes, 4), 2u);
    // With n = 1 only 'a' is examined, so the result is capped at n instead of reading on to the
    // zero.
    EXPECT_EQ(String_LengthBounded(bytes, 1), 1u) << "no zero within n bytes";
    EXPECT_EQ(String_LengthBounded(bytes, 0), 0u);
}

TEST(StringSupport, PtrListGetAt) {
    int a = 0, b = 0;
    void* items[] = {&a, &b};
    EXPECT_EQ(PtrList_GetAt(items, 2, 0), &a);
    EXPECT_EQ(PtrList_GetAt(items, 2, 1), &b);
    // Indexes outside 0..count-1 on either side give null instead of reading past the list.
    EXPECT_EQ(PtrList_GetAt(items, 2, -1), nullptr);
    EXPECT_EQ(PtrList_GetAt(items, 2, 2), nullptr);
}

TEST(StringSupport, TextBufferGrowsByDoublingOrToTheNeed) {
    TextBuffer buffer;
    // A starting capacity of 4 holds "ab" and its terminator, so the first append needs no growth.
    TextBuffer_Init(buffer, 4);
    TextBuffer_Append(buffer, "ab");
    EXPECT_EQ(buffer.capacity, 4u);
    TextBuffer_Append(buffer, "cd"); // needs 5: doubled to 8
    EXPECT_EQ(buffer.capacity, 8u);
    TextBuffer_Append(buffer, "0123456789"); // needs 15: doubling (16) suffices
    EXPECT_EQ(buffer.capacity, 16u);
    std::string big(40, 'x');
    TextBuffer_Append(buffer, big.c_str()); // needs 55: doubling is not enough, so 55 + 1
    EXPECT_EQ(buffer.capacity, 56u);
    EXPECT_EQ(std::string(buffer.start), "abcd0123456789" + big);
    // position counts text bytes without the terminator: 14 + 40 = 54, one under the capacity of
    // 56.
    EXPECT_EQ(buffer.position, 54u);
    TextBuffer_Free(buffer);
}

TEST(StringSupport, TextBuilderGrowsAndAppendsIntegers) {
    TextBuilder builder;
    // A builder that has never been appended to still answers an empty text, not null.
    EXPECT_STREQ(TextBuilder_Text(builder), "");
    std::string expected;
    for (int i = -50; i < 50; ++i) {
        // Products run from -50000150 to 49000147, mixing signs, zero and up to eight digits while
        // the builder keeps growing.
        TextBuilder_AppendInt(builder, i * 1000003LL);
        TextBuilder_Append(builder, ";");
        expected += std::to_string(i * 1000003LL) + ";";
    }
    EXPECT_EQ(std::string(TextBuilder_Text(builder)), expected);
    EXPECT_EQ(builder.length, expected.size());
    // Capacity must stay above length to leave room for the terminator.
    EXPECT_GT(builder.capacity, builder.length);
    TextBuilder_Free(builder);
    EXPECT_EQ(builder.text, nullptr);
}
