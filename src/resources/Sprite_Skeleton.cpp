#include "resources/Sprite_Skeleton.h"

#include "resources/Sprite_Class.h"

#include <cstring>
#include <strings.h>

namespace {
Sprite_SkeletonHooks g_spriteSkeletonHooks;
} // namespace

void Sprite_SetSkeletonHooks(const Sprite_SkeletonHooks& hooks) {
    g_spriteSkeletonHooks = hooks;
}

const Sprite_SkeletonHooks& Sprite_GetSkeletonHooks() {
    return g_spriteSkeletonHooks;
}

void Sprite_BuildSkeleton(CSprite* sprite) {
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton != nullptr ||
        sprite->skeleton_data == nullptr || g_spriteSkeletonHooks.fromChunk == nullptr)
        return;
    sprite->skeleton = g_spriteSkeletonHooks.fromChunk(sprite);
}

bool Sprite_IsSkeletonFileName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    return length > 4 && strcasecmp(name + length - 5, ".json") == 0;
}
