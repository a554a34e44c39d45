/*
 * Adds one callback to the Steam hooks and one to the world step, copying each table, changing a
 * field and storing it back.
 */
#include "app/Main_Steam.h"

#include "app/Main_Paths.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Hooks.h"
#include "world/Step_Main.h"

void Main_InstallSteamHooks() {
    SteamHooks steam = Steam_Hooks();
    steam.executablePath = Main_GetExecutablePath;
    Steam_SetHooks(steam);
    WorldHooks world = World_Hooks();
    world.step.steamTick = Steam_Tick;
    World_SetHooks(world);
}
