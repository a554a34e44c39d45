#include "steam/Steam_Hooks.h"

namespace {
SteamHooks s_hooks{};
} // namespace

const SteamHooks& Steam_Hooks() {
    return s_hooks;
}

void Steam_SetHooks(const SteamHooks& hooks) {
    s_hooks = hooks;
}
