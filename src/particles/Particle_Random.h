// Where the particle code and the built-in effects draw their random numbers: the runner's one
// generator (Support_Random.h) unless a test installs a stand-in that records each draw. Every
// draw named by the particle algorithms goes through these two calls, in the order they give.
#pragma once

#include <cstdint>

struct ParticleRandomSource {
    double (*real)(double x) = nullptr;       // a real in [0, x)
    uint32_t (*integer)(int32_t n) = nullptr; // an integer in [0, |n|); 0 for n = 0
};

// Installs a source; a default-made one (or null entries) restores the runner's generator.
void Particle_SetRandomSource(const ParticleRandomSource& source);

double Particle_RandomReal(double x);
uint32_t Particle_RandomInt(int32_t n);
