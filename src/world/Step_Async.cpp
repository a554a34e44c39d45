// The asynchronous stage of the step: queued cross-thread script calls, the HTTP threads'
// check, the finished asynchronous buffer saves and loads, then the walk of the pending request
// list. Every asynchronous event is performed here, on the main thread, with async_load naming
// the event's result map while it runs and -1 otherwise.
#include "ds/Async_Requests.h"
#include "ds/Buffer_Async.h"
#include "world/Event_Dispatch.h"
#include "world/Step_Internal.h"
#include "world/Variable_Instance_BuiltIn.h"

namespace {

// A finished buffer save or load: its result entries become the event's map.
void RaiseBufferResult(int subtype, const AsyncResultEntry* entries, int count, void*) {
    const int32_t map = Async_MapCreate();
    for (int i = 0; i < count; ++i) Async_MapAddReal(map, entries[i].key, entries[i].value);
    Step_PerformAsyncEvent(subtype, map);
    Async_MapDestroy(map);
}

void PerformWithLoad(int32_t sub, int32_t map_id) {
    int32_t& async_load = Variable_InstanceState().async_load;
    const int32_t saved = async_load;
    async_load = map_id;
    const uint64_t stage = Instance_BeginStage();
    Step_ForListedInstances(7, sub, stage, [sub](CInstance* instance) {
        Event_PerformObject(instance, instance, instance->object_index, 7, sub);
    });
    async_load = saved;
}

} // namespace

void Step_PerformAsyncEvent(int32_t sub, int32_t map_id) {
    if (Async_IsRaisedEvent(sub)) PerformWithLoad(sub, map_id);
}

void Step_PerformNetworkEvent(int32_t map_id) {
    constexpr int32_t kNetworkingEvent = 68;
    PerformWithLoad(kNetworkingEvent, map_id);
}

void Run_AsyncStage() {
    const StepHooks& hooks = World_Hooks().step;
    if (hooks.crossThreadCalls != nullptr) hooks.crossThreadCalls();
    if (hooks.httpTick != nullptr) hooks.httpTick();
    BufferAsync_ProcessCompletions(&RaiseBufferResult, nullptr);
    Async_ProcessRequests(&Step_PerformAsyncEvent);
}
