#include "core/Support_Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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

namespace {

// Hashes decide the buckets of named lookups and so the order properties enumerate in: these
// values (what the byte-at-a-time routine gave) must never change. Lengths around the eight-byte
// steps, names the library looks up, and UTF-8 bytes above 0x7F.
struct KnownHash {
    const char* text;
    uint32_t hash;
};
const KnownHash kKnownHashes[] = {
    {"x", 0x7323E97Cu},
    {"length", 0xFE82614Du},
    {"charCodeAt", 0x705450C1u},
    {"prototype", 0x5C95A51Bu},
    {"[[DefineOwnProperty]]", 0xBC2130B9u},
    {"[[PrimitiveValue_UTF16]]", 0x907C1EF7u},
    {"obj_player_velkaA_shot_pattern", 0x2DB7487Fu},
    {"1234567", 0xAFFC9660u},
    {"12345678", 0x651F2550u},
    {"123456789", 0x340BC6D9u},
    {"0123456789abcdef", 0x973B0FCCu},
    {"0123456789abcdefg", 0x4193416Fu},
    {"caf\xC3\xA9 \xC3\xBC"
     "ber \xE6\x97\xA5\xE6\x9C\xAC",
     0x2BF4AA82u},
    {"getOwnPropertyDescriptor", 0xBDC9221Cu},
};

// The definition, one bit at a time.
uint32_t BitwiseCrc(const unsigned char* bytes, size_t length, uint32_t crc) {
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

} // namespace

TEST(SupportCrc32, KnownNamesKeepTheirHashes) {
    for (const KnownHash& known : kKnownHashes) {
        EXPECT_EQ(CRC32_String(known.text), known.hash) << '"' << known.text << '"';
        EXPECT_EQ(CRC32_Buffer(known.text, std::strlen(known.text)), known.hash) << '"' << known.text << '"';
    }
}

TEST(SupportCrc32, AgreesWithTheBitwiseDefinitionOnRandomBytes) {
    // Random lengths, starts at every alignment, and continuations from random registers.
    std::mt19937 random(20261214u);
    std::vector<unsigned char> bytes(300);
    for (int round = 0; round < 2000; ++round) {
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
        const size_t start = random() % 16;
        const size_t length = random() % (bytes.size() - start);
        const uint32_t crc = round % 2 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(random());
        ASSERT_EQ(CRC32_Update(bytes.data() + start, length, crc), BitwiseCrc(bytes.data() + start, length, crc))
            << "round " << round << ", start " << start << ", length " << length;
        // The same bytes as a text: up to the first zero byte.
        std::string text(reinterpret_cast<const char*>(bytes.data() + start), length);
        text = text.substr(0, text.find('\0'));
        ASSERT_EQ(CRC32_String(text.c_str()),
                  BitwiseCrc(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0xFFFFFFFFu))
            << "round " << round;
    }
}
