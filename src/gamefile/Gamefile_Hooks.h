// What a higher folder gives gamefile at run time. load's LoadGameData fills `createTexturePage`
// with the graphics layer's page maker at each load when it is still null (tests put a double
// there first); a null entry means each page's texture id is its page index.
#pragma once

#include "gamefile/Game_Data.h"

#include <cstdint>

struct GamefileHooks {
    // Creates the texture of one TXTR page from its PNG bytes; returns its texture id.
    int32_t (*createTexturePage)(const uint8_t* png, uint32_t limit, const TexturePageRecord& page);
};

namespace gamefile_hooks_detail {
// The one table, read through Gamefile_Hooks() (inline: some entries are read on hot paths).
inline constinit GamefileHooks g_table{};
} // namespace gamefile_hooks_detail

inline const GamefileHooks& Gamefile_Hooks() {
    return gamefile_hooks_detail::g_table;
}
void Gamefile_SetHooks(const GamefileHooks& hooks);
