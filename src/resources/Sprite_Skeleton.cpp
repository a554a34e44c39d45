#include "resources/Sprite_Skeleton.h"

#include <cstring>
#include <strings.h>

namespace {
Sprite_SkeletonHooks g_skeletonHooks;
}  // namespace

void Sprite_SetSkeletonHooks(const Sprite_SkeletonHooks& hooks) {
    g_skeletonHooks = hooks;
}

const Sprite_SkeletonHooks& Sprite_GetSkeletonHooks() {
    return g_skeletonHooks;
}

bool Sprite_IsSkeletonFileName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    return length > 4 && strcasecmp(name + length - 5, ".json") == 0;
}
