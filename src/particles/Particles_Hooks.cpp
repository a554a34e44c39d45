#include "particles/Particles_Hooks.h"

namespace {
ParticlesHooks s_hooks{};
} // namespace

const ParticlesHooks& Particles_Hooks() {
    return s_hooks;
}

void Particles_SetHooks(const ParticlesHooks& hooks) {
    s_hooks = hooks;
}
