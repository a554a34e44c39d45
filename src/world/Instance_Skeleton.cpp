#include "world/Instance_Skeleton.h"

#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"

namespace {
Instance_SkeletonHooks g_instanceSkeletonHooks;
} // namespace

void Instance_SetSkeletonHooks(const Instance_SkeletonHooks& hooks) {
    g_instanceSkeletonHooks = hooks;
}

const Instance_SkeletonHooks& Instance_GetSkeletonHooks() {
    return g_instanceSkeletonHooks;
}

void Instance_FreeSkeleton(CInstance* instance) {
    void* state = instance->skeleton_state;
    instance->skeleton_state = nullptr;
    if (state != nullptr && g_instanceSkeletonHooks.free != nullptr) g_instanceSkeletonHooks.free(state);
}

void* CInstance::GetSkeleton() {
    CSprite* sprite = Sprite_Data(sprite_index);
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON) return nullptr;
    if (skeleton_state == nullptr && g_instanceSkeletonHooks.create != nullptr)
        skeleton_state = g_instanceSkeletonHooks.create(sprite);
    return skeleton_state;
}
