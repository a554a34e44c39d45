// What a higher folder gives steam at run time. app/ fills every entry at start-up
// (Main_InstallSteamHooks, from Main_InstallProcessWiring); a null `executablePath` means the
// binding looks for its id file and library in the current folder.
#pragma once

#include <string>

struct SteamHooks {
    // The path of the running executable, whose folder holds the id file and the library.
    std::string (*executablePath)();
};

namespace steam_hooks_detail {
// The one table, read through Steam_Hooks() (inline: some entries are read on hot paths).
inline constinit SteamHooks g_table{};
} // namespace steam_hooks_detail

inline const SteamHooks& Steam_Hooks() {
    return steam_hooks_detail::g_table;
}
void Steam_SetHooks(const SteamHooks& hooks);
