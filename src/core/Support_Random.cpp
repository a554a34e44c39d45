/*
 * Keeps one shared generator state and draws 32-bit numbers from it. Seeding expands a single
 * number into the 16 words, and each draw then rewrites two of them and moves the index. The real
 * and integer forms scale or reduce one such draw. The mask sits beside the words but is not part
 * of seeding, so a chosen mask outlasts a reseed.
 */
#include "core/Support_Random.h"

namespace {
struct RandomState {
    uint32_t state[16];
    uint32_t index;
    uint32_t seed;
    uint32_t mask;
};

// x runs through the run-time library's linear congruential step: 32-bit wrap-around, an
// arithmetic shift right by 16 (the sign bit copied in), then the low 31 bits.
constexpr void FillState(RandomState& r, uint32_t seed) {
    r.seed = seed;
    uint32_t x = seed;
    for (uint32_t& word : r.state) {
        // The product is taken unsigned so that it wraps; only the shift needs the signed type.
        // Seed 0 gives 2531011 >> 16 = 38, and 38 gives 10663505 >> 16 = 162.
        const auto step = static_cast<int32_t>(x * 214013u + 2531011u);
        x = static_cast<uint32_t>(step >> 16) & 0x7FFFFFFFu;
        word = x;
    }
    r.index = 0;
}

constexpr RandomState SeededWithZero() {
    RandomState r{};
    FillState(r, 0);
    r.mask = kRandomMask;
    return r;
}

// Valid from the first instruction: the process starts as if seeded with 0.
RandomState g_Random = SeededWithZero();
} // namespace

void Random_SetSeed(uint32_t seed) {
    FillState(g_Random, seed);
}

uint32_t Random_GetSeed() {
    return g_Random.seed;
}

RandomStateView Random_GetState() {
    RandomStateView view{};
    for (int i = 0; i < 16; ++i) view.words[i] = g_Random.state[i];
    view.index = g_Random.index;
    view.seed = g_Random.seed;
    view.mask = g_Random.mask;
    return view;
}

void Random_UseOldVersion(bool useOld) {
    g_Random.mask = useOld ? kRandomMaskOld : kRandomMask;
}

uint32_t Random_GetMask() {
    return g_Random.mask;
}

uint32_t Random_Next() {
    uint32_t* s = g_Random.state;
    uint32_t i = g_Random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    const uint32_t d = a ^ ((a << 5) & g_Random.mask);
    // The index walks backwards round the ring, from 0 to 15.
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_Random.index = i;
    return s[i];
}

double Random_Real(double x) {
    const double unit = static_cast<double>(Random_Next()) * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

uint32_t Random_Int(int32_t n) {
    if (n == 0) return 0;
    // Negating as unsigned also covers INT32_MIN, whose magnitude is 2147483648.
    const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return Random_Next() % magnitude;
}
