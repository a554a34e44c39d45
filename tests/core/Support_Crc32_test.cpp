#include "core/Support_Crc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Published CRC-32 values (reflected 0xEDB88320, start and final xor 0xFFFFFFFF); the runner
// leaves out the final xor, so it yields their complement.
struct CrcCase {
    const char* text;
    uint32_t publishedCrc32;
};
const CrcCase kCases[] = {
    {"", 0x00000000u},
    {"a", 0xE8B7BE43u},
    {"abc", 0x352441C2u},
    {"123456789", 0xCBF43926u},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
};
} // namespace

TEST(SupportCrc32, PublishedVectorsWithoutFinalInversion) {
    for (const CrcCase& c : kCases) {
        EXPECT_EQ(CRC32_String(c.text), ~c.publishedCrc32) << '"' << c.text << '"';
        EXPECT_EQ(CRC32_Buffer(c.text, std::strlen(c.text)), ~c.publishedCrc32) << '"' << c.text << '"';
    }
}

TEST(SupportCrc32, NamedValues) {
    EXPECT_EQ(CRC32_String("abc"), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
}

TEST(SupportCrc32, BufferCoversZeroBytes) {
    const unsigned char zeros[4] = {0, 0, 0, 0};
    // Published CRC-32 of four zero bytes is 0x2144DF1C.
    EXPECT_EQ(CRC32_Buffer(zeros, 4), ~0x2144DF1Cu);
    EXPECT_NE(CRC32_Buffer(zeros, 4), CRC32_String("")) << "a text stops at its first zero";
}

TEST(SupportCrc32, UpdateContinuesAcrossPieces) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    const size_t length = std::strlen(text);
    for (size_t cut = 0; cut <= length; ++cut) {
        const uint32_t first = CRC32_Update(text, cut, 0xFFFFFFFFu);
        EXPECT_EQ(CRC32_Update(text + cut, length - cut, first), ~0x414FA339u) << "cut at " << cut;
    }
}
