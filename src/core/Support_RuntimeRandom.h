// The C run-time library's random generator as the program's own function: a 32-bit state
// that each draw advances as state * 214013 + 2531011 (modulo 2^32), yielding
// (state >> 16) & 0x7FFF, a value from 0 to 32767. Game preparation and every restart seed it
// with 2101988; the script-object library's Math.random draws from it. It is separate from the
// runner's own generator (Support_Random.h), which only the random built-ins seed.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t RUNTIME_RANDOM_MAX = 0x7FFF;
// The seed of game preparation and of every restart.
constexpr uint32_t RUNTIME_RANDOM_GAME_SEED = 2101988;

// Sets the state (the process starts with the state 1, as the C library does).
void RuntimeRandom_Seed(uint32_t seed);
// The next value, 0..RUNTIME_RANDOM_MAX.
int32_t RuntimeRandom_Next();
