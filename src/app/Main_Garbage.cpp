/*
 * Supplies the collector with its roots outside the virtual machine and hooks the collection into
 * the step. The collector hands each marking function a mark array and its length, which are
 * passed on to instances and containers.
 */
#include "app/Main_Garbage.h"

#include "core/Core_Hooks.h"
#include "core/vm/VM_Garbage.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

#include <mutex>

namespace {

void MarkList(const InstanceList& list, uint8_t* marks, int32_t length) {
    for (CInstance* instance = list.first; instance != nullptr; instance = instance->next)
        instance->MarkReachable(marks, length);
}

void MarkRoomInstances(uint8_t* marks, int32_t length) {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    MarkList(room->active, marks, length);
    // Deactivated instances still belong to the room, so what they refer to has to survive as
    // well.
    MarkList(room->deactivated, marks, length);
}

template <typename Container>
void MarkTable(const DsTable<Container>& table, uint8_t* marks, int32_t length) {
    // Ids without a container leave null slots below Used, which are skipped.
    for (int32_t id = 0; id < table.Used(); ++id)
        if (const Container* container = table.Slots()[id]) container->Mark(marks, length);
}

void MarkContainers(uint8_t* marks, int32_t length) {
    // One lock covers all six tables, so none changes between marks; being recursive, it can be
    // taken again on this thread.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    MarkTable(DS_MapTable(), marks, length);
    MarkTable(DS_ListTable(), marks, length);
    MarkTable(DS_StackTable(), marks, length);
    MarkTable(DS_QueueTable(), marks, length);
    MarkTable(DS_GridTable(), marks, length);
    MarkTable(DS_PriorityTable(), marks, length);
}

} // namespace

void Main_InstallGarbagePass() {
    CoreHooks core = Core_Hooks();
    core.vm.garbageRoots = {MarkRoomInstances, MarkContainers};
    Core_SetHooks(core);
    WorldHooks world = World_Hooks();
    world.step.garbagePass = [] { VM_CollectGarbage(nullptr); };
    World_SetHooks(world);
}
