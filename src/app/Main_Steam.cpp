#include "app/Main_Steam.h"

#include "app/Main_Paths.h"
#include "steam/Steam_Binding.h"
#include "world/Step_Main.h"

void Main_InstallSteamHooks() {
    Steam_SetExecutablePathSource(Main_GetExecutablePath);
    WorldHooks world = World_Hooks();
    world.step.steamTick = Steam_Tick;
    World_SetHooks(world);
}
