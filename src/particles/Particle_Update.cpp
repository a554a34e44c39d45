// The update of a system: ageing with death and step spawns, motion, appearance, streams.
#include "core/Error_Runtime.h"
#include "particles/Particle_Random.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "world/Frame_Diagnostics.h"
#include "world/Step_Main.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kUpdateRadiansPerDegree = 3.14159265358979323846 / 180.0;

// How many particles a spawn setting gives this time: n itself when positive, for -n one
// particle with a chance of 1 in n (one draw), else none.
int32_t SpawnCount(int32_t number) {
    if (number >= 0) return number;
    const double r = Particle_RandomReal(1.0) * -static_cast<double>(number);
    return static_cast<int64_t>(r) == 0 ? 1 : 0;
}

// Pass 1. The count is read again every round: particles spawned here are appended and are
// aged, tested and allowed to spawn in the same pass, down to PARTICLE_SPAWN_GENERATIONS
// generations. The survivors then move to the front in their order; the array keeps its
// capacity.
void AgeParticles(int32_t systemIndex, ParticleSystem& system) {
    std::vector<Particle>& particles = system.particles;
    const size_t existing = particles.size();
    // The generation of every particle spawned in this pass, by index - existing.
    static std::vector<uint8_t> generations;
    generations.clear();
    auto spawn = [&](float x, float y, int32_t type, int32_t number, uint8_t generation) {
        ParticleSystem_CreateParticles(systemIndex, x, y, type, number);
        generations.resize(particles.size() - existing, static_cast<uint8_t>(generation + 1));
    };
    for (size_t i = 0; i < particles.size(); ++i) {
        // Spawning appends to the array, so the particle is only read before a spawn.
        Particle& particle = particles[i];
        ParticleType* type = ParticleType_Get(particle.type);
        const uint8_t generation = i < existing ? 0 : generations[i - existing];
        const bool maySpawn = type != nullptr && generation < PARTICLE_SPAWN_GENERATIONS;
        ++particle.age;
        const float x = particle.x, y = particle.y;
        if (particle.age >= particle.life) {
            particle.alive = false;
            if (type == nullptr) continue;
            const int32_t number = SpawnCount(type->deathNumber);
            if (number > 0 && maySpawn) spawn(x, y, type->deathType, number, generation);
            continue;
        }
        if (type == nullptr) continue;
        const int32_t number = SpawnCount(type->stepNumber);
        if (number <= 0) continue;
        if (type->stepType == particle.type) {
            // Reported once per step setting: a report per particle and update would bury the game
            // under error reports while the particles live on.
            if (!type->selfSpawnReported) {
                type->selfSpawnReported = true;
                Error_ReportRuntime("Error: a particle cannot spawn another of the same type", false);
            }
            continue;
        }
        if (maySpawn) spawn(x, y, type->stepType, number, generation);
    }
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        if (particles[i].alive) particles[kept++] = particles[i];
    }
    particles.resize(kept);
}

// The unit vector of a type's gravity direction, worked out once for a run of particles of the
// same type.
struct GravityVector {
    const ParticleType* type = nullptr;
    float direction = 0;
    double c = 0, s = 0;
    void For(const ParticleType& t) {
        if (type == &t && direction == t.gravityDirection) return;
        type = &t;
        direction = t.gravityDirection;
        const double radians = direction * kUpdateRadiansPerDegree;
        c = std::cos(radians);
        s = std::sin(radians);
    }
};

// Pass 2: speed, direction and angle increases, gravity, then the wiggled move.
void MoveParticle(Particle& p, const ParticleType& t, GravityVector& gravity) {
    p.speed += t.speedIncrease;
    if (p.speed < 0) p.speed = 0;
    p.direction += t.directionIncrease;
    p.angle += t.orientationIncrease;
    if (t.gravityAmount != 0) {
        const double direction = p.direction * kUpdateRadiansPerDegree;
        gravity.For(t);
        const double vx = p.speed * std::cos(direction) + t.gravityAmount * gravity.c;
        const double vy = -p.speed * std::sin(direction) - t.gravityAmount * gravity.s;
        p.speed = static_cast<float>(std::sqrt(vx * vx + vy * vy));
        if (vx != 0) {
            const double a = std::atan2(vy, vx) / kUpdateRadiansPerDegree;
            p.direction = static_cast<float>(a <= 0 ? -a : 360 - a);
        } else {
            p.direction = vy > 0 ? 270.0f : vy < 0 ? 90.0f : 0.0f;
        }
        p.direction -= std::floor(p.direction / 360.0f) * 360.0f;
    }
    const float w1 = Particle_Triangle((static_cast<int64_t>(p.age) + 3 * static_cast<int64_t>(p.seed)) % 24, 24);
    const float w2 = Particle_Triangle((static_cast<int64_t>(p.age) + 4 * static_cast<int64_t>(p.seed)) % 20, 20);
    const double d = (p.direction + t.directionWiggle * w1) * kUpdateRadiansPerDegree;
    const double s = p.speed + t.speedWiggle * w2;
    p.x = static_cast<float>(p.x + std::cos(d) * s);
    p.y = static_cast<float>(p.y - std::sin(d) * s);
}

// Pass 3: size, colour for the age, and alpha through its three points.
void UpdateAppearance(Particle& p, const ParticleType& t) {
    p.size += t.sizeIncrease;
    if (p.size < 0) p.size = 0;
    Particle_SetColorFromType(p, t);
    if (p.life > 0) {
        const float f = 2 * static_cast<float>(p.age) / static_cast<float>(p.life);
        p.alpha = f < 1 ? (1 - f) * t.alpha[0] + f * t.alpha[1] : (2 - f) * t.alpha[1] + (f - 1) * t.alpha[2];
    } else {
        p.alpha = t.alpha[1];
    }
}

} // namespace

void ParticleSystem_Update(int32_t systemIndex) {
    ParticleSystem* system = ParticleSystem_Get(systemIndex);
    if (system == nullptr) return;
    AgeParticles(systemIndex, *system);
    // Motion and appearance draw no random numbers and each particle's depend only on itself, so
    // the two passes are made together, particle by particle.
    GravityVector gravity;
    for (Particle& particle : system->particles) {
        const ParticleType* type = ParticleType_Get(particle.type);
        if (type == nullptr) continue;
        MoveParticle(particle, *type, gravity);
        UpdateAppearance(particle, *type);
    }
    // Streams: the emitter array does not change while bursts create particles.
    for (size_t e = 0; e < system->emitters.size(); ++e) {
        const ParticleEmitter emitter = system->emitters[e];
        if (emitter.used && emitter.streamNumber != 0) {
            ParticleEmitter_Burst(systemIndex, static_cast<int32_t>(e), emitter.streamType, emitter.streamNumber);
        }
    }
}

void ParticleSystem_UpdateAll() {
    FrameProfileScope profile(PROFILE_PARTICLE_SYSTEM_UPDATE_ALL);
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const ParticleSystem* system = ParticleSystem_Get(i);
        if (system != nullptr && system->automaticUpdate) ParticleSystem_Update(i);
    }
}
