/*
 * Installs a hook table by copying it over the current one.
 */
#include "world/World_Hooks.h"

void World_SetHooks(const WorldHooks& hooks) {
    world_hooks_detail::g_table = hooks;
}
