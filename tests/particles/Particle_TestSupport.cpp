/*
 * Gives each particle test the same empty starting state and a random source that is scripted and
 * logged. The fixture's set-up clears the tables, layer hooks and error state first and installs
 * the recorder last, while the tear-down takes the recorder out before it clears them again. The
 * two draw callbacks are static, so they reach the log and the queues through the one shared
 * instance.
 */
#include "particles/Particle_TestSupport.h"

#include "particles/Particle_Effects.h"
#include "particles/Particles_Hooks.h"

#include <cstdlib>

RecordingRandom& RecordingRandom::Get() {
    static RecordingRandom instance;
    return instance;
}

void RecordingRandom::Install() {
    Reset();
    Particle_SetRandomSource({Real, Int});
}

void RecordingRandom::Remove() {
    Particle_SetRandomSource({});
    Reset();
}

void RecordingRandom::Reset() {
    log.clear();
    reals_.clear();
    ints_.clear();
    defaultFraction = 0.0;
    defaultInt = 0;
}

double RecordingRandom::Real(double x) {
    RecordingRandom& r = Get();
    char line[64];
    std::snprintf(line, sizeof line, "real %g", x);
    r.log.emplace_back(line);
    double f = r.defaultFraction;
    if (!r.reals_.empty()) {
        f = r.reals_.front();
        r.reals_.pop_front();
    }
    return f * x;
}

uint32_t RecordingRandom::Int(int32_t n) {
    // Returns before the log and the queue are touched, so a range of 0 uses up no queued value
    // and never reaches the modulo.
    if (n == 0) return 0;
    RecordingRandom& r = Get();
    char line[64];
    std::snprintf(line, sizeof line, "int %d", n);
    r.log.emplace_back(line);
    uint32_t value = r.defaultInt;
    if (!r.ints_.empty()) {
        value = r.ints_.front();
        r.ints_.pop_front();
    }
    // Negating as unsigned gives INT32_MIN its magnitude 2147483648; negating the signed value
    // would overflow.
    const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return value % magnitude;
}

void ParticleTest::SetUp() {
    Particle_Init();
    Run_SetGameInfo(RunGameInfo{});
    ParticlesHooks particles = Particles_Hooks();
    particles.layers = {};
    Particles_SetHooks(particles);
    Error_ResetState();
    g_ErrorState.headless = true;
    console_ = std::make_unique<ConsoleCapture>();
    random.Install();
}

void ParticleTest::TearDown() {
    random.Remove();
    Particle_Init();
    ParticlesHooks particles = Particles_Hooks();
    particles.layers = {};
    Particles_SetHooks(particles);
    Run_SetGameInfo(RunGameInfo{});
    console_.reset();
    Error_ResetState();
}
