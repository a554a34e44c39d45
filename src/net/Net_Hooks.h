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

namespace net_hooks_detail {
// The one table, read through Net_Hooks() (inline: some entries are read on hot paths).
inline constinit NetHooks g_table{};
} // namespace net_hooks_detail

inline const NetHooks& Net_Hooks() {
    return net_hooks_detail::g_table;
}
void Net_SetHooks(const NetHooks& hooks);
