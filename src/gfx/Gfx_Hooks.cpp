/*
 * Replaces the whole table, so entries null in `hooks` are cleared.
 */
#include "gfx/Gfx_Hooks.h"

void Gfx_SetHooks(const GfxHooks& hooks) {
    gfx_hooks_detail::g_table = hooks;
}
