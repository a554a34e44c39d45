#include "builtins/Builtins_Hooks.h"

namespace {
BuiltinsHooks s_hooks{};
} // namespace

const BuiltinsHooks& Builtins_Hooks() {
    return s_hooks;
}

void Builtins_SetHooks(const BuiltinsHooks& hooks) {
    s_hooks = hooks;
}
