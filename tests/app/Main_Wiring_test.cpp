// The real program's wiring: every entry of the services table that `runner` and `barrage` run
// with, and every hook table and single hook the program installs, is a real entry, except the
// few listed below that stay null on purpose. The check runs the program's own installation and
// one headless pass over a small game in a child process (the wiring changes process-wide state
// for good), then reads every table. The lists must match exactly: an entry that is null and not
// listed fails the test, and so does a listed entry that is set.
#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Platform.h"
#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Support_Timer.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Graphics.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "input/Input_Services.h"
#include "physics/MotionPlanning_Grid.h"
#include "platform/Dialog_Backend.h"
#include "platform/Platform_Hooks.h"
#include "support/Child_Process.h"
#include "world/Frame_Diagnostics.h"
#include "world/Game_Save.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Hooks that stay null because the neutral answer is what the program does, with the reason.
const std::map<std::string, std::string> kMainWiring_NullOnPurpose = {
    {"step updateViews", "the views follow their targets inside the room drawing pass (Room_UpdateViews)"},
    {"display sceneEnded", "set only when an input script asks for screenshots (RUNNER_INPUT_SCRIPT)"},
    {"instances scriptObjectSetUp", "set by the script-object library only while a game runs in script-object mode"},
};

struct MainWiring_Entry {
    std::string name;
    bool present;
};

// One pointer of a hook table. `table` and `field` name it; a field added to a table must be
// listed in the table's function below (each checks the table's size against its list).
#define MAIN_WIRING_FIELD(table, object, field)                                                                        \
    MainWiring_Entry {                                                                                                 \
        std::string(table) + " " + #field, (object).field != nullptr                                                   \
    }

std::vector<MainWiring_Entry> MainWiring_StepHooks() {
    const StepHooks& h = World_Hooks().step;
    static_assert(sizeof(StepHooks) == 17 * sizeof(void*), "list every StepHooks field here");
    return {MAIN_WIRING_FIELD("step", h, garbagePass),
            MAIN_WIRING_FIELD("step", h, reapplyGraphicsState),
            MAIN_WIRING_FIELD("step", h, loadQueuedGame),
            MAIN_WIRING_FIELD("step", h, input),
            MAIN_WIRING_FIELD("step", h, network),
            MAIN_WIRING_FIELD("step", h, steamTick),
            MAIN_WIRING_FIELD("step", h, keyboard),
            MAIN_WIRING_FIELD("step", h, joystick),
            MAIN_WIRING_FIELD("step", h, mouse),
            MAIN_WIRING_FIELD("step", h, physicsStep),
            MAIN_WIRING_FIELD("step", h, crossThreadCalls),
            MAIN_WIRING_FIELD("step", h, httpTick),
            MAIN_WIRING_FIELD("step", h, particles),
            MAIN_WIRING_FIELD("step", h, drawRoom),
            MAIN_WIRING_FIELD("step", h, updateViews),
            MAIN_WIRING_FIELD("step", h, animateLayers),
            MAIN_WIRING_FIELD("step", h, cameraViewRegion)};
}

std::vector<MainWiring_Entry> MainWiring_RunServices() {
    const RunServices& h = World_Hooks().run;
    static_assert(sizeof(RunServices) == 29 * sizeof(void*), "list every RunServices field here");
    return {MAIN_WIRING_FIELD("run", h, pumpMessages),
            MAIN_WIRING_FIELD("run", h, switchPending),
            MAIN_WIRING_FIELD("run", h, debuggerAwaited),
            MAIN_WIRING_FIELD("run", h, debuggerTick),
            MAIN_WIRING_FIELD("run", h, debuggerAddTag),
            MAIN_WIRING_FIELD("run", h, soundTick),
            MAIN_WIRING_FIELD("run", h, soundStopAll),
            MAIN_WIRING_FIELD("run", h, displayCheckResize),
            MAIN_WIRING_FIELD("run", h, displayReset),
            MAIN_WIRING_FIELD("run", h, deviceResetCountdown),
            MAIN_WIRING_FIELD("run", h, windowSizeToRoom),
            MAIN_WIRING_FIELD("run", h, setCursor),
            MAIN_WIRING_FIELD("run", h, textureApplyInterpolation),
            MAIN_WIRING_FIELD("run", h, setDrawColour),
            MAIN_WIRING_FIELD("run", h, textReset),
            MAIN_WIRING_FIELD("run", h, gpuReset),
            MAIN_WIRING_FIELD("run", h, inputClear),
            MAIN_WIRING_FIELD("run", h, virtualButtonsDraw),
            MAIN_WIRING_FIELD("run", h, virtualButtonsClearAll),
            MAIN_WIRING_FIELD("run", h, gamepadPostDiscovered),
            MAIN_WIRING_FIELD("run", h, extensionsInitialise),
            MAIN_WIRING_FIELD("run", h, extensionsFinalise),
            MAIN_WIRING_FIELD("run", h, effectParticlesClear),
            MAIN_WIRING_FIELD("run", h, cameraCreateScriptInstance),
            MAIN_WIRING_FIELD("run", h, cameraFreeScriptInstance),
            MAIN_WIRING_FIELD("run", h, layersPrepare),
            MAIN_WIRING_FIELD("run", h, layersResetElements),
            MAIN_WIRING_FIELD("run", h, particlesAttachToLayers),
            MAIN_WIRING_FIELD("run", h, particlesDetachFromLayers)};
}

std::vector<MainWiring_Entry> MainWiring_Services() {
    std::vector<MainWiring_Entry> entries;
    for (const MainServiceEntry& entry : Main_ServiceEntries(Main_Services())) {
        // The observer slot of the tests: nobody watches in the program.
        if (entry.name == "recordCall") continue;
        entries.push_back({"services " + entry.name, entry.present && !entry.standIn});
    }
    return entries;
}

// The entries of world's hooks beside the step's, the run's and the variables' (listed with their
// own tables): WorldHooks's size counts every entry of every part.
std::vector<MainWiring_Entry> MainWiring_WorldHooks() {
    const WorldHooks& w = World_Hooks();
    static_assert(sizeof(WorldHooks) == 146 * sizeof(void*), "list every WorldHooks field here");
    static_assert(sizeof(WorldHooks::Frame) == 2 * sizeof(void*), "list every field here");
    static_assert(sizeof(WorldHooks::Instances) == 13 * sizeof(void*), "list every field here");
    static_assert(sizeof(Instance_SkeletonHooks) == 11 * sizeof(void*), "list every field here");
    static_assert(sizeof(GameSaveHooks) == 14 * sizeof(void*), "list every field here");
    static_assert(sizeof(WorldHooks::Events) == 6 * sizeof(void*), "list every field here");
    static_assert(sizeof(WorldHooks::Rooms) == 18 * sizeof(void*), "list every field here");
    const WorldHooks::Instances& i = w.instances;
    const GameSaveHooks& save = w.save;
    const WorldHooks::Events& e = w.events;
    const WorldHooks::Rooms& r = w.rooms;
    return {MAIN_WIRING_FIELD("frame", w.frame, begin),
            MAIN_WIRING_FIELD("frame", w.frame, end),
            MAIN_WIRING_FIELD("instances", i, scriptObjectSetUp),
            MAIN_WIRING_FIELD("instances", i, activationChanged),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, create),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, free),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, clone),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, frameCount),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, box),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, point),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, rectangle),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, ellipse),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, line),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, skeletons),
            MAIN_WIRING_FIELD("skeletons", i.skeletons, sprite),
            MAIN_WIRING_FIELD("game save cameras", save.cameras, write),
            MAIN_WIRING_FIELD("game save cameras", save.cameras, read),
            MAIN_WIRING_FIELD("game save cameras", save.cameras, apply),
            MAIN_WIRING_FIELD("game save cameras", save.cameras, discard),
            MAIN_WIRING_FIELD("game save virtual buttons", save.virtualButtons, write),
            MAIN_WIRING_FIELD("game save virtual buttons", save.virtualButtons, read),
            MAIN_WIRING_FIELD("game save virtual buttons", save.virtualButtons, apply),
            MAIN_WIRING_FIELD("game save virtual buttons", save.virtualButtons, discard),
            MAIN_WIRING_FIELD("game save layers", save.layers, write),
            MAIN_WIRING_FIELD("game save layers", save.layers, read),
            MAIN_WIRING_FIELD("game save layers", save.layers, apply),
            MAIN_WIRING_FIELD("game save layers", save.layers, discard),
            MAIN_WIRING_FIELD("game save", save, addInstanceToLayer),
            MAIN_WIRING_FIELD("game save", save, instanceLayer),
            MAIN_WIRING_FIELD("events", e, codeRunner),
            MAIN_WIRING_FIELD("events", e, functionFinder),
            MAIN_WIRING_FIELD("events", e, functionRunner),
            MAIN_WIRING_FIELD("collisions", e.collisions, pairCount),
            MAIN_WIRING_FIELD("collisions", e.collisions, pairAt),
            MAIN_WIRING_FIELD("collisions", e.collisions, collide),
            MAIN_WIRING_FIELD("room parts", r.parts, loadLayers),
            MAIN_WIRING_FIELD("room parts", r.parts, copyLayers),
            MAIN_WIRING_FIELD("room parts", r.parts, clearLayers),
            MAIN_WIRING_FIELD("room parts", r.parts, cameraFromView),
            MAIN_WIRING_FIELD("room parts", r.parts, cameraClone),
            MAIN_WIRING_FIELD("room parts", r.parts, cameraDestroy),
            MAIN_WIRING_FIELD("room instance layers", r.instanceLayers, created),
            MAIN_WIRING_FIELD("room instance layers", r.instanceLayers, copied),
            MAIN_WIRING_FIELD("room instance layers", r.instanceLayers, removed),
            MAIN_WIRING_FIELD("room layers", r.layers, find_by_id),
            MAIN_WIRING_FIELD("room layers", r.layers, find_by_name),
            MAIN_WIRING_FIELD("room physics", r.physics, createWorld),
            MAIN_WIRING_FIELD("room physics", r.physics, copyWorld),
            MAIN_WIRING_FIELD("room physics", r.physics, destroyWorld),
            MAIN_WIRING_FIELD("room physics", r.physics, createBody),
            MAIN_WIRING_FIELD("room physics", r.physics, rebuildBody),
            MAIN_WIRING_FIELD("room physics", r.physics, destroyBody),
            MAIN_WIRING_FIELD("rooms", r, backgroundSize),
            MAIN_WIRING_FIELD("world", w, loadSavedGame),
            MAIN_WIRING_FIELD("world", w, hashExtension)};
}

// The hooks of single entries the program installs outside the tables.
std::vector<MainWiring_Entry> MainWiring_SingleHooks() {
    ErrorRunHooks errors = Error_SetRunHooks({});
    Error_SetRunHooks(errors);
    return {
        MainWiring_Entry{"error showDialog", errors.showDialog != nullptr},
        MainWiring_Entry{"error leaveFullScreen", errors.leaveFullScreen != nullptr},
        MainWiring_Entry{"error clearInput", errors.clearInput != nullptr},
        MainWiring_Entry{"error exitProcess", errors.exitProcess != nullptr},
        MainWiring_Entry{"error endGame", errors.endGame != nullptr},
        MainWiring_Entry{"buffers surface access", Buffer_SurfaceAccess() != nullptr},
        MainWiring_Entry{"motion grid rectangle drawer", MotionGrid_RectangleDrawer() != nullptr},
        MainWiring_Entry{"registration high-score loader", Builtin_HighScoreLoader() != nullptr},
        MainWiring_Entry{"asynchronous result maps", Async_MapService() != nullptr},
        MainWiring_Entry{"clock message pump", Timing_MessagePump() != nullptr},
        MainWiring_Entry{"message box", Console_MessageBox() != nullptr},
    };
}

// The hook tables whose entries are all optional by design name a neutral answer for null; they
// are listed so that the check sees what stays null there.
std::vector<MainWiring_Entry> MainWiring_OtherTables() {
    std::vector<MainWiring_Entry> entries;
    const auto add = [&entries](const std::vector<MainWiring_Entry>& more) {
        entries.insert(entries.end(), more.begin(), more.end());
    };
    // clang-format off
    {
        const GlobalVariableHooks& h = World_Hooks().globals;
        static_assert(sizeof(GlobalVariableHooks) == 30 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("globals", h, currentRoom),        MAIN_WIRING_FIELD("globals", h, roomIndex),
             MAIN_WIRING_FIELD("globals", h, roomGoto),           MAIN_WIRING_FIELD("globals", h, roomFirst),
             MAIN_WIRING_FIELD("globals", h, roomLast),           MAIN_WIRING_FIELD("globals", h, gameSpeedActive),
             MAIN_WIRING_FIELD("globals", h, gameSpeedGet),       MAIN_WIRING_FIELD("globals", h, gameSpeedSet),
             MAIN_WIRING_FIELD("globals", h, performAll),         MAIN_WIRING_FIELD("globals", h, backgroundSize),
             MAIN_WIRING_FIELD("globals", h, viewGet),            MAIN_WIRING_FIELD("globals", h, viewSet),
             MAIN_WIRING_FIELD("globals", h, mouseX),             MAIN_WIRING_FIELD("globals", h, mouseY),
             MAIN_WIRING_FIELD("globals", h, mouseButton),        MAIN_WIRING_FIELD("globals", h, mouseLastButton),
             MAIN_WIRING_FIELD("globals", h, setMouseButton),     MAIN_WIRING_FIELD("globals", h, setMouseLastButton),
             MAIN_WIRING_FIELD("globals", h, key),                MAIN_WIRING_FIELD("globals", h, lastKey),
             MAIN_WIRING_FIELD("globals", h, setKey),             MAIN_WIRING_FIELD("globals", h, setLastKey),
             MAIN_WIRING_FIELD("globals", h, lastChar),           MAIN_WIRING_FIELD("globals", h, setLastChar),
             MAIN_WIRING_FIELD("globals", h, keyboardString),     MAIN_WIRING_FIELD("globals", h, setKeyboardString),
             MAIN_WIRING_FIELD("globals", h, currentTime),        MAIN_WIRING_FIELD("globals", h, argumentRelative),
             MAIN_WIRING_FIELD("globals", h, registerPlatform),   MAIN_WIRING_FIELD("globals", h, saveId)});
    }
    // clang-format on
    {
        const InputServices& h = Input_Services();
        static_assert(sizeof(InputServices) == 13 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("input", h, windowToRoom), MAIN_WIRING_FIELD("input", h, windowToRoomView),
             MAIN_WIRING_FIELD("input", h, viewUnder), MAIN_WIRING_FIELD("input", h, guiInverseMatrix),
             MAIN_WIRING_FIELD("input", h, guiSize), MAIN_WIRING_FIELD("input", h, backBufferSize),
             MAIN_WIRING_FIELD("input", h, appSurfaceOffsets), MAIN_WIRING_FIELD("input", h, overlayBegin),
             MAIN_WIRING_FIELD("input", h, overlayEnd), MAIN_WIRING_FIELD("input", h, dpiX),
             MAIN_WIRING_FIELD("input", h, dpiY), MAIN_WIRING_FIELD("input", h, windowVisible),
             MAIN_WIRING_FIELD("input", h, pauseEvent)});
    }
    {
        const InstanceVariableHooks& h = World_Hooks().instanceVariables;
        static_assert(sizeof(InstanceVariableHooks) == 7 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("instance variables", h, computeBoundingBox),
             MAIN_WIRING_FIELD("instance variables", h, depthChanged),
             MAIN_WIRING_FIELD("instance variables", h, layerRemove),
             MAIN_WIRING_FIELD("instance variables", h, layerAdd),
             MAIN_WIRING_FIELD("instance variables", h, layerSeen),
             MAIN_WIRING_FIELD("instance variables", h, physicsGet),
             MAIN_WIRING_FIELD("instance variables", h, physicsSet)});
    }
    {
        const PlatformProgramServices& h = Platform_ProgramServices();
        static_assert(sizeof(PlatformProgramServices) == 4 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("program", h, requestGameSwitch), MAIN_WIRING_FIELD("program", h, isRestarted),
             MAIN_WIRING_FIELD("program", h, setReleaseMode), MAIN_WIRING_FIELD("program", h, launchArguments)});
    }
    {
        const PlatformHooks& h = Platform_Hooks();
        add({MAIN_WIRING_FIELD("platform", h, clearInput), MAIN_WIRING_FIELD("platform", h, leaveFullScreen),
             MAIN_WIRING_FIELD("platform", h, pumpMessages), MAIN_WIRING_FIELD("platform", h, drawText),
             MAIN_WIRING_FIELD("platform", h, textWidth), MAIN_WIRING_FIELD("platform", h, parameters),
             MAIN_WIRING_FIELD("platform", h, modalDialogBegin), MAIN_WIRING_FIELD("platform", h, modalDialogEnd),
             MAIN_WIRING_FIELD("platform", h, debuggerTag)});
    }
    {
        const FrameDiagnostics& h = World_Hooks().diagnostics;
        static_assert(sizeof(FrameDiagnostics) == 8 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("diagnostics", h, profilerInit), MAIN_WIRING_FIELD("diagnostics", h, profilerBeginFrame),
             MAIN_WIRING_FIELD("diagnostics", h, profilerEndFrame),
             MAIN_WIRING_FIELD("diagnostics", h, profilerBeginStep),
             MAIN_WIRING_FIELD("diagnostics", h, profilerEndStep), MAIN_WIRING_FIELD("diagnostics", h, barBegin),
             MAIN_WIRING_FIELD("diagnostics", h, barEnd), MAIN_WIRING_FIELD("diagnostics", h, addTag)});
    }
    {
        const SDisplayHooks& h = g_DisplayHooks;
        static_assert(sizeof(SDisplayHooks) == 10 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("display", h, flushBatch), MAIN_WIRING_FIELD("display", h, batchEndFrame),
             MAIN_WIRING_FIELD("display", h, popAllTargets), MAIN_WIRING_FIELD("display", h, sceneEndTargets),
             MAIN_WIRING_FIELD("display", h, resetDeviceState), MAIN_WIRING_FIELD("display", h, setScreenSize),
             MAIN_WIRING_FIELD("display", h, loseSurfaces), MAIN_WIRING_FIELD("display", h, overlayBeginFrame),
             MAIN_WIRING_FIELD("display", h, overlayDraw), MAIN_WIRING_FIELD("display", h, sceneEnded)});
    }
    {
        const SSurfaceHooks& h = g_SurfaceHooks;
        static_assert(sizeof(SSurfaceHooks) == 3 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("surfaces", h, setCameraArea), MAIN_WIRING_FIELD("surfaces", h, inGuiPass),
             MAIN_WIRING_FIELD("surfaces", h, guiBeginDraw)});
    }
    // The interpreter's call stack for the allocation log (start-up step VM_Init).
    add({MainWiring_Entry{"memory log call stack", MemoryManager::GetCallStackProvider() != nullptr}});
    {
        const SScreenHooks& h = g_ScreenHooks;
        static_assert(sizeof(SScreenHooks) == 4 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("screen", h, currentRoom), MAIN_WIRING_FIELD("screen", h, viewDrawsToScreen),
             MAIN_WIRING_FIELD("screen", h, cameraViewProjection), MAIN_WIRING_FIELD("screen", h, mousePosition)});
    }
    return entries;
}

#undef MAIN_WIRING_FIELD

// A game of one room with one instance, enough for a whole headless pass.
std::string MainWiring_WriteGame(const std::string& folder) {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "wiring", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "create", .bytecode = {0, 0, 0, 0x9D}}});
    writer.Objects({{.name = "obj_one", .events = {{0, 0, {0}}}}});
    writer.Rooms({{.name = "rm_one", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}});
    const std::vector<uint8_t> bytes = writer.Build();
    const std::string path = folder + "/wiring.win";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(MainWiring, EveryEntryTheProgramRunsIsRealButTheListedOnes) {
    char pattern[] = "/tmp/runner_wiring_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string game = MainWiring_WriteGame(folder);
    test_support::RunInChildProcess(
        [&]() -> int {
            setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            // The program's own installation and one headless pass over the game. (An earlier test
            // of this process may have left a map service behind: the program must install its own.)
            Async_SetMapService(nullptr);
            Main_InstallProcessWiring();
            std::vector<MainWiring_Entry> entries = MainWiring_SingleHooks();
            const std::string command = "runner -headless -output " + folder + "/out.txt -game " + game;
            if (Main_Program(command.c_str(), Main_Services()) != MAIN_EXIT_SUCCESS) {
                ADD_FAILURE() << "the headless pass failed";
                return 1;
            }
            for (const auto& table : {MainWiring_Services(), MainWiring_StepHooks(), MainWiring_RunServices(),
                                      MainWiring_WorldHooks(), MainWiring_OtherTables()})
                entries.insert(entries.end(), table.begin(), table.end());
            bool same = true;
            for (const MainWiring_Entry& entry : entries) {
                if (!entry.present && kMainWiring_NullOnPurpose.count(entry.name) == 0) {
                    ADD_FAILURE() << "\"" << entry.name << "\" is a stand-in or null and not on the list";
                    same = false;
                }
            }
            for (const auto& [name, reason] : kMainWiring_NullOnPurpose) {
                bool nullNow = false;
                for (const MainWiring_Entry& entry : entries)
                    nullNow = nullNow || (entry.name == name && !entry.present);
                if (!nullNow) {
                    ADD_FAILURE() << "\"" << name << "\" is not null (" << reason << "): take it off the list";
                    same = false;
                }
            }
            return same ? 0 : 1;
        },
        "", "the wiring check");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    EXPECT_FALSE(error) << "could not remove " << folder;
}

} // namespace
