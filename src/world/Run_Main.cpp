#include "world/Run_Main.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/Support_RuntimeRandom.h"
#include "core/Support_Timer.h"
#include "core/Value_RValue.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Frame_Diagnostics.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/World_Hooks.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A game start's score 0, lives -1, no cursor sprite and room transition kind 0.
void Run_ResetGameGlobals() {
    GlobalVariableState& globals = Variable_GlobalState();
    globals.score = 0;
    globals.lives = -1;
    globals.cursor_sprite = -1;
    globals.transition_kind = 0;
}

// Hands the frame rate of the last whole second to the fps variable.
void Run_PublishFrameRate(int32_t framesPerSecond) {
    Variable_GlobalState().fps = framesPerSecond;
}

int s_running = 0;
std::vector<CRunningRoom*> s_runningRooms;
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
GameTimer s_gameSpeed;
bool s_hasGameSpeed = false;
RunGameInfo s_gameInfo;
std::string s_profileDumpFile;
int32_t s_profileDumpSeconds = 0;
int32_t s_deviceResetCountdown = 0;

// A null service entry is a step with nothing to do.
template <typename... Params, typename... Args>
void Call(void (*hook)(Params...), Args... args) {
    if (hook != nullptr) hook(args...);
}

// The countdown the frame counts down: the display's when the services name it.
int32_t& ResetCountdown() {
    return World_Hooks().run.deviceResetCountdown != nullptr ? *World_Hooks().run.deviceResetCountdown
                                                             : s_deviceResetCountdown;
}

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
            // The room's own instance takes the carried state and keeps its place on its layer.
            // It is filed under what it took: its object's lists (the copy leaves the old
            // object's and joins the new one's) and, when the carried depth is another, its place
            // in the room list. (Its tree entry follows at the next query: a new instance waits
            // on the refresh list.)
            const int32_t layer = existing->layer;
            existing->CopyFrom(carried, true);
            existing->layer = layer;
            existing->carried_over = 1;
            if (existing->depth != existing->sorted_depth) {
                room->active.Remove(existing);
                room->active.InsertByDepth(existing);
            }
        } else {
            CInstance* made = Room_CopyInstance(carried, true);
            room->active.InsertByDepth(made);
            InstanceHash_Add(made->id, made);
            Collision_AddInstance(made);
            made->carried_over = 1;
            // A carried instance lands on the layer of its depth.
            made->layer = -1;
            made->on_layer = 0;
            if (World_Hooks().rooms.instanceLayers.created != nullptr)
                World_Hooks().rooms.instanceLayers.created(room, made);
        }
        delete carried;
        carried = nullptr;
    }
    s_carried.clear();
}

void DeleteRunningRooms() {
    for (CRunningRoom*& room : s_runningRooms) {
        if (room == nullptr) continue;
        if (room == Room_Current()) MakeCurrent(nullptr);
        room->Clear(false);
        delete room;
        room = nullptr;
    }
    s_runningRooms.clear();
    s_currentIndex = -1;
    MakeCurrent(nullptr);
}

} // namespace

void Run_SetGameInfo(const RunGameInfo& info) {
    s_gameInfo = info;
}
const RunGameInfo& Run_GameInfo() {
    return s_gameInfo;
}
void Run_SetProfileDump(const char* file, int32_t seconds) {
    s_profileDumpFile = file != nullptr ? file : "";
    s_profileDumpSeconds = seconds;
}
void Run_SetDebuggerPaused(bool paused) {
    s_debuggerPaused = paused;
}
bool Run_DebuggerPaused() {
    return s_debuggerPaused;
}
void Run_SetDeviceResetCountdown(int32_t frames) {
    ResetCountdown() = frames > 0 ? frames : 0;
}
int32_t Run_DeviceResetCountdown() {
    return ResetCountdown();
}
void Run_EndGameRequest(int32_t newRoomCode) {
    Event_SetNewRoom(newRoomCode);
}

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
bool Run_ManualVSync() {
    return s_manualVSync;
}
void Run_SetHeadless(bool on) {
    s_headless = on;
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
    return static_cast<int32_t>(s_runningRooms.size());
}
CRunningRoom* Run_RoomSlot(int32_t index) {
    return index >= 0 && index < Run_RoomTableSize() ? s_runningRooms[static_cast<size_t>(index)] : nullptr;
}
int32_t Run_CarriedCount() {
    return static_cast<int32_t>(s_carried.size());
}

void Run_SetCurrentRoom(int32_t index) {
    s_currentIndex = index;
    MakeCurrent(Run_RoomSlot(index));
}

void Run_ReplaceRooms(std::vector<CRunningRoom*> rooms, int32_t current) {
    DeleteRunningRooms();
    s_runningRooms = std::move(rooms);
    Run_SetCurrentRoom(current);
}

void Run_FreeCarried() {
    for (CInstance* carried : s_carried) delete carried;
    s_carried.clear();
}

void Run_Reset() {
    // What a pass's end clears, then the settings and hooks the program gave the run.
    Run_FinalCleanup();
    s_framePacing = true;
    s_manualVSync = false;
    s_headless = false;
    WorldHooks hooks = World_Hooks();
    hooks.run = RunServices{};
    World_SetHooks(hooks);
    s_gameInfo = RunGameInfo{};
    s_profileDumpFile.clear();
    s_profileDumpSeconds = 0;
}

void Run_FreeRooms() {
    DeleteRunningRooms();
}

void Run_FinalCleanup() {
    DeleteRunningRooms();
    Run_FreeCarried();
    s_running = 0;
    s_debuggerPaused = false;
    s_frameStart = 0;
    s_targetRate = 60.0;
    s_rateWindowSecond = 0;
    s_framesCounted = 0;
    s_frameRate = 0;
    s_gameSpeed = GameTimer();
    s_hasGameSpeed = false;
    s_deviceResetCountdown = 0;
    Step_SetCount(0);
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
}

void Run_Start() {
    if (s_running == 0) {
        s_running = 1;
        Run_StartGame();
    }
    // A headless run that set up its first room has ended already: it never enters the main
    // loop, so it does not announce it.
    if (s_headless && s_running == 0 && Room_Current() != nullptr) return;
    s_running = 1;
    s_debuggerPaused = false;

    // Enter the main loop.
    s_frameStart = Timing_Time();
    s_rateWindowSecond = s_frameStart / 1000000;
    s_framesCounted = 0;
    Call(World_Hooks().run.pumpMessages);
    g_StartupConsole->Output("**********************************.\n");
    g_StartupConsole->Output("Entering main loop.\n");
    g_StartupConsole->Output("**********************************.\n");

    if (s_gameInfo.debug == 0) {
        Call(World_Hooks().diagnostics.profilerInit,
             s_profileDumpFile.empty() ? static_cast<const char*>(nullptr) : s_profileDumpFile.c_str(),
             s_profileDumpSeconds);
    }
    if (World_Hooks().run.debuggerAwaited != nullptr && World_Hooks().run.debuggerAwaited()) {
        s_debuggerPaused = true;
        g_ErrorConsole->Output("...Waiting for debugger to connect...\n");
    }
}

void Run_StartGame() {
    if (s_gameInfo.version2) Call(World_Hooks().run.setDrawColour, s_gameInfo.drawColour);
    ObjectLists_Build(false);
    Run_ResetGameGlobals();
    Step_SetCount(0);
    // The frames' target rate in version-2 mode follows the game speed of the header.
    s_hasGameSpeed = s_gameInfo.version2 && s_gameInfo.hasGameSpeed && s_gameInfo.gameSpeed > 0.0;
    s_gameSpeed.SetFPS(s_hasGameSpeed ? s_gameInfo.gameSpeed : 0.0);

    if (World_Hooks().run.extensionsInitialise != nullptr && !World_Hooks().run.extensionsInitialise()) {
        // The game has no room: the frame ends the run.
        DeleteRunningRooms();
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        return;
    }
    Call(World_Hooks().run.setCursor, s_gameInfo.showCursor ? RUN_CURSOR_ARROW : RUN_CURSOR_NONE);
    Call(World_Hooks().run.textureApplyInterpolation);

    DeleteRunningRooms();
    s_runningRooms.assign(static_cast<size_t>(Room_Count() > 0 ? Room_Count() : 0), nullptr);
    Run_FreeCarried();

    const bool awaited = World_Hooks().run.debuggerAwaited != nullptr && World_Hooks().run.debuggerAwaited();
    if (!awaited) {
        const int32_t first = Room_First();
        if (!Room_Exists(first)) {
            // Without a first room the game cannot run: the main loop ends after this frame.
            Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        } else {
            Event_SetNewRoom(first);
            Run_StartRoom(first, true);
            if (s_headless && s_running == 0) return;
            if (Event_NewRoom() >= 0) SwitchRoom(Event_NewRoom());
        }
    }
    MemoryManager::DumpMemory();
}

void Run_StartRoom(int32_t n, bool first) {
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    if (first) Call(World_Hooks().run.inputClear);
    Call(World_Hooks().run.effectParticlesClear);
    if (n < 0) return;
    if (static_cast<size_t>(n) >= s_runningRooms.size()) s_runningRooms.resize(static_cast<size_t>(n) + 1, nullptr);
    s_currentIndex = n;

    CRunningRoom* room = s_runningRooms[static_cast<size_t>(n)];
    const bool kept = room != nullptr;
    if (!kept && !Room_Exists(n)) {
        // A room index nothing checked: there is no room to run.
        s_currentIndex = -1;
        MakeCurrent(nullptr);
        return;
    }
    if (kept) {
        // A persistent room visited before: its active instances return to their objects, the
        // hash and the collision index, its deactivated ones to the hash (where the room's layers
        // find them again).
        MakeCurrent(room);
        for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
            if (IInstanceObjects* objects = Instance_Objects(); objects != nullptr && instance->object != nullptr) {
                objects->AddInstance(instance->object, instance);
            }
            InstanceHash_Add(instance->id, instance);
            Collision_AddInstance(instance);
        }
        for (CInstance* instance = room->deactivated.first; instance != nullptr; instance = instance->next) {
            InstanceHash_Add(instance->id, instance);
        }
    } else {
        room = new CRunningRoom();
        s_runningRooms[static_cast<size_t>(n)] = room;
        MakeCurrent(room);
        room->CopyFrom(Room_Data(n), true);
        Event_SetRoomPersistent(room->persistent);
    }

    if (s_gameInfo.version2) Call(World_Hooks().run.cameraCreateScriptInstance);
    Call(World_Hooks().run.layersPrepare);
    Call(World_Hooks().run.particlesAttachToLayers);
    Call(World_Hooks().run.windowSizeToRoom);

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
    Call(World_Hooks().run.layersResetElements);
    if (s_gameInfo.version2) Call(World_Hooks().run.cameraFreeScriptInstance);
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
    Call(World_Hooks().run.particlesDetachFromLayers);
    Call(World_Hooks().run.virtualButtonsClearAll);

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
        // The kept copy holds its instances out of the object lists, the hash and the collision
        // index until the room is entered again: those hold the current room's instances only,
        // so that the next room neither files a kept instance on its layers nor reaches it by id
        // or by place. The deactivated ones are on no object list already; they leave the hash
        // too.
        for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
            if (instance->marked || instance->deactivated || instance->persistent) continue;
            if (IInstanceObjects* objects = Instance_Objects(); objects != nullptr && instance->object != nullptr) {
                objects->RemoveInstance(instance->object, instance);
            }
            InstanceHash_Remove(instance->id, instance);
            Collision_RemoveInstance(instance);
        }
        for (CInstance* instance = room->deactivated.first; instance != nullptr; instance = instance->next) {
            InstanceHash_Remove(instance->id, instance);
        }
    } else {
        MakeCurrent(nullptr);
        room->Clear(false);
        delete room;
        if (s_currentIndex >= 0 && s_currentIndex < Run_RoomTableSize())
            s_runningRooms[static_cast<size_t>(s_currentIndex)] = nullptr;
    }
    Instance_PendingActivations().Clear();
}

void SwitchRoom(int32_t n) {
    if (s_gameInfo.version2 && s_gameInfo.debug == 0 && World_Hooks().run.debuggerAddTag != nullptr) {
        char tag[512];
        std::snprintf(tag, sizeof tag, "Room switch from %s to %s", Room_GetName(s_currentIndex), Room_GetName(n));
        World_Hooks().run.debuggerAddTag(RUN_DEBUG_TAG_ROOM_SWITCH, tag);
    }
    MemoryManager::LogEvent("SwitchRoom to %s", Room_GetName(n));
    Run_EndRoom(false);
    Run_StartRoom(n, false);
}

void Run_EndGame() {
    Run_EndRoom(true);
    DeleteRunningRooms();
    if (World_Hooks().run.extensionsFinalise != nullptr && !World_Hooks().run.extensionsFinalise()) return;
    Call(World_Hooks().run.setCursor, RUN_CURSOR_DEFAULT);
    Call(World_Hooks().run.soundStopAll);
    Call(World_Hooks().run.textReset);
    Call(World_Hooks().run.gpuReset);
    Call(World_Hooks().step.garbagePass);
}

void Run_LoadGameRequest() {
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    Call(World_Hooks().run.inputClear);
    GameLoad_ProcessQueued();
}

namespace {

// The frame's target rate: the game speed in version-2 mode (60 without one), else the
// current room's speed (60 without a room).
double TargetRate() {
    if (s_gameInfo.version2) {
        s_gameSpeed.Tick();
        return s_hasGameSpeed ? s_gameSpeed.GetFPS() : 60.0;
    }
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return 60.0;
    if (room->speed <= 0) room->speed = 1;
    return room->speed;
}

void WaitForFrame(double wait) {
    if (s_manualVSync) wait = 0;
    FrameBarScope bar(RUN_TIMING_WAIT_BAR_COLOUR, RUN_TIMING_WAIT_BAR_NAME);
    FrameProfileScope marker(RUN_PROFILER_ROOM_SPEED_SYNC);
    // Rounded to the nearest microsecond: frames at 60 per second start 16,667 us apart.
    Timing_Wait(std::llround(wait));
}

void CountFrame(int64_t now) {
    if (now / 1000000 > s_rateWindowSecond) {
        s_frameRate = s_framesCounted;
        Run_PublishFrameRate(s_frameRate);
        s_framesCounted = 0;
        s_rateWindowSecond = now / 1000000;
    }
    ++s_framesCounted;
}

// Above 1 the window follows a pending size request while the countdown runs; at 1 the device
// is reset for the new display mode (before the frame begins, so no scene is open).
void DeviceResetCountdown() {
    int32_t& countdown = ResetCountdown();
    if (countdown > 1) {
        Call(World_Hooks().run.displayCheckResize);
        --countdown;
    } else if (countdown == 1) {
        Call(World_Hooks().run.displayReset);
        countdown = 0;
    }
}

} // namespace

double Run_Frame() {
    const FrameDiagnostics& diagnostics = World_Hooks().diagnostics;
    Call(diagnostics.profilerBeginFrame);
    int64_t now = Timing_Time();
    if (s_frameStart > now) s_frameStart = now;

    s_targetRate = TargetRate();
    s_wallClock = std::time(nullptr);

    double elapsed = static_cast<double>(now - s_frameStart);
    if (Profiler_Active != 0) elapsed -= static_cast<double>(Profiler_LastFrameOverhead);
    double wait = 1000000.0 / s_targetRate - elapsed;
    if (wait < 0) wait = 0;
    if (wait > 1000000.0) wait = 1000000.0;
    if (s_gameInfo.version2 && !s_hasGameSpeed) wait = 0;
    if (s_framePacing) WaitForFrame(wait);
    if (s_running == 0) {
        Call(diagnostics.profilerEndFrame);
        return s_targetRate;
    }

    now = Timing_Time();
    s_frameStart = now;
    CountFrame(now);
    Call(World_Hooks().run.soundTick);

    if (!s_debuggerPaused) {
        if (Room_Current() == nullptr) {
            // No room to step (the game has none, or its extensions failed): the run ends.
            s_running = 0;
            Call(diagnostics.profilerEndFrame);
            return s_targetRate;
        }
        DeviceResetCountdown();
        if (World_Hooks().frame.begin != nullptr) World_Hooks().frame.begin();
        const bool profiled = Profiler_Active != 0;
        if (profiled) Call(diagnostics.profilerBeginStep);
        DoAStep();
        if (profiled && Profiler_Active != 0) Call(diagnostics.profilerEndStep);
        Call(World_Hooks().run.virtualButtonsDraw);
        // A pending room change shows nothing of the ending room; neither does a game that
        // draws for itself.
        const bool present = Event_NewRoom() < 0 && Step_AutomaticDraw();
        if (World_Hooks().frame.end != nullptr) World_Hooks().frame.end(present);
        if (World_Hooks().run.switchPending != nullptr && World_Hooks().run.switchPending()) {
            Event_SetNewRoom(RUN_CODE_END_FATAL);
        }

        const int32_t code = Event_NewRoom();
        if (code == RUN_CODE_END_GAME || code == RUN_CODE_END_FATAL) {
            s_running = 0;
            return s_targetRate;
        }
        if (code == RUN_CODE_LOAD_GAME) {
            Run_LoadGameRequest();
        } else if (code == RUN_CODE_RESTART_GAME) {
            Run_EndGame();
            Call(World_Hooks().run.gamepadPostDiscovered);
            Run_StartGame();
            RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
        } else if (code >= 0) {
            SwitchRoom(code);
        } else if (code != EVENT_NO_NEW_ROOM) {
            // An unknown code: nothing to act on.
            Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        }
    }
    Call(diagnostics.profilerEndFrame);
    Call(World_Hooks().run.debuggerTick);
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
