/*
 * Computes an MD5 digest over data that may arrive in pieces. MD5_Init comes first, then any
 * number of MD5_Update calls, then one MD5_Final, which leaves the result in the context's digest.
 * The bit count does double duty: it is the length hashed at the end and also tells how full the
 * 64-byte buffer is. MD5_Final pads through MD5_Update and so changes count and state; call
 * MD5_Init before reusing the context.
 */
#include "core/Support_Md5.h"

#include <cstring>

namespace {
// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Left-rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t SupportMd5RotateLeft(uint32_t x, int n) {
    // n must lie in 1..31, since a shift by 32 is undefined; kShift holds 4 to 23.
    return (x << n) | (x >> (32 - n));
}

void StoreLittleEndian(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}
} // namespace

void MD5_Init(MD5Context* context) {
    context->count[0] = 0;
    context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof(context->buffer));
    std::memset(context->digest, 0, sizeof(context->digest));
}

void MD5_Transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Assembled byte by byte, so the block needs no alignment and the machine's byte order
        // does not matter.
        x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) | (uint32_t(block[i * 4 + 2]) << 16) |
               (uint32_t(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int word;
        // Each round mixes with its own function and visits all 16 words in its own order: round 1
        // starts with words 1, 6, 11, round 2 with 5, 8, 11 and round 3 with 0, 7, 14.
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            word = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) & 15;
            break;
        }
        const uint32_t rotated = SupportMd5RotateLeft(a + f + kSine[i] + x[word], kShift[round][i & 3]);
        // The order matters: c must take the old b before b is changed.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5_Update(MD5Context* context, const void* data, size_t length) {
    if (data == nullptr || length == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Must be read before the count is advanced. After 100 bytes the count is 800 bits, and 100 &
    // 63 gives 36 bytes waiting.
    size_t used = (context->count[0] >> 3) & 63;

    // The bit count is a 64-bit number kept as two words; it wraps as RFC 1321 allows.
    const uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);

    size_t offset = 0;
    if (used != 0) {
        const size_t room = 64 - used;
        // An exact fit is not stored but hashed at once: with 60 bytes waiting, 4 more complete
        // the block. The buffer therefore never holds 64 waiting bytes between calls.
        if (length < room) {
            std::memcpy(context->buffer + used, bytes, length);
            return;
        }
        std::memcpy(context->buffer + used, bytes, room);
        MD5_Transform(context->state, context->buffer);
        offset = room;
    }
    // Whole blocks are hashed straight from the input without passing through the buffer.
    for (; offset + 64 <= length; offset += 64) MD5_Transform(context->state, bytes + offset);
    // The 0 to 63 bytes left over wait at the buffer's start; 130 bytes into an empty buffer leave
    // 2.
    std::memcpy(context->buffer, bytes + offset, length - offset);
}

void MD5_Final(MD5Context* context) {
    unsigned char lengthBytes[8];
    // Saved before padding, because the MD5_Update calls below add the padding to the count.
    StoreLittleEndian(lengthBytes, context->count[0]);
    StoreLittleEndian(lengthBytes + 4, context->count[1]);

    // Pad with 0x80 then zeros up to 56 bytes mod 64, then the original bit length.
    static const unsigned char kPadding[64] = {0x80};
    const size_t used = (context->count[0] >> 3) & 63;
    // With 3 bytes waiting, 53 of padding reach 56; with 60 waiting the length no longer fits, so
    // 60 more reach 120 and a second block is used. The largest case, 56 waiting, takes all 64
    // bytes of kPadding.
    const size_t padLength = used < 56 ? 56 - used : 120 - used;
    MD5_Update(context, kPadding, padLength);
    // These 8 bytes end exactly on a block boundary, so the last transform has run before the
    // state is stored as the digest.
    MD5_Update(context, lengthBytes, 8);

    for (int i = 0; i < 4; ++i) StoreLittleEndian(context->digest + i * 4, context->state[i]);
}
