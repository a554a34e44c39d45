/*
 * Replaces the whole hook table by copy; null entries overwrite too.
 */
#include "physics/Physics_Hooks.h"

void Physics_SetHooks(const PhysicsHooks& hooks) {
    physics_hooks_detail::g_table = hooks;
}
