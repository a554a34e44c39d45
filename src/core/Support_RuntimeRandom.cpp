/*
 * Keeps one 32-bit state that each draw advances by the linear congruential step, answering bits
 * 16 to 30 of the new state.
 */
#include "core/Support_RuntimeRandom.h"

namespace {
uint32_t s_state = 1;
} // namespace

void RuntimeRandom_Seed(uint32_t seed) {
    s_state = seed;
}

int32_t RuntimeRandom_Next() {
    s_state = s_state * 214013u + 2531011u;
    return static_cast<int32_t>((s_state >> 16) & RUNTIME_RANDOM_MAX);
}
