#include "net/Net_Hooks.h"

namespace {
NetHooks s_hooks{};
} // namespace

const NetHooks& Net_Hooks() {
    return s_hooks;
}

void Net_SetHooks(const NetHooks& hooks) {
    s_hooks = hooks;
}
