#include "app/Main_Network.h"

#include "net/Http_Client.h"
#include "net/Net_Main.h"
#include "net/Net_Table.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Step_Main.h"

namespace {

MainHook s_afterNetwork = nullptr;

void NetworkStage() {
    Network_Process();
    if (s_afterNetwork != nullptr) s_afterNetwork();
}

} // namespace

void Main_InstallNetworkHooks() {
    Http_Init();
    StepHooks step = Step_Hooks();
    step.network = NetworkStage;
    step.httpTick = Http_Tick;
    Step_SetHooks(step);
    Net_SetEventPerformer(Step_PerformNetworkEvent);
    Sprite_SetHttpGet(Http_GetForResource);
    Background_SetHttpGet(Http_GetForResource);
}

void Main_InstallNetworkServices(RunnerServices& services) {
    services.shutdown[static_cast<int>(MainShutdownStep::Sockets)] = Network_Shutdown;
}

void Main_SetAfterNetworkHook(MainHook hook) {
    s_afterNetwork = hook;
}
