// The MD5 message digest (RFC 1321). The caller owns the context; the digest is left in
// its `digest` bytes by MD5_Final.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t count[2]; // message length in bits, low word first
    uint32_t state[4]; // A, B, C, D
    unsigned char buffer[64];
    unsigned char digest[16];
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* data, size_t length);
// Pads, appends the bit length and stores the digest; the context must be re-initialised
// before it is used for another message.
void MD5_Final(MD5Context* context);
// Processes one 64-byte block into `state`.
void MD5_Transform(uint32_t state[4], const unsigned char block[64]);
