/*
 * Replaces the whole hook table at once, null entries included.
 */
#include "load/Load_Hooks.h"

void Load_SetHooks(const LoadHooks& hooks) {
    load_hooks_detail::g_table = hooks;
}
