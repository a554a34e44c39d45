// SHA-1 message digest (FIPS 180-1). The context lives in the caller's frame; nothing is
// allocated. Callers print the five hash words with "%08x" each: 40 lower-case hex digits.
#pragma once

#include <cstddef>
#include <cstdint>

struct SHA1Context {
    uint32_t hash[5];    // intermediate hash; the digest once finished
    uint32_t lengthLow;  // message length in bits, low word
    uint32_t lengthHigh; // message length in bits, high word
    uint8_t block[64];   // the message block being filled
    int32_t blockIndex;  // bytes in the block (0..63)
    int32_t computed;    // set once the digest has been finished
    int32_t corrupted;   // set when input came after finishing or the length overflowed
};

constexpr int kSHA1TextSize = 45; // 40 digits, a terminator and room to spare

void SHA1_Init(SHA1Context* context);
// Input after SHA1_Final, or past 2^64 bits, marks the context corrupted instead.
void SHA1_Update(SHA1Context* context, const uint8_t* bytes, size_t count);
// 1 on success (again 1 when already finished), 0 for a corrupted context.
int SHA1_Final(SHA1Context* context);
// Processes the full 64-byte block and empties it.
void SHA1_Transform(SHA1Context* context);
// Writes the hash words as 40 lower-case hex digits and a terminator.
void SHA1_ToText(const SHA1Context* context, char (&text)[kSHA1TextSize]);
