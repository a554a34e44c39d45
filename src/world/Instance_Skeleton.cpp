/*
 * Creates an instance's skeleton state through the installed hooks when GetSkeleton first needs it
 * and gives it back through them in Instance_FreeSkeleton, after which the next GetSkeleton call
 * makes a new one.
 */
#include "world/Instance_Skeleton.h"

#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"
#include "world/World_Hooks.h"

void Instance_FreeSkeleton(CInstance* instance) {
    void* state = instance->skeleton_state;
    // Cleared before the hook runs, so the instance never holds a pointer to freed state.
    instance->skeleton_state = nullptr;
    if (state != nullptr && World_Hooks().instances.skeletons.free != nullptr)
        World_Hooks().instances.skeletons.free(state);
}

void* CInstance::GetSkeleton() {
    CSprite* sprite = Sprite_Data(sprite_index);
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON) return nullptr;
    if (skeleton_state == nullptr && World_Hooks().instances.skeletons.create != nullptr)
        skeleton_state = World_Hooks().instances.skeletons.create(sprite);
    return skeleton_state;
}
