#include "resources/Sprite_Skeleton.h"

#include "resources/Sprite_Class.h"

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

void Sprite_BuildSkeleton(CSprite* sprite) {
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton != nullptr ||
        sprite->skeleton_data == nullptr || g_skeletonHooks.fromChunk == nullptr)
        return;
    sprite->skeleton = g_skeletonHooks.fromChunk(sprite);
}

bool Sprite_IsSkeletonFileName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    return length > 4 && strcasecmp(name + length - 5, ".json") == 0;
}
