#include "app/Main_Skeleton.h"

#include "resources/Sprite_Draw.h"
#include "skeleton/Skeleton_Hooks.h"
#include "skeleton/Skeleton_Sprite.h"

void Main_InstallSkeletonHooks() {
    Sprite_SetSkeletonHooks(Skeleton_SpriteHooks());
    WorldHooks world = World_Hooks();
    world.instances.skeletons = Skeleton_InstanceHooks();
    World_SetHooks(world);
    g_SpriteDrawHooks.draw_skeleton = SkeletonSprite_DrawHook;
}
