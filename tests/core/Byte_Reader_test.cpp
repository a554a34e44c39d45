// The checked reader of outside bytes: reads inside a part only, texts anywhere in the file, and
// lists refused with their one set of texts.
#include "core/Byte_Reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// 32 bytes: words 0, 1, ..., 7 (little-endian), then the file is read as a part [8, 24).
std::vector<uint8_t> CountingWords() {
    std::vector<uint8_t> bytes(32);
    for (uint32_t i = 0; i < 8; ++i) std::memcpy(bytes.data() + 4 * i, &i, 4);
    return bytes;
}

TEST(ByteReader, ReadsSucceedOnlyWhollyInsideThePart) {
    const std::vector<uint8_t> bytes = CountingWords();
    const ByteReader part = ByteReader(bytes.data(), bytes.size()).Part(8, 16);
    constexpr uint64_t kFar = std::numeric_limits<uint64_t>::max() - 1;
    struct Case {
        uint64_t offset;
        int width; // bytes read
        bool inside;
    } cases[] = {
        {8, 4, true},   {20, 4, true},    {21, 4, false},   {4, 4, false},    {7, 1, false},
        {23, 1, true},  {24, 1, false},   {22, 2, true},    {23, 2, false},   {8, 8, true},
        {17, 8, false}, {kFar, 4, false}, {kFar, 2, false}, {kFar, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " x " + std::to_string(c.width));
        uint8_t u8 = 0xAA;
        uint16_t u16 = 0xAAAA;
        uint32_t u32 = 0xAAAAAAAA;
        uint64_t u64 = 0xAA;
        bool read = false;
        if (c.width == 1) read = part.U8(c.offset, &u8);
        if (c.width == 2) read = part.U16(c.offset, &u16);
        if (c.width == 4) read = part.U32(c.offset, &u32);
        if (c.width == 8) read = part.U64(c.offset, &u64);
        EXPECT_EQ(read, c.inside);
        EXPECT_EQ(part.Contains(c.offset, static_cast<uint64_t>(c.width)), c.inside);
        if (!c.inside) {
            // A failed read leaves its output as it was.
            EXPECT_EQ(u8, 0xAA);
            EXPECT_EQ(u16, 0xAAAA);
            EXPECT_EQ(u32, 0xAAAAAAAAu);
            EXPECT_EQ(u64, 0xAAu);
        }
    }
    uint32_t word = 0;
    int32_t signed_word = 0;
    uint64_t pair = 0;
    ASSERT_TRUE(part.U32(12, &word) && part.I32(16, &signed_word) && part.U64(8, &pair));
    EXPECT_EQ(word, 3u);
    EXPECT_EQ(signed_word, 4);
    EXPECT_EQ(pair, uint64_t(3) << 32 | 2);
}

TEST(ByteReader, APartOutsideItsReaderReadsNothing) {
    const std::vector<uint8_t> bytes = CountingWords();
    const ByteReader file(bytes.data(), bytes.size());
    const ByteReader part = file.Part(8, 16);
    uint32_t word = 0;
    uint8_t byte = 0;
    for (const ByteReader& empty : {part.Part(20, 8), part.Part(4, 8), file.Part(30, 4), ByteReader(nullptr, 8)}) {
        EXPECT_EQ(empty.Begin(), empty.End());
        EXPECT_FALSE(empty.U32(empty.Begin(), &word));
        EXPECT_FALSE(empty.U8(empty.Begin(), &byte));
    }
    const ByteReader inner = part.Part(12, 8);
    EXPECT_TRUE(inner.U32(16, &word));
    EXPECT_EQ(word, 4u);
    EXPECT_FALSE(inner.U32(20, &word));
}

TEST(ByteReader, TextsAreFoundAnywhereInTheFileAndMustEndInIt) {
    std::vector<uint8_t> bytes = CountingWords();
    std::memcpy(bytes.data() + 26, "name", 5);
    bytes.back() = 'x'; // the last byte: a text from there has no terminator
    const ByteReader part = ByteReader(bytes.data(), bytes.size()).Part(8, 8);
    const char* text = "unset";
    ASSERT_TRUE(part.Text(0, &text));
    EXPECT_EQ(text, nullptr);
    ASSERT_TRUE(part.Text(26, &text)); // outside the part, inside the file
    EXPECT_STREQ(text, "name");
    text = "unset";
    EXPECT_FALSE(part.Text(31, &text));
    EXPECT_FALSE(part.Text(32, &text));
    EXPECT_FALSE(part.Text(std::numeric_limits<uint64_t>::max(), &text));
    EXPECT_STREQ(text, "unset");
}

// A chunk of 16 bytes at 8: a list {count, offsets}, offsets given by the case.
struct ListCase {
    const char* what;
    std::vector<uint32_t> words; // the chunk's words from its start
    bool counted;                // the count fits the chunk
    uint32_t fit;                // the count that Count leaves
    const char* error;           // null: the list is whole
};

TEST(ByteReader, ListsAreRefusedWithTheirOneText) {
    const ListCase cases[] = {
        {"whole", {2, 12, 0, 0}, true, 2, nullptr},
        {"empty", {0, 0, 0, 0}, true, 0, nullptr},
        {"count past the chunk", {4, 12, 16, 20}, false, 3, "count 4 runs past the chunk"},
        {"huge count", {0xFFFFFFFF, 12, 16, 20}, false, 3, "count 4294967295 runs past the chunk"},
        {"offset past the chunk", {2, 12, 24, 0}, true, 2, "record 1 at 24 lies outside the chunk"},
        {"offset before the chunk", {1, 4, 0, 0}, true, 1, "record 0 at 4 lies outside the chunk"},
        {"offset at the chunk's last byte", {1, 23, 0, 0}, true, 1, nullptr},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(40, 0);
        for (size_t i = 0; i < c.words.size(); ++i) std::memcpy(bytes.data() + 8 + 4 * i, &c.words[i], 4);
        const ByteReader chunk = ByteReader(bytes.data(), bytes.size()).Part(8, 16);
        uint32_t count = 0;
        std::string error;
        EXPECT_EQ(chunk.Count(8, 4, &count, &error), c.counted);
        EXPECT_EQ(count, c.fit);
        std::vector<uint32_t> offsets = {99};
        error.clear();
        EXPECT_EQ(chunk.List(&offsets, &error), c.error == nullptr);
        EXPECT_EQ(error, c.error != nullptr ? c.error : "");
        if (c.error == nullptr) {
            EXPECT_EQ(offsets, std::vector<uint32_t>(c.words.begin() + 1, c.words.begin() + 1 + c.fit));
        } else {
            EXPECT_TRUE(offsets.empty());
        }
        // The numbers of a list are not offsets: only the count is checked.
        std::vector<uint32_t> words;
        EXPECT_EQ(chunk.Words(8, &words, nullptr), c.counted);
    }
}

TEST(ByteReader, TheCountWordItselfMustLieInThePart) {
    const std::vector<uint8_t> bytes(16, 0);
    const ByteReader chunk = ByteReader(bytes.data(), bytes.size()).Part(8, 3);
    uint32_t count = 7;
    std::string error;
    EXPECT_FALSE(chunk.Count(8, 8, &count, &error));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(error, "too short for its count");
    std::vector<uint32_t> offsets;
    EXPECT_FALSE(chunk.List(&offsets, &error));
    EXPECT_EQ(error, "too short for its count");
    // A record that names no list has an empty one; a named list is read as any other.
    EXPECT_TRUE(chunk.OptionalList(0, &offsets, &error));
    EXPECT_TRUE(offsets.empty());
    EXPECT_FALSE(chunk.OptionalList(8, &offsets, &error));
}

TEST(ByteCursor, ReadsMoveOnAndAFailedReadStaysPut) {
    const std::vector<uint8_t> bytes = CountingWords();
    ByteCursor cursor(ByteReader(bytes.data(), bytes.size()).Part(8, 10), 8);
    uint32_t word = 0;
    float real = 0;
    ASSERT_TRUE(cursor.U32(&word));
    EXPECT_EQ(word, 2u);
    EXPECT_EQ(cursor.Position(), 12u);
    EXPECT_EQ(cursor.Remaining(), 6u);
    EXPECT_TRUE(cursor.F32(&real));
    EXPECT_FALSE(cursor.U32(&word)); // 2 bytes left
    EXPECT_EQ(cursor.Position(), 16u);
    EXPECT_TRUE(cursor.Fits(2, 1));
    EXPECT_FALSE(cursor.Fits(3, 1));
    EXPECT_FALSE(cursor.Fits(-1, 1));
    EXPECT_FALSE(cursor.Fits(std::numeric_limits<int64_t>::max(), 8));
    EXPECT_FALSE(cursor.Skip(3));
    EXPECT_TRUE(cursor.Skip(2));
    EXPECT_EQ(cursor.Remaining(), 0u);
    // A cursor placed outside its part has nothing left.
    EXPECT_EQ(ByteCursor(ByteReader(bytes.data(), bytes.size()).Part(8, 10), 4).Remaining(), 0u);
}

} // namespace
