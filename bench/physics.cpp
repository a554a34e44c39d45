// The physics world's frame, PhysicsWorldUpdate, for two loads: 500 boxes stacked in ten columns
// on a floor (kept awake, so that every frame solves the whole stack), and 5,000 particles of water
// standing in a tank. Each is set up and left to settle for two seconds before it is timed.
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Failure.h"

#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace

BENCHMARK_MAIN();
