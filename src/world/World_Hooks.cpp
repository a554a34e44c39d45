#include "world/World_Hooks.h"

namespace {
WorldHooks s_hooks{};
} // namespace

const WorldHooks& World_Hooks() {
    return s_hooks;
}

void World_SetHooks(const WorldHooks& hooks) {
    s_hooks = hooks;
}
