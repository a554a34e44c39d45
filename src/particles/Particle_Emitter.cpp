// Emitters of a system, their bursts over a region, and the random ranges of the emitters and
// of particle birth.
#include "core/Console_Output.h"
#include "particles/Particle_Random.h"
#include "particles/Particle_System.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The emitter at a valid index (used or not), or null.
ParticleEmitter* EmitterSlot(ParticleSystem* system, int32_t emitter) {
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (system == nullptr || emitter < 0 || static_cast<size_t>(emitter) >= system->emitters.size()) return nullptr;
    // Points into the vector, so it must not be kept across a ParticleEmitter_Create or
    // ParticleEmitter_DestroyAll on the same system.
    return &system->emitters[static_cast<size_t>(emitter)];
}

ParticleEmitter* UsedEmitter(int32_t system, int32_t emitter) {
    ParticleEmitter* slot = EmitterSlot(ParticleSystem_Get(system), emitter);
    return slot != nullptr && slot->used ? slot : nullptr;
}

// x in [-3, 3) drawn with the weight of a normal curve: a candidate and an acceptance draw per
// attempt.
float GaussianOffset() {
    float x;
    do {
        // Maps a draw from 0 to 1 onto -3 to 3. The loop then keeps it with probability exp(-x * x
        // / 2): certain at 0, about 0.14 at 2.
        x = static_cast<float>((Particle_RandomReal(1.0) - 0.5) * 6.0);
    } while (!(Particle_RandomReal(1.0) < std::exp(-x * x / 2.0f)));
    return x;
}

bool Rejected(int32_t shape, float u, float v) {
    if (shape == PS_SHAPE_ELLIPSE) return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) > 0.25f;
    if (shape == PS_SHAPE_DIAMOND) return std::fabs(u - 0.5f) + std::fabs(v - 0.5f) > 0.5f;
    return false;
}

} // namespace

float Particle_RandomRange(float min, float max, int32_t distribution) {
    const float range = max - min;
    // An empty or reversed range gives min without using up a random number. Written as a
    // negation, the test also catches a NaN range.
    if (!(range > 0)) return min;
    constexpr float kSixth = 1.0f / 6.0f;
    float value;
    if (distribution == PS_DISTR_GAUSSIAN) {
        value = min + range * (GaussianOffset() + 3) * kSixth;
    } else if (distribution == PS_DISTR_INVGAUSSIAN) {
        float x = GaussianOffset();
        // Moves the lower half of the curve to the top, so the likeliest values sit at the two
        // ends: 0.5 stays near the minimum at 0.5 / 6, while -0.5 becomes 5.5 and lands near the
        // maximum.
        if (x < 0) x += 6;
        value = min + range * x * kSixth;
    } else {
        value = static_cast<float>(min + Particle_RandomReal(1.0) * range);
    }
    // A draw just below 1 can round up to the maximum in single precision; the range never
    // gives its maximum (a life range of 30 to 40 gives 30 to 39).
    return value < max ? value : std::nextafter(max, min);
}

int32_t ParticleEmitter_Create(int32_t systemIndex) {
    ParticleSystem* system = ParticleSystem_Get(systemIndex);
    if (system == nullptr) return -1;
    std::vector<ParticleEmitter>& emitters = system->emitters;
    auto free = std::find_if(emitters.begin(), emitters.end(), [](const ParticleEmitter& e) { return !e.used; });
    // Taken before the vector grows, since growing can invalidate the iterator.
    size_t index = static_cast<size_t>(free - emitters.begin());
    if (free == emitters.end()) {
        emitters.reserve(emitters.size() + 1);
        emitters.emplace_back();
    }
    // Clears what an earlier emitter left in a reused slot.
    emitters[index] = ParticleEmitter{};
    emitters[index].used = true;
    return static_cast<int32_t>(index);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    // The slot stays in place, so the indices of the other emitters do not shift;
    // ParticleEmitter_Create can hand it out again.
    if (ParticleEmitter* e = UsedEmitter(system, emitter)) e->used = false;
}

void ParticleEmitter_DestroyAll(int32_t systemIndex) {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Numbering then starts again from 0.
    if (ParticleSystem* system = ParticleSystem_Get(systemIndex)) std::vector<ParticleEmitter>().swap(system->emitters);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) {
    return UsedEmitter(system, emitter) != nullptr;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    ParticleEmitter* e = UsedEmitter(system, emitter);
    if (e == nullptr) return;
    *e = ParticleEmitter{};
    // The reset above overwrote this flag along with the settings.
    e->used = true;
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution) {
    ParticleEmitter* e = UsedEmitter(system, emitter);
    if (e == nullptr) return;
    // The bounds are stored in the order given. A minimum above its maximum still works, as the
    // burst interpolates from one to the other.
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_SetStream(int32_t systemIndex, int32_t emitter, int32_t type, int32_t number) {
    ParticleSystem* system = ParticleSystem_Get(systemIndex);
    if (system == nullptr) {
        g_DebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    ParticleEmitter* e = EmitterSlot(system, emitter);
    if (e == nullptr) {
        g_DebugConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    e->streamType = type;
    e->streamNumber = number;
}

void ParticleEmitter_Burst(int32_t systemIndex, int32_t emitter, int32_t type, int32_t number) {
    ParticleSystem* system = ParticleSystem_Get(systemIndex);
    const ParticleEmitter* used = UsedEmitter(systemIndex, emitter);
    if (used == nullptr) return;
    const ParticleEmitter e = *used; // the settings the whole burst uses
    if (number < 0) {
        // A negative number is a chance: -5 makes one particle when a draw from RandomInt(5) is 0,
        // and none otherwise. INT32_MIN is passed unchanged because its negation would overflow.
        if (Particle_RandomInt(number == INT32_MIN ? number : -number) != 0) return;
        number = 1;
    }
    if (number == 0) return;
    const int32_t count = static_cast<int32_t>(system->particles.size());
    // Cuts the burst to the room left under the limit; in a full system this gives 0 and the loop
    // makes nothing.
    number = std::min(number, PARTICLE_SYSTEM_LIMIT - count);
    // Makes room for the whole burst at once, so the vector need not grow repeatedly inside the
    // loop.
    if (system->particles.capacity() <= static_cast<size_t>(count) + static_cast<size_t>(number)) {
        system->particles.reserve(static_cast<size_t>(count) + static_cast<size_t>(number));
    }
    for (int32_t i = 0; i < number; ++i) {
        float u, v;
        do {
            u = Particle_RandomRange(0, 1, e.distribution);
            v = Particle_RandomRange(0, 1, e.distribution);
            if (e.distribution == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE) {
                // One coordinate keeps its edge-heavy value, the other is even: particles gather
                // along the region's border rather than in its corners.
                if (Particle_RandomReal(1.0) < 0.5) {
                    u = static_cast<float>(Particle_RandomReal(1.0));
                } else {
                    v = static_cast<float>(Particle_RandomReal(1.0));
                }
            }
        } while (Rejected(e.shape, u, v));
        const float x = e.xmin + (e.xmax - e.xmin) * u;
        // A line uses u for both axes, which keeps its points on the segment from (xmin, ymin) to
        // (xmax, ymax). In a region of 0..100 by 0..40, u = 0.25 gives (25, 10).
        const float y = e.ymin + (e.ymax - e.ymin) * (e.shape == PS_SHAPE_LINE ? u : v);
        ParticleSystem_CreateParticles(systemIndex, x, y, type, 1);
    }
}
