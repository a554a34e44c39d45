/*
 * Replaces the whole hook table at once; no earlier entry survives.
 */
#include "net/Net_Hooks.h"

void Net_SetHooks(const NetHooks& hooks) {
    net_hooks_detail::g_table = hooks;
}
