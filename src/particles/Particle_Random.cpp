/*
 * Sends each particle draw to the installed source's function when that entry is set, else to the
 * runner's Random_Real or Random_Int.
 */
#include "particles/Particle_Random.h"

#include "core/Support_Random.h"

namespace {
ParticleRandomSource g_source;
} // namespace

void Particle_SetRandomSource(const ParticleRandomSource& source) {
    g_source = source;
}

double Particle_RandomReal(double x) {
    return g_source.real != nullptr ? g_source.real(x) : Random_Real(x);
}

uint32_t Particle_RandomInt(int32_t n) {
    return g_source.integer != nullptr ? g_source.integer(n) : Random_Int(n);
}
