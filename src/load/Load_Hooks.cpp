#include "load/Load_Hooks.h"

namespace {
LoadHooks s_hooks{};
} // namespace

const LoadHooks& Load_Hooks() {
    return s_hooks;
}

void Load_SetHooks(const LoadHooks& hooks) {
    s_hooks = hooks;
}
