/*
 * Fills in a sprite's missing skeleton through the installed hook, and recognises skeleton files
 * by their extension.
 */
#include "resources/Sprite_Skeleton.h"

#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Class.h"

#include <cstring>
#include <strings.h>

void Sprite_BuildSkeleton(CSprite* sprite) {
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton != nullptr ||
        sprite->skeleton_data == nullptr || Resources_Hooks().skeletons.fromChunk == nullptr)
        return;
    sprite->skeleton = Resources_Hooks().skeletons.fromChunk(sprite);
}

bool Sprite_IsSkeletonFileName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    // The length test keeps the start of the compared part inside the string.
    return length > 4 && strcasecmp(name + length - 5, ".json") == 0;
}
