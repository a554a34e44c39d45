/*
 * Plugs the skeleton code into the hook tables of the resource and world layers.
 */
#include "app/Main_Skeleton.h"

#include "resources/Resources_Hooks.h"
#include "skeleton/Skeleton_Entries.h"
#include "skeleton/Skeleton_Sprite.h"

// Each table is copied, changed and set back whole, so its other entries keep their current
// values.
void Main_InstallSkeletonHooks() {
    ResourcesHooks resources = Resources_Hooks();
    resources.skeletons = Skeleton_SpriteHooks();
    resources.spriteDraw.draw_skeleton = SkeletonSprite_DrawHook;
    Resources_SetHooks(resources);
    WorldHooks world = World_Hooks();
    world.instances.skeletons = Skeleton_InstanceHooks();
    World_SetHooks(world);
}
