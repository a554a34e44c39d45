/*
 * Copies the whole table, so null entries replace earlier hooks too.
 */
#include "builtins/Builtins_Hooks.h"

void Builtins_SetHooks(const BuiltinsHooks& hooks) {
    builtins_hooks_detail::g_table = hooks;
}
