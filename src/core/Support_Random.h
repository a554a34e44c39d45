// The runner's random generator: a WELL512-style generator on 16 words with a mixing mask.
// Every random built-in, the particle code and the effects draw from it, so replays depend on
// each step being exactly this one. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t kRandomMask = 0xDA442D24u;
constexpr uint32_t kRandomMaskOld = 0xDA442D20u;

// Stores the seed and refills the state from it; the index goes back to 0.
void Random_SetSeed(uint32_t seed);
// The last seed given (the process starts with seed 0).
uint32_t Random_GetSeed();
// Mask 0xDA442D20 when `useOld`, else 0xDA442D24 (the initial mask).
void Random_UseOldVersion(bool useOld);
uint32_t Random_GetMask();
// The whole generator state (for hashes of the world's state): the 16 words, the index of the
// next word, the seed and the mask.
struct RandomStateView {
    uint32_t words[16];
    uint32_t index;
    uint32_t seed;
    uint32_t mask;
};
RandomStateView Random_GetState();

// The next output.
uint32_t Random_Next();
// Next output x 2^-32, times x unless x is exactly 1: in [0, x) for positive x.
double Random_Real(double x);
// The next output modulo |n|, as unsigned numbers; 0 for n = 0 (no draw is made then).
uint32_t Random_Int(int32_t n);
