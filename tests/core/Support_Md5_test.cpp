/*
 * Checks the MD5 routines against known digests. Each case drives a context through MD5_Init, one
 * or more MD5_Update calls and MD5_Final, then reads the 16-byte digest field as lowercase hex.
 * The cases cover whole messages, lengths at the padding edges, one message split at every
 * possible point, and a long stream fed in thousand-byte pieces.
 */
#include "core/Support_Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Each byte becomes two hex digits. The size of 3 leaves snprintf room for its terminator, so
// after the sixteenth byte the 33-byte buffer ends null-terminated.
std::string Hex(const unsigned char digest[16]) {
    char text[33];
    for (int i = 0; i < 16; ++i) std::snprintf(text + i * 2, 3, "%02x", digest[i]);
    return text;
}

// Hashes the whole buffer in a single update, as the reference that the split and streamed tests
// must match.
std::string DigestOf(const void* data, size_t length) {
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, data, length);
    MD5_Final(&context);
    return Hex(context.digest);
}

// The test suite of RFC 1321, appendix A.5.
struct Md5Case {
    const char* text;
    const char* digest;
};
const Md5Case kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};
} // namespace

TEST(SupportMd5, Rfc1321Suite) {
    for (const Md5Case& c : kSuite) EXPECT_EQ(DigestOf(c.text, std::strlen(c.text)), c.digest) << '"' << c.text << '"';
}

TEST(SupportMd5, PaddingBoundaries) {
    // 55, 56 and 64 bytes put the length in the same block, force an extra block, or start a
    // fresh one. Digests of that many 'a' characters.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        EXPECT_EQ(DigestOf(text.data(), text.size()), c.digest) << c.length;
    }
}

// Splits the 80-digit case at every cut from 0 to its full length, including an empty first or
// last piece. Data buffered across calls must give the same digest as one call.
TEST(SupportMd5, UpdateInPiecesMatchesOneCall) {
    const char* text = kSuite[6].text;
    const size_t length = std::strlen(text);
    for (size_t cut = 0; cut <= length; ++cut) {
        MD5Context context;
        MD5_Init(&context);
        MD5_Update(&context, text, cut);
        MD5_Update(&context, text + cut, length - cut);
        MD5_Final(&context);
        EXPECT_EQ(Hex(context.digest), kSuite[6].digest) << "cut at " << cut;
    }
}

// A thousand updates of 1000 bytes each hash a million 'a' characters without ever building that
// string.
TEST(SupportMd5, MillionCharacters) {
    const std::string block(1000, 'a');
    MD5Context context;
    MD5_Init(&context);
    for (int i = 0; i < 1000; ++i) MD5_Update(&context, block.data(), block.size());
    MD5_Final(&context);
    EXPECT_EQ(Hex(context.digest), "7707d6ae4e027c70eea2a935c2296f21");
}
