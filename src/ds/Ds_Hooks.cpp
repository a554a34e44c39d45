#include "ds/Ds_Hooks.h"

namespace {
DsHooks s_hooks{};
} // namespace

const DsHooks& Ds_Hooks() {
    return s_hooks;
}

void Ds_SetHooks(const DsHooks& hooks) {
    s_hooks = hooks;
}
