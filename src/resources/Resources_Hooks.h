// What a higher folder gives resources at run time. app/ fills every entry at start-up, from
// Main_InstallProcessWiring: `readFile` and the vector-sprite drawing in
// Main_InstallGraphicsRunHooks (Main_Graphics.cpp), `skeletons` and `spriteDraw.draw_skeleton` in
// Main_Skeleton.cpp (with skeleton's Skeleton_SpriteHooks and SkeletonSprite_DrawHook),
// `httpGet` in Main_InstallNetworkHooks (Main_Network.cpp). Null entries: a file name is read as
// a path, vector and skeleton sprites draw nothing, a kind-2 sprite keeps no skeleton, a URL
// cannot be fetched.
#pragma once

#include "resources/Sprite_Draw.h"
#include "resources/Sprite_Skeleton.h"

#include <cstdint>
#include <vector>

struct HTTP_REQ_CONTEXT;

struct ResourcesHooks {
    Sprite_DrawHooks spriteDraw;
    Sprite_SkeletonHooks skeletons;
    // Reads the whole file game code names (font files, images added at run time), from the save
    // area when it is there, else from the game's folder; false when it exists nowhere or cannot
    // be read.
    bool (*readFile)(const char* name, std::vector<uint8_t>* data);
    // Queues an HTTP GET of a URL (sprite_add and background_add of a URL) whose finished request
    // reaches `done` in the asynchronous stage and `cleanup` afterwards; false when no request
    // can be made.
    bool (*httpGet)(const char* url, int32_t (*done)(HTTP_REQ_CONTEXT*, void*, int32_t*),
                    void (*cleanup)(HTTP_REQ_CONTEXT*), void* userData);
};

namespace resources_hooks_detail {
// The one table, read through Resources_Hooks() (inline: some entries are read on hot paths).
inline constinit ResourcesHooks g_table{};
} // namespace resources_hooks_detail

inline const ResourcesHooks& Resources_Hooks() {
    return resources_hooks_detail::g_table;
}
void Resources_SetHooks(const ResourcesHooks& hooks);
