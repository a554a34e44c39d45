// What the sprite code asks of the skeletal-animation code, which sits above it: building the
// skeleton of a kind-2 sprite (from its game-file record or from a ".json" file) and freeing it
// with its sprite, through resources' hooks (Resources_Hooks().skeletons). Without them a
// kind-2 sprite keeps no skeleton and draws nothing.
#pragma once

class CSkeletonSprite;
class CSprite;

struct Sprite_SkeletonHooks {
    // The skeleton of a kind-2 record (the sprite's skeleton_data and skeleton_values); kept
    // even when its data cannot be read, so that the sprite stays and draws nothing.
    CSkeletonSprite* (*fromChunk)(CSprite* sprite) = nullptr;
    // A skeleton from a ".json" file with its ".atlas" beside it; null when the skeleton could
    // not be read (the reader's error is on the debug console).
    CSkeletonSprite* (*fromFile)(const char* path) = nullptr;
    void (*free)(CSkeletonSprite* skeleton) = nullptr;
};

// Builds the skeleton of a kind-2 sprite read from the game file, once (nothing when it has one,
// has no record data, or no hooks are installed).
void Sprite_BuildSkeleton(CSprite* sprite);

// True for a name of more than 4 characters ending ".json" in any letter case.
bool Sprite_IsSkeletonFileName(const char* name);
