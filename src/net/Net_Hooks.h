// What a higher folder gives net at run time. app/ fills every entry at start-up
// (Main_InstallNetworkHooks, from Main_InstallProcessWiring); a null `performEvent` means the
// networking events are built but nobody sees them.
#pragma once

#include <cstdint>

struct NetHooks {
    // Performs the networking event (7, 68) on every instance that has one, with async_load
    // reading `map_id` while it runs.
    void (*performEvent)(int32_t map_id);
};

const NetHooks& Net_Hooks();
void Net_SetHooks(const NetHooks& hooks);
