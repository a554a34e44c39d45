#include "physics/Physics_Hooks.h"

namespace {
PhysicsHooks s_hooks{};
} // namespace

const PhysicsHooks& Physics_Hooks() {
    return s_hooks;
}

void Physics_SetHooks(const PhysicsHooks& hooks) {
    s_hooks = hooks;
}
