/*
 * Replaces the whole hook table, so entries missing from the argument are lost.
 */
#include "core/Core_Hooks.h"

void Core_SetHooks(const CoreHooks& hooks) {
    core_hooks_detail::g_table = hooks;
}
