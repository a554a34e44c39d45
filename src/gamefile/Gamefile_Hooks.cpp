#include "gamefile/Gamefile_Hooks.h"

namespace {
GamefileHooks s_hooks{};
} // namespace

const GamefileHooks& Gamefile_Hooks() {
    return s_hooks;
}

void Gamefile_SetHooks(const GamefileHooks& hooks) {
    s_hooks = hooks;
}
