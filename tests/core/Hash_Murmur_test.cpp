/*
 * Runs a 32-bit Murmur hash over fixed triples of input, seed and expected result, one
 * parameterized test run per triple. Two plain tests tie String_Hash to the same function with
 * seed 0 and show that the input's alignment does not change the result.
 */
#include "core/Hash_Murmur.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct MurmurCase {
    std::string data;
    uint32_t seed;
    uint32_t hash;
};

class HashMurmur : public testing::TestWithParam<MurmurCase> {};
} // namespace

// Published MurmurHash3_x86_32 vectors: every tail length (0-3) and several seeds.
TEST_P(HashMurmur, MatchesPublishedVectors) {
    const MurmurCase& c = GetParam();
    // The length comes from the string's size, not from a terminator, so zero bytes in the data
    // are hashed too.
    EXPECT_EQ(MurmurHash3(c.data.data(), c.data.size(), c.seed), c.hash);
}

INSTANTIATE_TEST_SUITE_P(
    Published, HashMurmur,
    testing::Values(MurmurCase{"", 0, 0x00000000}, MurmurCase{"", 1, 0x514E28B7},
                    MurmurCase{"", 0xFFFFFFFF, 0x81F16F39}, MurmurCase{std::string(4, '\0'), 0, 0x2362F9DE},
                    MurmurCase{"aaaa", 0x9747B28C, 0x5A97808A}, MurmurCase{"aaa", 0x9747B28C, 0x283E0130},
                    MurmurCase{"aa", 0x9747B28C, 0x5D211726}, MurmurCase{"a", 0x9747B28C, 0x7FA09EA6},
                    MurmurCase{"abcd", 0x9747B28C, 0xF0478627}, MurmurCase{"abc", 0x9747B28C, 0xC84A62DD},
                    MurmurCase{"ab", 0x9747B28C, 0x74875592}, MurmurCase{"Hello, world!", 0x9747B28C, 0x24884CBA},
                    MurmurCase{"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
                    MurmurCase{"\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80", 0x9747B28C,
                               0xD58063C1},
                    MurmurCase{"abc", 0, 0xB3DD93FA}, MurmurCase{"Hello, world!", 1234, 0xFAF6CDB3}));

TEST(HashMurmurString, StringHashIsSeedZeroWithoutTerminator) {
    EXPECT_EQ(String_Hash(""), 0u);
    EXPECT_EQ(String_Hash("abc"), 0xB3DD93FAu);
    EXPECT_EQ(String_Hash("abc"), MurmurHash3("abc", 3, 0));
}

TEST(HashMurmurString, UnalignedInputHashesTheSame) {
    // The aligned buffer makes buffer + 1 an odd address. The 13 bytes from there are the text
    // without its leading space, so the result must equal the table's entry for it.
    alignas(8) char buffer[32] = " Hello, world!";
    EXPECT_EQ(MurmurHash3(buffer + 1, 13, 0x9747B28C), 0x24884CBAu);
}
