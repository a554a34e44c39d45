#include "app/Main_Steam.h"

#include "app/Main_Paths.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Hooks.h"
#include "world/Step_Main.h"

void Main_InstallSteamHooks() {
    SteamHooks steam = Steam_Hooks();
    steam.executablePath = Main_GetExecutablePath;
    Steam_SetHooks(steam);
    StepHooks hooks = Step_Hooks();
    hooks.steamTick = Steam_Tick;
    Step_SetHooks(hooks);
}
