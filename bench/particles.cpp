// Particles: one system holding 10,000 live particles, its update and its drawing per frame
// (the drawing into the batch and on to the recording device, which copies every vertex it is
// given), and the cost of creating a particle type once the table holds 99,999 of them, against
// a table of one.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/Image_Table.h"
#include "gfx/device/recording/Recording_Device.h"
#include "particles/Particle_Draw.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kParticles = 10000;

// A system of 10,000 particles that live through the whole run, with every per-step setting in
// use: speed and direction with increases and wiggles, gravity, turning, growing, a two-colour
// fade and three alphas. Half are drawn additively.
int32_t BuildSystem() {
    Particle_Init();
    const int32_t system = ParticleSystem_Create(-1, true);
    for (int additive = 0; additive < 2; ++additive) {
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, additive ? PT_SHAPE_FLARE : PT_SHAPE_DISK);
        ParticleType_SetLife(type, 1000000000, 1000000000);
        ParticleType_SetSpeed(type, 0.5f, 2, 0.001f, 0.2f);
        ParticleType_SetDirection(type, 0, 360, 0.5f, 10);
        ParticleType_SetGravity(type, 0.01f, 270);
        ParticleType_SetOrientation(type, 0, 360, 1, 5, false);
        ParticleType_SetSize(type, 0.2f, 0.5f, 0.0001f, 0.05f);
        ParticleType_SetColor2(type, 0x0000FF, 0xFF8000);
        ParticleType_SetAlpha3(type, 1, 0.7f, 0.2f);
        ParticleType_SetBlend(type, additive != 0);
        ParticleSystem_CreateParticles(system, 400, 300, type, kParticles / 2);
    }
    return system;
}

void BM_ParticleUpdate10k(benchmark::State& state) {
    const int32_t system = BuildSystem();
    for (auto _ : state) ParticleSystem_Update(system);
    if (ParticleSystem_Count(system) != kParticles) state.SkipWithError("particles died");
    Particle_Init();
}
BENCHMARK(BM_ParticleUpdate10k)->Unit(benchmark::kMicrosecond);

void BM_ParticleDraw10k(benchmark::State& state) {
    g_Display = SDisplayState{};
    if (!GR_D3D_Init(nullptr, 800, 600, 0, true)) {
        state.SkipWithError("no recording device");
        return;
    }
    auto* device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
    GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
    const int32_t system = BuildSystem();
    ParticleShapes_CreateTextures();
    // The particles spread out and take their colours first, as in play.
    for (int i = 0; i < 30; ++i) ParticleSystem_Update(system);
    for (auto _ : state) {
        ParticleSystem_Draw(system);
        GR_Batch_Flush();
        device->ClearRecord();
    }
    Particle_FreeAll();
    GR_Shutdown();
}
BENCHMARK(BM_ParticleDraw10k)->Unit(benchmark::kMicrosecond);

// Creating a type into a table of n - 1 live types, then destroying it again so that every
// round creates the n-th type.
void BM_ParticleTypeCreateNth(benchmark::State& state) {
    Particle_Init();
    for (int64_t i = 1; i < state.range(0); ++i) ParticleType_Create();
    for (auto _ : state) {
        const int32_t type = ParticleType_Create();
        benchmark::DoNotOptimize(type);
        ParticleType_Destroy(type);
    }
    Particle_Init();
}
BENCHMARK(BM_ParticleTypeCreateNth)->Arg(1)->Arg(100000)->Unit(benchmark::kNanosecond);

} // namespace
