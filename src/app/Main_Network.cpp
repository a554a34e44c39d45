/*
 * Fills the world, network and resource hook tables so that the step drives networking and HTTP,
 * network events reach the game and resources load over HTTP, and enters Network_Shutdown among
 * the shutdown steps.
 */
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
    WorldHooks world = World_Hooks();
    world.step.network = Network_Process;
    world.step.httpTick = Http_Tick;
    World_SetHooks(world);
    // Each table is copied, changed and stored back, which keeps the hooks set elsewhere.
    NetHooks net = Net_Hooks();
    net.performEvent = Step_PerformNetworkEvent;
    Net_SetHooks(net);
    ResourcesHooks resources = Resources_Hooks();
    resources.httpGet = Http_GetForResource;
    Resources_SetHooks(resources);
}

void Main_InstallNetworkServices(RunnerServices& services) {
    services.shutdown[static_cast<int>(MainShutdownStep::Sockets)] = Network_Shutdown;
}
