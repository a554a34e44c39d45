/*
 * Checks SHA-1 digests against known values and pins down how a context behaves when it is used
 * out of order or overflows. The normal path is init, any number of updates, final, then
 * conversion to lower-case hex text. Final returns 1 for a usable digest and 0 once the context is
 * marked corrupted. The conversion to text does not report that state, so a caller has to look at
 * the result of Final.
 */
#include "ds/Digest_Sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Feeds the message repeat times into one context, which gives the digest of the joined text
// without building it. The check on Final is an EXPECT because the fatal ASSERT macros cannot be
// used in a function that returns a value.
std::string DigestOf(const std::string& message, size_t repeat = 1) {
    SHA1Context context;
    SHA1_Init(&context);
    for (size_t i = 0; i < repeat; ++i) {
        SHA1_Update(&context, reinterpret_cast<const uint8_t*>(message.data()), message.size());
    }
    EXPECT_EQ(SHA1_Final(&context), 1);
    char text[kSHA1TextSize];
    SHA1_ToText(&context, text);
    return text;
}

struct Sha1Vector {
    const char* message;
    size_t repeat;
    const char* digest;
};

// The FIPS 180 examples, the empty message, and the block-boundary lengths around the
// 55/56-byte padding split.
const Sha1Vector kVectors[] = {
    {"", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"a", 55, "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
    {"a", 56, "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
    {"a", 64, "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
};
} // namespace

// The padding needs one marker byte and an eight-byte length. With 55 bytes that makes exactly one
// 64-byte block; with 56 it spills into a second.
TEST(Sha1, StandardVectors) {
    for (const Sha1Vector& vector : kVectors) {
        EXPECT_EQ(DigestOf(vector.message, vector.repeat), vector.digest) << vector.message << " x" << vector.repeat;
    }
}

TEST(Sha1, SplitUpdatesMatchOneUpdate) {
    const std::string message = "The quick brown fox jumps over the lazy dog, twice over, for length";
    SHA1Context context;
    SHA1_Init(&context);
    // The message has 67 bytes, so feeding it one byte at a time fills a whole 64-byte block and
    // leaves three bytes for the next.
    for (char c : message) SHA1_Update(&context, reinterpret_cast<const uint8_t*>(&c), 1);
    SHA1_Final(&context);
    char text[kSHA1TextSize];
    SHA1_ToText(&context, text);
    EXPECT_EQ(std::string(text), DigestOf(message));
}

TEST(Sha1, UpdateAfterFinalCorruptsAndFinalAgainIsStable) {
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    ASSERT_EQ(SHA1_Final(&context), 1);
    EXPECT_EQ(SHA1_Final(&context), 1) << "a second Final changes nothing";
    char text[kSHA1TextSize];
    SHA1_ToText(&context, text);
    EXPECT_STREQ(text, "a9993e364706816aba3e25717850c26c9cd0d89d");

    // Adding data after Final marks the context corrupted and makes Final return 0, yet the text
    // is still the digest of "abc".
    SHA1_Update(&context, reinterpret_cast<const uint8_t*>("d"), 1);
    EXPECT_EQ(context.corrupted, 1);
    EXPECT_EQ(SHA1_Final(&context), 0);
    SHA1_ToText(&context, text);
    EXPECT_STREQ(text, "a9993e364706816aba3e25717850c26c9cd0d89d") << "words left as they were";
}

TEST(Sha1, EmptyUpdateAfterFinalDoesNotCorrupt) {
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Final(&context);
    // With length 0 the null pointer is accepted and the finished context stays valid.
    SHA1_Update(&context, nullptr, 0);
    EXPECT_EQ(context.corrupted, 0);
}

TEST(Sha1, BitLengthOverflowCorrupts) {
    SHA1Context context;
    SHA1_Init(&context);
    // The two words together hold the length in bits, here 2^64 - 8. One more byte adds 8 bits and
    // wraps the counter to 0. Setting the fields directly avoids hashing that much data.
    context.lengthLow = 0xFFFFFFF8u;
    context.lengthHigh = 0xFFFFFFFFu;
    SHA1_Update(&context, reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_EQ(context.corrupted, 1);
    EXPECT_EQ(SHA1_Final(&context), 0);
}
