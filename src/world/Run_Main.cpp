#include "world/Run_Main.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Support_Random.h"
#include "core/Support_Timer.h"
#include "core/Value_RValue.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"
#include "world/Main_Startup.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Step_Main.h"

#include <cmath>
#include <ctime>
#include <vector>

namespace {
// The graphics layer's frame begin and end around the step (none in tests without a device).
struct FrameHooks {
    void (*begin)() = nullptr;
    void (*end)(bool present) = nullptr;
};
FrameHooks s_frameHooks;
} // namespace

void Run_SetFrameHooks(void (*begin)(), void (*end)(bool present)) {
    s_frameHooks.begin = begin;
    s_frameHooks.end = end;
}

namespace {

int s_running = 0;
std::vector<CRunningRoom*> s_rooms;
int32_t s_currentIndex = -1;
std::vector<CInstance*> s_carried;
bool s_framePacing = true;
bool s_manualVSync = false;
bool s_headless = false;
bool s_debuggerPaused = false;
int64_t s_frameStart = 0;
double s_targetRate = 60.0;
int64_t s_rateWindowSecond = 0;
int32_t s_framesCounted = 0;
int32_t s_frameRate = 0;
time_t s_wallClock = 0;
void (*s_loadGameHook)() = nullptr;
GameTimer s_gameSpeed;
bool s_hasGameSpeed = false;

void RemoveMarked() {
    if (CRunningRoom* room = Room_Current()) room->RemoveMarkedInstances();
}

void MakeCurrent(CRunningRoom* room) {
    Room_SetCurrent(room);
    Event_SetRoomPersistent(room != nullptr && room->persistent);
}

void RunCode(CCode* code, CInstance* self) {
    if (code == nullptr) return;
    RValue result;
    Code_Execute(self, self, code, result);
    RValue_Free(result);
}

// Puts each carried instance into the new room: merged into the room's instance of the same
// id, or made anew. Either way it is marked as carried, so it gets no creation events again.
void PlaceCarried(CRunningRoom* room) {
    for (CInstance*& carried : s_carried) {
        if (carried == nullptr) continue;
        CInstance* existing = CInstance::Find(carried->id);
        if (existing != nullptr && room->active.Contains(existing)) {
            existing->CopyFrom(carried, false);
            existing->carried_over = 1;
        } else {
            CInstance* made = Room_CopyInstance(carried, true);
            room->active.InsertByDepth(made);
            InstanceHash_Add(made->id, made);
            Collision_AddInstance(made);
            made->carried_over = 1;
        }
        delete carried;
        carried = nullptr;
    }
    s_carried.clear();
}

void DeleteRunningRooms() {
    for (CRunningRoom*& room : s_rooms) {
        if (room == nullptr) continue;
        if (room == Room_Current()) MakeCurrent(nullptr);
        room->Clear(false);
        delete room;
        room = nullptr;
    }
    s_rooms.clear();
    s_currentIndex = -1;
    MakeCurrent(nullptr);
}

} // namespace

int Run_GetRunning() {
    return s_running;
}
void Run_SetRunning(int running) {
    s_running = running;
}
void Run_SetFramePacing(bool on) {
    s_framePacing = on;
}
void Run_SetManualVSync(bool on) {
    s_manualVSync = on;
}
void Run_SetHeadless(bool on) {
    s_headless = on;
}
void Run_SetLoadGameHook(void (*load)()) {
    s_loadGameHook = load;
}
double Run_TargetRate() {
    return s_targetRate;
}
int32_t Run_FrameRate() {
    return s_frameRate;
}
int64_t Run_FrameStart() {
    return s_frameStart;
}
int32_t Run_CurrentRoomIndex() {
    return s_currentIndex;
}
int32_t Run_RoomTableSize() {
    return static_cast<int32_t>(s_rooms.size());
}
CRunningRoom* Run_RoomSlot(int32_t index) {
    return index >= 0 && index < Run_RoomTableSize() ? s_rooms[static_cast<size_t>(index)] : nullptr;
}
int32_t Run_CarriedCount() {
    return static_cast<int32_t>(s_carried.size());
}

void Run_SetCurrentRoom(int32_t index) {
    s_currentIndex = index;
    MakeCurrent(Run_RoomSlot(index));
}

void Run_FreeCarried() {
    for (CInstance* carried : s_carried) delete carried;
    s_carried.clear();
}

void Run_Reset() {
    DeleteRunningRooms();
    Run_FreeCarried();
    s_running = 0;
    s_framePacing = true;
    s_manualVSync = false;
    s_headless = false;
    s_debuggerPaused = false;
    s_frameStart = 0;
    s_targetRate = 60.0;
    s_rateWindowSecond = 0;
    s_framesCounted = 0;
    s_frameRate = 0;
    s_loadGameHook = nullptr;
    Step_SetCount(0);
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
}

void Run_Start() {
    if (s_running == 0) {
        s_running = 1;
        Run_StartGame();
    }
    // A headless run that set up its first room has ended already.
    if (!(s_headless && s_running == 0 && Room_Current() != nullptr)) s_running = 1;
    s_debuggerPaused = false;

    // Enter the main loop.
    s_frameStart = Timing_Time();
    s_rateWindowSecond = s_frameStart / 1000000;
    s_framesCounted = 0;
    g_StartupConsole->Output("**********************************.\n");
    g_StartupConsole->Output("Entering main loop.\n");
    g_StartupConsole->Output("**********************************.\n");
}

void Run_StartGame() {
    ObjectLists_Build(false);
    Step_SetCount(0);
    // The extensions' initialisation would run here; none exist yet, so it cannot fail.
    DeleteRunningRooms();
    s_rooms.assign(static_cast<size_t>(Room_Count() > 0 ? Room_Count() : 0), nullptr);
    Run_FreeCarried();

    const int32_t first = Room_First();
    if (!Room_Exists(first)) {
        // Without a first room the game cannot run: the main loop ends after this frame.
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        return;
    }
    Event_SetNewRoom(first);
    Run_StartRoom(first, true);
    if (s_headless && s_running == 0) return;
    if (Event_NewRoom() >= 0) SwitchRoom(Event_NewRoom());
}

void Run_StartRoom(int32_t n, bool first) {
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    if (n < 0) return;
    if (static_cast<size_t>(n) >= s_rooms.size()) s_rooms.resize(static_cast<size_t>(n) + 1, nullptr);
    s_currentIndex = n;

    CRunningRoom* room = s_rooms[static_cast<size_t>(n)];
    const bool kept = room != nullptr;
    if (!kept && !Room_Exists(n)) {
        // A room index nothing checked: there is no room to run.
        s_currentIndex = -1;
        MakeCurrent(nullptr);
        return;
    }
    if (kept) {
        // A persistent room visited before: its instances return to their objects and the hash.
        MakeCurrent(room);
        for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
            if (IInstanceObjects* objects = Instance_Objects(); objects != nullptr && instance->object != nullptr) {
                objects->AddInstance(instance->object, instance);
            }
            InstanceHash_Add(instance->id, instance);
        }
    } else {
        room = new CRunningRoom();
        s_rooms[static_cast<size_t>(n)] = room;
        MakeCurrent(room);
        room->CopyFrom(Room_Data(n), true);
        Event_SetRoomPersistent(room->persistent);
    }

    PlaceCarried(room);

    if (!kept) {
        const std::vector<int32_t> creation = room->creation_list;
        for (int32_t id : creation) {
            CInstance* instance = CInstance::Find(id);
            if (instance == nullptr) continue;
            if (instance->carried_over) {
                instance->carried_over = 0;
                continue;
            }
            if (instance->marked) continue;
            Event_Perform(instance, instance, 14, 0);
            RunCode(instance->pre_creation_code, instance);
            Event_Perform(instance, instance, 0, 0);
            RunCode(instance->creation_code, instance);
            instance->create_done = 1;
        }
        room->creation_list.clear();
    }
    // Carried instances merged into a kept room were never on a creation list.
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        instance->carried_over = 0;
    }

    RemoveMarked();
    if (first) {
        Event_PerformAll(7, 2);
        RemoveMarked();
    }

    if (!kept && room->creation_code_entry != nullptr) {
        CInstance temporary(0, 0, 0, 0, false);
        RunCode(room->creation_code_entry, &temporary);
    }
    if (s_headless && first) {
        // The headless run ends once its first room is set up.
        s_running = 0;
        return;
    }
    Event_PerformAll(7, 4);
    RemoveMarked();
}

void Run_EndRoom(bool game_end) {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;

    RemoveMarked();
    const int32_t saved = Event_NewRoom();
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    Event_PerformAll(7, 5);
    RemoveMarked();
    if (game_end) {
        room->PerformCleanUpPersistent();
        Event_PerformAll(7, 3);
        RemoveMarked();
    }
    Event_SetNewRoom(saved);

    Run_FreeCarried();
    s_carried.reserve(10);
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        if (instance->marked || instance->deactivated || !instance->persistent) continue;
        s_carried.push_back(Room_CopyInstance(instance, false));
        instance->marked = 1;
        Instance_SetDestroyCounter(Instance_DestroyCounter() + 1);
    }
    RemoveMarked();

    if (room->persistent) {
        // The kept copy holds its instances out of the object lists and the hash until the
        // room is entered again.
        for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
            if (instance->marked || instance->deactivated || instance->persistent) continue;
            if (IInstanceObjects* objects = Instance_Objects(); objects != nullptr && instance->object != nullptr) {
                objects->RemoveInstance(instance->object, instance);
            }
            InstanceHash_Remove(instance->id);
        }
    } else {
        MakeCurrent(nullptr);
        room->Clear(false);
        delete room;
        if (s_currentIndex >= 0 && s_currentIndex < Run_RoomTableSize()) s_rooms[static_cast<size_t>(s_currentIndex)] = nullptr;
    }
    Instance_PendingActivations().Clear();
}

void SwitchRoom(int32_t n) {
    Run_EndRoom(false);
    Run_StartRoom(n, false);
}

void Run_EndGame() {
    Run_EndRoom(true);
    DeleteRunningRooms();
    // The extensions' finalisation, sounds, text and GPU state resets belong to subsystems
    // that are not part of the runner yet.
}

void Run_LoadGameRequest() {
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    if (s_loadGameHook != nullptr) s_loadGameHook();
}

double Run_Frame() {
    int64_t now = Timing_Time();
    if (s_frameStart > now) s_frameStart = now;

    CRunningRoom* room = Room_Current();
    if (room != nullptr) {
        if (room->speed <= 0) room->speed = 1;
        s_targetRate = room->speed;
    } else {
        s_targetRate = 60.0;
    }
    s_wallClock = std::time(nullptr);

    double wait = 1000000.0 / s_targetRate - static_cast<double>(now - s_frameStart);
    if (wait < 0) wait = 0;
    if (wait > 1000000.0) wait = 1000000.0;
    if (s_framePacing) {
        if (s_manualVSync) wait = 0;
        // Rounded to the nearest microsecond: frames at 60 per second start 16,667 us apart.
        Timing_Wait(std::llround(wait));
    }
    if (s_running == 0) return s_targetRate;

    now = Timing_Time();
    s_frameStart = now;
    if (now / 1000000 > s_rateWindowSecond) {
        s_frameRate = s_framesCounted;
        s_framesCounted = 0;
        s_rateWindowSecond = now / 1000000;
    }
    ++s_framesCounted;

    if (s_debuggerPaused) return s_targetRate;

    if (Room_Current() == nullptr) {
        // No room to step (the game has none, or it was never started): the run ends.
        s_running = 0;
        return s_targetRate;
    }
    if (s_frameHooks.begin != nullptr) s_frameHooks.begin();
    DoAStep();
    // End scene, wait for the vertical blank and present.
    if (s_frameHooks.end != nullptr) s_frameHooks.end(true);

    const int32_t code = Event_NewRoom();
    if (code == RUN_CODE_END_GAME || code == RUN_CODE_END_FATAL) {
        s_running = 0;
        return s_targetRate;
    }
    if (code == RUN_CODE_LOAD_GAME) {
        Run_LoadGameRequest();
    } else if (code == RUN_CODE_RESTART_GAME) {
        Run_EndGame();
        Run_StartGame();
        Random_SetSeed(MAIN_GAME_RANDOM_SEED);
    } else if (code >= 0) {
        SwitchRoom(code);
    } else if (code != EVENT_NO_NEW_ROOM) {
        // An unknown code: nothing to act on.
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    }
    return s_targetRate;
}

GameTimer& Run_GameSpeedTimer() {
    return s_gameSpeed;
}
bool Run_HasGameSpeed() {
    return s_hasGameSpeed;
}
void Run_SetHasGameSpeed(bool set) {
    s_hasGameSpeed = set;
}
