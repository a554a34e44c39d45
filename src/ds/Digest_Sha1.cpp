/*
 * Computes a SHA-1 digest step by step, with the running state held in a context the caller
 * supplies. SHA1_Init comes first, then the SHA1_Update calls, then SHA1_Final; the hash words are
 * the digest only once that has returned 1. Input collects in the 64-byte block, which is mixed
 * into the hash and emptied when full, and the padding at the end goes through the same step.
 */
#include "ds/Digest_Sha1.h"

#include <cstdio>

namespace {
// bits must lie in 1..31, since shifting a 32-bit value by 32 is undefined; the calls here use 1,
// 5 and 30.
uint32_t RotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// Padding: 0x80, zeros up to byte 56 (an extra block when more than 55 bytes were waiting),
// then the 64-bit bit length, big-endian, high word first.
void SHA1_Pad(SHA1Context* context) {
    context->block[context->blockIndex++] = 0x80;
    // With 55 bytes waiting the index is now 56 and the eight length bytes just fit. With 56
    // waiting it is 57, so this block is zero-filled and processed, and the length goes into a
    // second one.
    if (context->blockIndex > 56) {
        while (context->blockIndex < 64) context->block[context->blockIndex++] = 0;
        SHA1_Transform(context);
    }
    while (context->blockIndex < 56) context->block[context->blockIndex++] = 0;
    const uint32_t words[2] = {context->lengthHigh, context->lengthLow};
    for (int w = 0; w < 2; ++w) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            context->block[context->blockIndex++] = static_cast<uint8_t>(words[w] >> shift);
        }
    }
    SHA1_Transform(context);
}
} // namespace

void SHA1_Init(SHA1Context* context) {
    context->hash[0] = 0x67452301u;
    context->hash[1] = 0xEFCDAB89u;
    context->hash[2] = 0x98BADCFEu;
    context->hash[3] = 0x10325476u;
    context->hash[4] = 0xC3D2E1F0u;
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->blockIndex = 0;
    context->computed = 0;
    context->corrupted = 0;
}

void SHA1_Update(SHA1Context* context, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    // Late input leaves the hash words alone but makes a following SHA1_Final return 0.
    if (context->computed || context->corrupted) {
        context->corrupted = 1;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        context->block[context->blockIndex++] = bytes[i];
        context->lengthLow += 8;
        // The low word grows by 8 per byte, so it wraps to exactly 0 after 2^29 bytes and carries
        // into the high word.
        if (context->lengthLow == 0) {
            context->lengthHigh += 1;
            if (context->lengthHigh == 0) {
                context->corrupted = 1;
                return;
            }
        }
        if (context->blockIndex == 64) SHA1_Transform(context);
    }
}

int SHA1_Final(SHA1Context* context) {
    if (context->corrupted) return 0;
    if (!context->computed) {
        // Padding changes both block and hash, so it must run once; the computed flag lets a
        // repeated call keep the digest.
        SHA1_Pad(context);
        context->computed = 1;
    }
    return 1;
}

void SHA1_Transform(SHA1Context* context) {
    static constexpr uint32_t kRoundConstants[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t schedule[80];
    for (int t = 0; t < 16; ++t) {
        schedule[t] = static_cast<uint32_t>(context->block[t * 4]) << 24 |
                      static_cast<uint32_t>(context->block[t * 4 + 1]) << 16 |
                      static_cast<uint32_t>(context->block[t * 4 + 2]) << 8 |
                      static_cast<uint32_t>(context->block[t * 4 + 3]);
    }
    for (int t = 16; t < 80; ++t) {
        schedule[t] = RotateLeft(schedule[t - 3] ^ schedule[t - 8] ^ schedule[t - 14] ^ schedule[t - 16], 1);
    }
    uint32_t a = context->hash[0], b = context->hash[1], c = context->hash[2];
    uint32_t d = context->hash[3], e = context->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t mix;
        if (t < 20)
            mix = (b & c) | (~b & d);
        else if (t < 40)
            mix = b ^ c ^ d;
        else if (t < 60)
            mix = (b & c) | (b & d) | (c & d);
        else
            mix = b ^ c ^ d;
        // Integer division gives one constant to 20 rounds: t = 39 picks index 1, t = 40 picks
        // index 2.
        const uint32_t next = RotateLeft(a, 5) + mix + e + schedule[t] + kRoundConstants[t / 20];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    context->hash[0] += a;
    context->hash[1] += b;
    context->hash[2] += c;
    context->hash[3] += d;
    context->hash[4] += e;
    context->blockIndex = 0;
}

void SHA1_ToText(const SHA1Context* context, char (&text)[kSHA1TextSize]) {
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x%08x", context->hash[0], context->hash[1], context->hash[2],
                  context->hash[3], context->hash[4]);
}
