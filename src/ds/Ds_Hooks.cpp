/*
 * Replaces the whole hook table, so entries left null become uninstalled.
 */
#include "ds/Ds_Hooks.h"

void Ds_SetHooks(const DsHooks& hooks) {
    ds_hooks_detail::g_table = hooks;
}
