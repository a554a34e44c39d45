// The physics world's frame, PhysicsWorldUpdate, for two loads: 500 boxes stacked in ten columns
// on a floor (kept awake, so that every frame solves the whole stack), and 5,000 particles of water
// standing in a tank. Each is set up and left to settle for two seconds before it is timed.
// And the making of particle groups: a spring group (its particles and the spring pairs between
// grid neighbours) of 10^4 and 10^5 particles; a circle far larger than the cap, filled up to it;
// and a strip that passes between the grid's points, looked at until the filling gives up.
// Release build: bench_physics --benchmark_filter=Group
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Failure.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

b2Body* StaticBox(b2World* world, float x, float y, float halfWidth, float halfHeight) {
    b2BodyDef def;
    def.position.Set(x, y);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    body->CreateFixture(&box, 0.0f);
    return body;
}

void Settle(CPhysicsWorld& world) {
    for (int frame = 0; frame < 120; ++frame) world.Update(60, false);
}

void BM_PhysicsWorldUpdate_500StackedBoxes(benchmark::State& state) {
    Physics_SetCheckHook(nullptr);
    auto world = std::make_unique<CPhysicsWorld>(0.1f, 60);
    StaticBox(world->World(), 0, 60, 100, 1);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (int column = 0; column < 10; ++column) {
        for (int row = 0; row < 50; ++row) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.allowSleep = false;
            def.position.Set(-30.0f + 6.0f * static_cast<float>(column), 58.5f - 1.02f * static_cast<float>(row));
            b2Body* body = world->World()->CreateBody(&def);
            body->CreateFixture(&box, 1.0f)->SetFriction(0.6f);
        }
    }
    Settle(*world);
    for (auto _ : state) world->Update(60, false);
    state.counters["bodies"] = world->World()->GetBodyCount();
}
BENCHMARK(BM_PhysicsWorldUpdate_500StackedBoxes)->Unit(benchmark::kMicrosecond);

void BM_PhysicsWorldUpdate_5000Particles(benchmark::State& state) {
    Physics_SetCheckHook(nullptr);
    auto world = std::make_unique<CPhysicsWorld>(1.0f, 60);
    world->Particles().radius = 0.25f;
    StaticBox(world->World(), 0, 42, 60, 2);
    StaticBox(world->World(), -42, 20, 2, 25);
    StaticBox(world->World(), 42, 20, 2, 25);
    // 5,000 particles: rows of 101 at the pitch of 0.375 metres, the last one short.
    world->Particles().maxCount = 5000;
    world->BeginParticleGroup(0, 0, 0, 30, 0, 0, 0, 0, 0x4080FF, 1, 1, 0);
    world->SetParticleGroupBox(18.8f, 9.4f);
    world->EndParticleGroup();
    Settle(*world);
    for (auto _ : state) world->Update(60, false);
    state.counters["particles"] = world->Particles().Count();
}
BENCHMARK(BM_PhysicsWorldUpdate_5000Particles)->Unit(benchmark::kMicrosecond);

// A square spring group of about state.range(0) particles in a fresh world.
void BM_PhysicsSpringGroupCreate(benchmark::State& state) {
    Physics_SetCheckHook(nullptr);
    const float side = std::sqrt(static_cast<float>(state.range(0)));
    // Radius 0.5: a pitch of 0.75 metres; the box's half extent holds `side` columns and rows.
    const float half = 0.5f * 0.75f * (side - 1.0f) + 0.1f;
    size_t springs = 0;
    int32_t particles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CPhysicsWorld>(1.0f, 60);
        world->Particles().radius = 0.5f;
        world->BeginParticleGroup(PHYSICS_PARTICLE_SPRING, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        world->SetParticleGroupBox(half, half);
        state.ResumeTiming();
        world->EndParticleGroup();
        state.PauseTiming();
        springs = world->Particles().Springs().size();
        particles = world->Particles().Count();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["particles"] = particles;
    state.counters["springs"] = static_cast<double>(springs);
}
BENCHMARK(BM_PhysicsSpringGroupCreate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void TimeGroup(benchmark::State& state, float particleRadius, const std::vector<b2Vec2>& polygon, float circle) {
    Physics_SetCheckHook(nullptr);
    int64_t steps = 0;
    int32_t particles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CPhysicsWorld>(1.0f, 60);
        world->Particles().radius = particleRadius;
        world->BeginParticleGroup(0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        if (polygon.empty()) {
            world->SetParticleGroupCircle(circle);
        } else {
            world->SetParticleGroupPolygon();
            for (const b2Vec2& p : polygon) world->AddParticleGroupPoint(p.x, p.y);
        }
        state.ResumeTiming();
        world->EndParticleGroup();
        state.PauseTiming();
        steps = world->Particles().LastGroupWork().fillSteps;
        particles = world->Particles().Count();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["particles"] = particles;
    state.counters["steps"] = static_cast<double>(steps);
}

// A circle of radius 10^5 metres at the smallest particle radius: about 10^17 grid points.
void BM_PhysicsGroupFill_CircleBeyondTheCap(benchmark::State& state) {
    TimeGroup(state, 0.005f, {}, 1e5f);
}
BENCHMARK(BM_PhysicsGroupFill_CircleBeyondTheCap)->Unit(benchmark::kMillisecond);

// A strip between the lines y = x + 0.5 and y = x + 1 over 6 x 10^6 metres (4 x 10^6 rows): grid
// points (multiples of the pitch 1.5) lie on the lines y = x + 1.5k, so that it holds none but
// those that the point test's rounding lets in so far out; the filling looks until its limit.
void BM_PhysicsGroupFill_StripBetweenGridPoints(benchmark::State& state) {
    const float l = 3e6f;
    TimeGroup(state, 1.0f, {{-l, -l + 0.5f}, {l, l + 0.5f}, {l, l + 1.0f}, {-l, -l + 1.0f}}, 0.0f);
}
BENCHMARK(BM_PhysicsGroupFill_StripBetweenGridPoints)->Unit(benchmark::kMillisecond);

} // namespace
