// What a higher folder gives steam at run time. app/ fills every entry at start-up
// (Main_InstallSteamHooks, from Main_InstallProcessWiring); a null `executablePath` means the
// binding looks for its id file and library in the current folder.
#pragma once

#include <string>

struct SteamHooks {
    // The path of the running executable, whose folder holds the id file and the library.
    std::string (*executablePath)();
};

const SteamHooks& Steam_Hooks();
void Steam_SetHooks(const SteamHooks& hooks);
