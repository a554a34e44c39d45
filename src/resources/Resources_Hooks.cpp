/*
 * Copies the caller's table over the shared one whole, so entries null in the argument replace
 * ones set earlier.
 */
#include "resources/Resources_Hooks.h"

void Resources_SetHooks(const ResourcesHooks& hooks) {
    resources_hooks_detail::g_table = hooks;
}
