// What the world asks of the skeletal-animation code about an instance whose sprite is a
// skeleton sprite: its skeleton state (made on first use, freed with the instance or when it
// changes sprite, cloned when the instance is copied), the frame count of its main animation, and
// the collision tests that pose the state at the instance's frame, position, scales and angle and
// test its bounding polygons. Without hooks installed instances keep no skeleton state.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstdint>

class CInstance;

struct Instance_SkeletonHooks {
    // A new state for the sprite's skeleton, or null when it has none.
    void* (*create)(CSprite* sprite) = nullptr;
    void (*free)(void* state) = nullptr;
    void* (*clone)(const void* state) = nullptr;
    // The frame count of the state's track-0 animation (image_number).
    int32_t (*frameCount)(void* state) = nullptr;

    // The box around the posed bounding polygons; false when there are none.
    bool (*box)(CInstance* instance, Sprite_Rect* box) = nullptr;
    bool (*point)(CInstance* instance, float px, float py) = nullptr;
    bool (*rectangle)(CInstance* instance, float x1, float y1, float x2, float y2) = nullptr;
    bool (*ellipse)(CInstance* instance, const Sprite_Rect& rectangle) = nullptr;
    bool (*line)(CInstance* instance, float x1, float y1, float x2, float y2) = nullptr;
    // Both instances have skeleton states.
    bool (*skeletons)(CInstance* instance, CInstance* other) = nullptr;
    // The other instance is drawn with an ordinary sprite: its mask sprite at its own frame, box,
    // position, scales and angle.
    bool (*sprite)(CInstance* instance, CInstance* other) = nullptr;
};

void Instance_SetSkeletonHooks(const Instance_SkeletonHooks& hooks);
const Instance_SkeletonHooks& Instance_GetSkeletonHooks();

// Frees the instance's skeleton state, if any.
void Instance_FreeSkeleton(CInstance* instance);
