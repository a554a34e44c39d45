// The rules of our physics particles, in one place.
//
// Particles are discs of one radius simulated after every library step: gravity, pressure that
// keeps them apart and lets a column spread, damping of approaching pairs, the flags' own
// behaviours, and collision with the fixtures of the world, which they push. A group fills its
// shape on a square grid and keeps its particles together in the particle order.
#pragma once

#include <cstdint>

// Particle flags (the script's flag words).
constexpr uint32_t PHYSICS_PARTICLE_WATER = 0;
constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 2;    // deleted: removed at the start of the next step
constexpr uint32_t PHYSICS_PARTICLE_WALL = 4;      // never moves; others meet it as an immovable disc
constexpr uint32_t PHYSICS_PARTICLE_SPRING = 8;    // keeps the distances to its group's first neighbours
constexpr uint32_t PHYSICS_PARTICLE_ELASTIC = 16;  // pulled back towards its group's original shape
constexpr uint32_t PHYSICS_PARTICLE_VISCOUS = 32;  // shares its velocity with its neighbours
constexpr uint32_t PHYSICS_PARTICLE_POWDER = 64;   // pushes neighbours away harder, never pulls
constexpr uint32_t PHYSICS_PARTICLE_TENSILE = 128; // pulled towards its neighbours (surface tension)

// Group flags.
constexpr uint32_t PHYSICS_GROUP_SOLID = 1; // its particles keep particles of other groups out
constexpr uint32_t PHYSICS_GROUP_RIGID = 2; // moves as one rigid body

// System settings at world creation (metres, kilograms per square metre).
constexpr float PHYSICS_PARTICLE_RADIUS = 1.0f;
constexpr float PHYSICS_PARTICLE_DENSITY = 1.0f;
constexpr float PHYSICS_PARTICLE_DAMPING = 1.0f;
constexpr float PHYSICS_PARTICLE_GRAVITY_SCALE = 1.0f;
constexpr int32_t PHYSICS_PARTICLE_MAX_COUNT = 0; // 0: no limit but the cap
// The smallest radius a system takes (metres): the solver's grid of diameter-sized cells must
// cover the whole world in 2^31 cells a side.
constexpr float PHYSICS_PARTICLE_MIN_RADIUS = 0.005f;
// No system holds more particles than this; a creation beyond it answers -1.
constexpr int32_t PHYSICS_PARTICLE_CAP = 1 << 20;
// Filling a group's shape gives up after looking at this many grid rows and grid points that
// made no particle: only a shape that passes between the grid's points over millions of rows
// comes near it, and no shape can stall a frame.
constexpr int64_t PHYSICS_FILL_MISS_LIMIT = 8 * int64_t{PHYSICS_PARTICLE_CAP};

// A group's grid pitch, as a share of the particle diameter; a particle's mass is density x pitch^2.
constexpr float PHYSICS_PARTICLE_PITCH = 0.75f;

// Solver strengths (per step, dimensionless).
constexpr float PHYSICS_PRESSURE_STRENGTH = 0.05f;   // of the critical velocity diameter / dt
constexpr float PHYSICS_PRESSURE_REST_WEIGHT = 1.0f; // neighbour weight a particle rests at
constexpr float PHYSICS_PRESSURE_MAX_WEIGHT = 5.0f;
constexpr float PHYSICS_VISCOUS_STRENGTH = 0.25f;
constexpr float PHYSICS_POWDER_STRENGTH = 0.5f;
constexpr float PHYSICS_TENSILE_STRENGTH = 0.2f;
constexpr float PHYSICS_SPRING_STRENGTH = 0.25f;
constexpr float PHYSICS_ELASTIC_STRENGTH = 0.25f;
// No pair rests nearer than this share of a diameter; particles of different groups, one of them
// solid, no nearer than the pitch.
constexpr float PHYSICS_PARTICLE_MIN_SEPARATION = 0.5f;
constexpr int32_t PHYSICS_SEPARATION_PASSES = 2;
// Rounds of parting pairs and putting particles back out of fixtures after the fixtures are met.
constexpr int32_t PHYSICS_CONTACT_PASSES = 3;
