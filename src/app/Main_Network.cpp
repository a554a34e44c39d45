#include "app/Main_Network.h"

#include "net/Http_Client.h"
#include "net/Net_Hooks.h"
#include "net/Net_Main.h"
#include "net/Net_Table.h"
#include "resources/Background_Main.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Main.h"
#include "world/Step_Main.h"

void Main_InstallNetworkHooks() {
    // The HTTP client starts (and libcurl loads) with the first request, not here.
    StepHooks step = Step_Hooks();
    step.network = Network_Process;
    step.httpTick = Http_Tick;
    Step_SetHooks(step);
    NetHooks net = Net_Hooks();
    net.performEvent = Step_PerformNetworkEvent;
    Net_SetHooks(net);
    ResourcesHooks resources = Resources_Hooks();
    resources.httpGet = Http_GetForResource;
    resources.httpGet = Http_GetForResource;
    Resources_SetHooks(resources);
}

void Main_InstallNetworkServices(RunnerServices& services) {
    services.shutdown[static_cast<int>(MainShutdownStep::Sockets)] = Network_Shutdown;
}
