#include "core/Core_Hooks.h"

namespace {
constinit CoreHooks s_hooks{};
} // namespace

const CoreHooks& Core_Hooks() {
    return s_hooks;
}

void Core_SetHooks(const CoreHooks& hooks) {
    s_hooks = hooks;
}
