#include "app/Main_Steam.h"

#include "app/Main_Paths.h"
#include "steam/Steam_Binding.h"
#include "world/Step_Main.h"

void Main_InstallSteamHooks() {
    Steam_SetExecutablePathSource(Main_GetExecutablePath);
    StepHooks hooks = Step_Hooks();
    hooks.steamTick = Steam_Tick;
    Step_SetHooks(hooks);
}
