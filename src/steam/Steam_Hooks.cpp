/*
 * Copies the caller's whole table over the one Steam_Hooks() reads.
 */
#include "steam/Steam_Hooks.h"

void Steam_SetHooks(const SteamHooks& hooks) {
    steam_hooks_detail::g_table = hooks;
}
