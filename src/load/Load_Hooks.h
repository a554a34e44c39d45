// What a higher folder gives load at run time. app/ fills every entry but `gameCodeFillLink` at
// start-up, from Main_InstallProcessWiring: `initVTLFunctions` in Main_InstallBuiltins
// (Main_Functions.cpp), `soundPrepare` and `audioGroupsPrepareDefault` in Main_InstallAudioHooks
// (Main_Audio.cpp), `extensionPrepare` in Main_PlatformFamily.cpp. `gameCodeFillLink` is the link
// to the compiled game code: the game's own `main` (game/Game_Main.cpp, bench/scene/Scene_Main.cpp)
// sets it before Main_Entry; `runner` leaves it null and reads a game file.
#pragma once

#include "gamefile/Game_Data.h"

struct LoadHooks {
    // Called by the first pass after the header is read, to register the built-in function
    // families (the version-2 flag is known by then); false when they could not be registered,
    // which fails the pass. Null: nothing is registered.
    bool (*initVTLFunctions)(GameData& data);
    // The extension packages' step (the program knows the game folder). Null: the step logs
    // "stand-in Extension_Prepare" and succeeds.
    bool (*extensionPrepare)();
    // The sound step (the back end, the audio system, the legacy preload) and, after the last
    // step, the audio groups' assignment with the preparation of the default group. Null: they
    // log "stand-in Sound_Prepare" and "stand-in AudioGroup_PrepareDefault" and succeed.
    bool (*soundPrepare)();
    void (*audioGroupsPrepareDefault)();
    // Fills the link record (the embedded image and the variable and function references).
    // Null: the game file named on the command line is read.
    void (*gameCodeFillLink)(CodeLinkRecord* link);
};

namespace load_hooks_detail {
// The one table, read through Load_Hooks() (inline: some entries are read on hot paths).
inline constinit LoadHooks g_table{};
} // namespace load_hooks_detail

inline const LoadHooks& Load_Hooks() {
    return load_hooks_detail::g_table;
}
void Load_SetHooks(const LoadHooks& hooks);
