// The skeleton code's entries into the sprite and instance code, which the program installs:
// building and freeing the skeleton of a kind-2 sprite, drawing it, and the skeleton state of
// instances with their collision tests.
#pragma once

#include "resources/Sprite_Skeleton.h"
#include "world/Instance_Skeleton.h"

Sprite_SkeletonHooks Skeleton_SpriteHooks();
Instance_SkeletonHooks Skeleton_InstanceHooks();
