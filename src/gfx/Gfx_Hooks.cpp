#include "gfx/Gfx_Hooks.h"

namespace {
GfxHooks s_hooks{};
} // namespace

const GfxHooks& Gfx_Hooks() {
    return s_hooks;
}

void Gfx_SetHooks(const GfxHooks& hooks) {
    s_hooks = hooks;
}
