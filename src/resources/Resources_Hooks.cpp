#include "resources/Resources_Hooks.h"

namespace {
ResourcesHooks s_hooks{};
} // namespace

const ResourcesHooks& Resources_Hooks() {
    return s_hooks;
}

void Resources_SetHooks(const ResourcesHooks& hooks) {
    s_hooks = hooks;
}
