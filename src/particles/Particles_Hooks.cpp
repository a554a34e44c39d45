/*
 * Replaces the whole shared hook table, including entries the caller left null.
 */
#include "particles/Particles_Hooks.h"

void Particles_SetHooks(const ParticlesHooks& hooks) {
    particles_hooks_detail::g_table = hooks;
}
