/*
 * Replaces the whole hook table, so entries null in `hooks` become null.
 */
#include "gamefile/Gamefile_Hooks.h"

void Gamefile_SetHooks(const GamefileHooks& hooks) {
    gamefile_hooks_detail::g_table = hooks;
}
