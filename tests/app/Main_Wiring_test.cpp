// The real program's wiring: every entry of the services table that `runner` and `barrage` run
// with, and every hook table and single hook the program installs, is a real entry, except the
// few listed below that stay null on purpose. The check runs the program's own installation and
// one headless pass over a small game in a child process (the wiring changes process-wide state
// for good), then reads every table. The lists must match exactly: an entry that is null and not
// listed fails the test, and so does a listed entry that is set.
#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "builtins/Builtins_Hooks.h"
#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"
#include "devtools/Debug_Link.h"
#include "ds/Async_Requests.h"
#include "ds/Ds_Hooks.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Math_Matrix.h"
#include "input/Input_Hooks.h"
#include "load/Load_Hooks.h"
#include "net/Net_Hooks.h"
#include "particles/Particles_Hooks.h"
#include "physics/Physics_Hooks.h"
#include "platform/Dialog_Backend.h"
#include "platform/Platform_Hooks.h"
#include "render/Camera_Class.h"
#include "resources/Resources_Hooks.h"
#include "scriptobjects/JS_Library.h"
#include "steam/Steam_Hooks.h"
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
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Hooks that stay null because the neutral answer is what the program does, with the reason.
const std::map<std::string, std::string> kMainWiring_NullOnPurpose = {
    {"step updateViews", "the views follow their targets inside the room drawing pass (Room_UpdateViews)"},
    {"gfx.display sceneEnded", "set only when an input script asks for screenshots (RUNNER_INPUT_SCRIPT)"},
    {"gfx.texturePixelsAhead find", "set only while a load decodes its pages ahead (PageDecode_Start to _Finish)"},
    {"gfx.texturePixelsAhead release", "the same"},
    {"gfx windowInput", "set from the start-up step IO_Init until the run finishes (IO_InstallWindowInput)"},
    {"instances scriptObjectSetUp", "set by the script-object library only while a game runs in script-object mode"},
    {"ds jsonObjectConverter", "set by JS_SetScriptObjectMode only for a game in script-object mode"},
    {"load gameCodeFillLink", "the link to compiled game code: set by the game's own main, runner reads a file"},
    {"core.values Retain", "set by JS_SetScriptObjectMode only for a game in script-object mode"},
    {"core.values Release", "the same"},
    {"core.values AppendText", "the same"},
    {"core.scriptObjects library", "the same"},
    {"core.scriptObjects markLibraryRoots", "the same"},
    {"core.scriptObjects.globalAccessors Get", "the same"},
    {"core.scriptObjects.globalAccessors Set", "the same"},
    {"core.scriptObjects globalFunction", "the same"},
    {"core.scriptObjects toNumber", "the same (null: the default conversion of built-in arguments)"},
    {"core.scriptObjects iteratorMarker", "the same"},
    {"core.errors.run showDialog", "taken away by the headless pass (Main_InstallHeadlessHooks); checked before it"},
    {"core.bytecode codeCount", "the loaded game's code: set after each load's chunk walk, emptied by GameCode_Free"},
    {"core.bytecode describe", "the same"},
    {"core.bytecode strings", "the same (and null for a game without strings)"},
    {"core.profiler begin", "set by CProfiler::Init when a run enters its main loop, which the pass does not reach"},
    {"core.profiler end", "the same"},
    {"core.console capture", "set only while the debugger's IDE asks for the game's output (Debug_SetCapture)"},
    {"core.debugger.interpreter attached", "set only while the debugger link serves (-debugger, Debug_StartServer)"},
    {"core.debugger.interpreter tick", "the same"},
    {"core.debugger.interpreter lastServiceTime", "the same"},
    {"core.debugger.interpreter runPausedLoop", "the same"},
    {"core.debugger.interpreter breakpoint", "the same"},
    {"core.debugger.interpreter arm", "the same"},
    {"core.debugger bufferPrepared", "the same"},
};

// One checked pointer, reduced to a name and a flag at the moment its table is read. Because the
// flag is a copy, switching modes or shutting the debugger link down later in the test does not
// change entries collected earlier.
struct MainWiring_Entry {
    // Must match a key of the null-on-purpose list character for character when the entry is
    // expected to be null. The macro joins table and field with one space, so table "step" and
    // field updateViews give "step updateViews".
    std::string name;
    bool present;
};

// One pointer of a hook table. `table` and `field` name it; a field added to a table must be
// listed in the table's function below (each checks the table's size against its list).
#define MAIN_WIRING_FIELD(table, object, field)                                                                        \
    MainWiring_Entry {                                                                                                 \
        std::string(table) + " " + #field, (object).field != nullptr                                                   \
    }

// Reads the step's part of the world hooks. Of these entries only updateViews is on the
// null-on-purpose list; if the wiring drops another one, or starts to set updateViews, the final
// comparison fails.
std::vector<MainWiring_Entry> MainWiring_StepHooks() {
    const StepHooks& h = World_Hooks().step;
    // A field added to the struct changes its size and stops the build here until it is listed and
    // the count raised; a renamed field stops the build in the macro, which names it. Together
    // they keep the list in step with the struct.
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

// Reads the services of the run loop. None of the 29 names appears on the null-on-purpose list, so
// every one of them has to be set by the time the headless pass has finished.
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

// Works on the entry list that the services table itself supplies, so no size check is needed
// here: the names and flags come from Main_ServiceEntries, and this function only adds the
// "services " prefix.
std::vector<MainWiring_Entry> MainWiring_Services() {
    std::vector<MainWiring_Entry> entries;
    // The table is fetched from Main_Services, the same function whose result is handed to
    // Main_Program for the headless pass, so what is checked is what the pass ran with.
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
    // The 132 pointers are the sum of all parts: 17 for the step, 29 for the run, 19 global
    // variables, 6 instance variables, 8 diagnostics, 2 frame, 13 instances, 14 game save, 6
    // events, 17 rooms and the single hashExtension. A whole new part therefore shows up here even
    // if no existing part changed.
    static_assert(sizeof(WorldHooks) == 132 * sizeof(void*), "list every WorldHooks field here");
    // The parts are also checked one by one, so that a size change points at the struct that has
    // to be listed again. Without these lines, a field moved from one part to another would leave
    // the total at 132 and go unnoticed here.
    static_assert(sizeof(WorldHooks::Frame) == 2 * sizeof(void*), "list every field here");
    // Two entries of its own, scriptObjectSetUp and activationChanged, and the 11 skeleton entries
    // nested in it, which have their own check on the next line.
    static_assert(sizeof(WorldHooks::Instances) == 13 * sizeof(void*), "list every field here");
    static_assert(sizeof(Instance_SkeletonHooks) == 11 * sizeof(void*), "list every field here");
    // Four groups, of which three (cameras, virtual buttons and layers) repeat the same write,
    // read, apply and discard entries, make 12; addInstanceToLayer and instanceLayer bring the
    // count to 14.
    static_assert(sizeof(GameSaveHooks) == 14 * sizeof(void*), "list every field here");
    static_assert(sizeof(WorldHooks::Events) == 6 * sizeof(void*), "list every field here");
    // Six room parts, three instance-layer notices, two layer finders and six physics entries.
    static_assert(sizeof(WorldHooks::Rooms) == 17 * sizeof(void*), "list every field here");
    const WorldHooks::Instances& i = w.instances;
    const GameSaveHooks& save = w.save;
    const WorldHooks::Events& e = w.events;
    const WorldHooks::Rooms& r = w.rooms;
    // Nested tables get a name of their own, such as "skeletons" or "room physics", because fields
    // like create, free, write or read would say too little in a failure message. Names must stay
    // distinct: a listed name counts as null as soon as one entry carrying it is null.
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
            MAIN_WIRING_FIELD("world", w, hashExtension)};
}

// The hooks of single entries the program installs outside the tables.
std::vector<MainWiring_Entry> MainWiring_SingleHooks() {
    // The error dialog, which the headless pass takes away.
    return {MainWiring_Entry{"asynchronous result maps", Async_MapService() != nullptr},
            MainWiring_Entry{"core.errors.run showDialog before the headless pass",
                             Core_Hooks().errors.run.showDialog != nullptr}};
}

// The hook tables whose entries are all optional by design name a neutral answer for null; they
// are listed so that the check sees what stays null there.
std::vector<MainWiring_Entry> MainWiring_OtherTables() {
    // Collects several smaller tables in one list. Each sits in a block of its own so that the
    // short name h can be reused for a different struct, next to the size check that belongs to
    // it.
    std::vector<MainWiring_Entry> entries;
    const auto add = [&entries](const std::vector<MainWiring_Entry>& more) {
        entries.insert(entries.end(), more.begin(), more.end());
    };
    // clang-format off
    {
        const GlobalVariableHooks& h = World_Hooks().globals;
        // Most entries come as a getter and a setter, two to a line below, which makes a gap easy
        // to spot; the size check still decides whether all 19 are there.
        static_assert(sizeof(GlobalVariableHooks) == 19 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("globals", h, viewGet),            MAIN_WIRING_FIELD("globals", h, viewSet),
             MAIN_WIRING_FIELD("globals", h, mouseX),             MAIN_WIRING_FIELD("globals", h, mouseY),
             MAIN_WIRING_FIELD("globals", h, mouseButton),        MAIN_WIRING_FIELD("globals", h, mouseLastButton),
             MAIN_WIRING_FIELD("globals", h, setMouseButton),     MAIN_WIRING_FIELD("globals", h, setMouseLastButton),
             MAIN_WIRING_FIELD("globals", h, key),                MAIN_WIRING_FIELD("globals", h, lastKey),
             MAIN_WIRING_FIELD("globals", h, setKey),             MAIN_WIRING_FIELD("globals", h, setLastKey),
             MAIN_WIRING_FIELD("globals", h, lastChar),           MAIN_WIRING_FIELD("globals", h, setLastChar),
             MAIN_WIRING_FIELD("globals", h, keyboardString),     MAIN_WIRING_FIELD("globals", h, setKeyboardString),
             MAIN_WIRING_FIELD("globals", h, currentTime),        MAIN_WIRING_FIELD("globals", h, registerPlatform),
             MAIN_WIRING_FIELD("globals", h, saveId)});
    }
    // clang-format on
    {
        const InstanceVariableHooks& h = World_Hooks().instanceVariables;
        // These are the entries behind an instance's depth, layer and physics variables. They are
        // checked apart from the globals because each struct has its own size.
        static_assert(sizeof(InstanceVariableHooks) == 6 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("instance variables", h, depthChanged),
             MAIN_WIRING_FIELD("instance variables", h, layerRemove),
             MAIN_WIRING_FIELD("instance variables", h, layerAdd),
             MAIN_WIRING_FIELD("instance variables", h, layerSeen),
             MAIN_WIRING_FIELD("instance variables", h, physicsGet),
             MAIN_WIRING_FIELD("instance variables", h, physicsSet)});
    }
    {
        const FrameDiagnostics& h = World_Hooks().diagnostics;
        // Unlike core's profiler entries, which the list allows to be null because the pass never
        // reaches the main loop, these eight must be set after the wiring alone.
        static_assert(sizeof(FrameDiagnostics) == 8 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("diagnostics", h, profilerInit), MAIN_WIRING_FIELD("diagnostics", h, profilerBeginFrame),
             MAIN_WIRING_FIELD("diagnostics", h, profilerEndFrame),
             MAIN_WIRING_FIELD("diagnostics", h, profilerBeginStep),
             MAIN_WIRING_FIELD("diagnostics", h, profilerEndStep), MAIN_WIRING_FIELD("diagnostics", h, barBegin),
             MAIN_WIRING_FIELD("diagnostics", h, barEnd), MAIN_WIRING_FIELD("diagnostics", h, addTag)});
    }
    // The interpreter's call stack for the allocation log (start-up step VM_Init).
    add({MainWiring_Entry{"memory log call stack", MemoryManager::GetCallStackProvider() != nullptr}});
    return entries;
}

// The entries of core's hooks a mode switches: script-object mode (the script-object library and
// the text form of object values).
std::vector<MainWiring_Entry> MainWiring_CoreScriptObjectHooks(const char* table) {
    // The table name is a parameter because these entries are read twice. With "core" the names
    // match the null-on-purpose list, for the state after the pass; with a longer prefix they
    // match nothing on it, so the same ten entries must then be set.
    const CoreHooks& h = Core_Hooks();
    // Built as strings because the prefix is only known at run time. For "core" this gives
    // "core.values", and the macro turns it into names such as "core.values Retain".
    const std::string values = std::string(table) + ".values";
    const std::string objects = std::string(table) + ".scriptObjects";
    // Three value entries and seven script-object entries, the latter including the nested pair of
    // global accessors. The sizes are checked in MainWiring_CoreHooks, so a field added to either
    // struct stops the build there and has to be listed here.
    return {MAIN_WIRING_FIELD(values, h.values, Retain),
            MAIN_WIRING_FIELD(values, h.values, Release),
            MAIN_WIRING_FIELD(values, h.values, AppendText),
            MAIN_WIRING_FIELD(objects, h.scriptObjects, library),
            MAIN_WIRING_FIELD(objects, h.scriptObjects, markLibraryRoots),
            MAIN_WIRING_FIELD(objects + ".globalAccessors", h.scriptObjects.globalAccessors, Get),
            MAIN_WIRING_FIELD(objects + ".globalAccessors", h.scriptObjects.globalAccessors, Set),
            MAIN_WIRING_FIELD(objects, h.scriptObjects, globalFunction),
            MAIN_WIRING_FIELD(objects, h.scriptObjects, toNumber),
            MAIN_WIRING_FIELD(objects, h.scriptObjects, iteratorMarker)};
}

// The entries of core's hooks the debugger link sets while it serves (-debugger).
std::vector<MainWiring_Entry> MainWiring_CoreDebuggerHooks(const char* table) {
    // Read twice in the same way as the script-object entries: once after the pass under "core",
    // where all seven are expected to be null, and once while the debugger link serves, where all
    // seven have to be set.
    const CoreHooks& h = Core_Hooks();
    const std::string interpreter = std::string(table) + ".debugger.interpreter";
    // Six interpreter entries and bufferPrepared, which lies beside the interpreter part in the
    // debugger struct; that is why the last line uses a shorter table name. The 7 in the size
    // check of CoreHooks::Debugger covers both.
    return {MAIN_WIRING_FIELD(interpreter, h.debugger.interpreter, attached),
            MAIN_WIRING_FIELD(interpreter, h.debugger.interpreter, tick),
            MAIN_WIRING_FIELD(interpreter, h.debugger.interpreter, lastServiceTime),
            MAIN_WIRING_FIELD(interpreter, h.debugger.interpreter, runPausedLoop),
            MAIN_WIRING_FIELD(interpreter, h.debugger.interpreter, breakpoint),
            MAIN_WIRING_FIELD(interpreter, h.debugger.interpreter, arm),
            MAIN_WIRING_FIELD(std::string(table) + ".debugger", h.debugger, bufferPrepared)};
}

std::vector<MainWiring_Entry> MainWiring_CoreHooks() {
    // Brings together all of core's entries: the fixed ones listed here, the asset finders added
    // in a loop, and the entries that script-object mode and the debugger link switch, which come
    // from the two functions above.
    const CoreHooks& h = Core_Hooks();
    // The bytecode entry holds two counts beside its three pointers (they pack into one).
    static_assert(sizeof(CoreHooks) == 56 * sizeof(void*), "list every CoreHooks field here");
    // The parts add up to the 56 above: 9 errors, 3 values, 7 script objects, 4 bytecode, 12
    // constants, 2 functions, 4 vm, 2 console, 7 debugger, 2 profiler, 3 variables and 1 timing.
    static_assert(sizeof(CoreHooks::Errors) == 9 * sizeof(void*), "list every field here");
    static_assert(sizeof(RValueObjectHooks) == 3 * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::ScriptObjects) == 7 * sizeof(void*), "list every field here");
    // The one part whose size is not its number of listed entries: codeCount, describe and strings
    // are three pointers, and the fourth place is taken by the two counts, which are data and have
    // no presence to check.
    static_assert(sizeof(BytecodeHooks) == 4 * sizeof(void*), "list every field here");
    // Written with ASSET_KIND_COUNT because the struct holds one finder for each asset kind plus
    // the platform entry. With the 11 kinds named below that is 12 pointers.
    static_assert(sizeof(CoreHooks::Constants) == (ASSET_KIND_COUNT + 1) * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::Functions) == 2 * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::Vm) == 4 * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::Console) == 2 * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::Debugger) == 7 * sizeof(void*), "list every field here");
    static_assert(sizeof(ProfilerMarkerHooks) == 2 * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::Variables) == 3 * sizeof(void*), "list every field here");
    static_assert(sizeof(CoreHooks::Timing) == 1 * sizeof(void*), "list every field here");
    // Twenty-seven entries stand in this list. The 11 finders, ten script-object entries and seven
    // debugger entries appended below bring it to 55, one less than the size in pointers because
    // of the packed counts.
    std::vector<MainWiring_Entry> entries = {
        MAIN_WIRING_FIELD("core.errors.run", h.errors.run, showDialog),
        MAIN_WIRING_FIELD("core.errors.run", h.errors.run, leaveFullScreen),
        MAIN_WIRING_FIELD("core.errors.run", h.errors.run, clearInput),
        MAIN_WIRING_FIELD("core.errors.run", h.errors.run, endGame),
        MAIN_WIRING_FIELD("core.errors.run", h.errors.run, exitProcess),
        MAIN_WIRING_FIELD("core.errors.names", h.errors.names, eventName),
        MAIN_WIRING_FIELD("core.errors.names", h.errors.names, objectName),
        MAIN_WIRING_FIELD("core.errors.names", h.errors.names, timelineName),
        MAIN_WIRING_FIELD("core.errors.names", h.errors.names, interpretedPosition),
        MAIN_WIRING_FIELD("core.bytecode", h.bytecode, codeCount),
        MAIN_WIRING_FIELD("core.bytecode", h.bytecode, describe),
        MAIN_WIRING_FIELD("core.bytecode", h.bytecode, strings),
        MAIN_WIRING_FIELD("core.constants", h.constants, platform),
        MAIN_WIRING_FIELD("core.functions", h.functions, extensionFinder),
        MAIN_WIRING_FIELD("core.functions", h.functions, extensionCaller),
        MAIN_WIRING_FIELD("core.vm", h.vm, messagePump),
        MAIN_WIRING_FIELD("core.vm.garbageRoots", h.vm.garbageRoots, markInstances),
        MAIN_WIRING_FIELD("core.vm.garbageRoots", h.vm.garbageRoots, markContainers),
        MAIN_WIRING_FIELD("core.vm", h.vm, instanceDirectory),
        MAIN_WIRING_FIELD("core.console", h.console, messageBox),
        MAIN_WIRING_FIELD("core.console", h.console, capture),
        MAIN_WIRING_FIELD("core.profiler", h.profiler, begin),
        MAIN_WIRING_FIELD("core.profiler", h.profiler, end),
        MAIN_WIRING_FIELD("core.variables", h.variables, registerInstanceVariables),
        MAIN_WIRING_FIELD("core.variables", h.variables, registerGlobalVariables),
        MAIN_WIRING_FIELD("core.variables", h.variables, instanceDirectory),
        MAIN_WIRING_FIELD("core.timing", h.timing, messagePump),
    };
    // The asset finders, one per kind in the kinds' order.
    constexpr const char* kKinds[] = {"sprite", "sound",    "object", "audioSound", "background", "path",
                                      "font",   "timeline", "script", "room",       "shader"};
    // Checks the number of names only. The order has to follow the asset kinds by hand, since the
    // index into this array is also the index into assetFinders; a wrong order would blame the
    // wrong kind in a failure message.
    static_assert(std::size(kKinds) == ASSET_KIND_COUNT, "name every asset kind here");
    // Written without the macro, because that builds the name from the field's text and would call
    // every finder "assetFinders[kind]". Here the kind's own name is appended, for example
    // "core.constants.assetFinders sprite".
    for (int kind = 0; kind < ASSET_KIND_COUNT; ++kind)
        entries.push_back(
            {std::string("core.constants.assetFinders ") + kKinds[kind], h.constants.assetFinders[kind] != nullptr});
    // The prefix "core" is what makes these names equal to the keys of the null-on-purpose list.
    // They are read after the wiring and the pass, with both script-object mode and the debugger
    // link off.
    for (const auto& modeEntries : {MainWiring_CoreScriptObjectHooks("core"), MainWiring_CoreDebuggerHooks("core")})
        entries.insert(entries.end(), modeEntries.begin(), modeEntries.end());
    return entries;
}

// Every entry of every folder's hooks struct (`<Folder>_Hooks()`), after the wiring and the pass.
std::vector<MainWiring_Entry> MainWiring_FolderHooks() {
    // One block per hooks struct, each with its size check beside its list. A new folder with
    // hooks of its own needs a new block here, since no total size covers the folders together.
    std::vector<MainWiring_Entry> entries;
    const auto add = [&entries](const std::vector<MainWiring_Entry>& more) {
        entries.insert(entries.end(), more.begin(), more.end());
    };
    add(MainWiring_CoreHooks());
    {
        const GamefileHooks& h = Gamefile_Hooks();
        // With a single entry the size check still matters: a second pointer added to the struct
        // would otherwise never be looked at.
        static_assert(sizeof(GamefileHooks) == 1 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("gamefile", h, createTexturePage)});
    }
    {
        const SteamHooks& h = Steam_Hooks();
        static_assert(sizeof(SteamHooks) == 1 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("steam", h, executablePath)});
    }
    {
        const NetHooks& h = Net_Hooks();
        static_assert(sizeof(NetHooks) == 1 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("net", h, performEvent)});
    }
    {
        const PhysicsHooks& h = Physics_Hooks();
        static_assert(sizeof(PhysicsHooks) == 1 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("physics", h, drawRectangle)});
    }
    {
        const ParticlesHooks& h = Particles_Hooks();
        // Both the outer struct and its nested layers part are three pointers, so the three
        // entries below are everything. Checking both sizes catches an entry added beside the
        // layers as well as one added inside them.
        static_assert(sizeof(ParticlesHooks) == 3 * sizeof(void*), "list every field here");
        static_assert(sizeof(ParticleLayerElements) == 3 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("particles.layers", h.layers, addToLayer),
             MAIN_WIRING_FIELD("particles.layers", h.layers, addAtDepth),
             MAIN_WIRING_FIELD("particles.layers", h.layers, remove)});
    }
    {
        const BuiltinsHooks& h = Builtins_Hooks();
        // The 47 are 42 action services, four program services and loadHighScores. None of them is
        // on the null-on-purpose list, so each action a game can trigger through this table must
        // lead to a real function.
        static_assert(sizeof(BuiltinsHooks) == 47 * sizeof(void*), "list every field here");
        static_assert(sizeof(ActionServices) == 42 * sizeof(void*), "list every field here");
        static_assert(sizeof(PlatformProgramServices) == 4 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("builtins.actions", h.actions, drawText),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawTextTransformed),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawRectangle),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawRectangleColour),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawEllipse),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawEllipseColour),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawLine),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawArrow),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawHealthbar),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, setDrawColour),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, setFont),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, setHAlign),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawBackground),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawRoom),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, endFrame),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, beginFrame),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, soundPlay),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, soundStop),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, soundIsPlaying),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, cdPlay),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, cdStop),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, cdPause),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, cdResume),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, cdPresent),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, cdIsPlaying),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, showMessage),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, showQuestion),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, showVideo),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, openWebPage),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, setFullscreen),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, getFullscreen),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, drawHighscore),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, clearHighscore),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, mouseDown),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, mouseReleased),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, mouseButton),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, fileExists),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, spriteReplace),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, soundExists),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, soundReplace),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, backgroundExists),
             MAIN_WIRING_FIELD("builtins.actions", h.actions, backgroundReplace),
             MAIN_WIRING_FIELD("builtins.program", h.program, requestGameSwitch),
             MAIN_WIRING_FIELD("builtins.program", h.program, isRestarted),
             MAIN_WIRING_FIELD("builtins.program", h.program, setReleaseMode),
             MAIN_WIRING_FIELD("builtins.program", h.program, launchArguments),
             MAIN_WIRING_FIELD("builtins", h, loadHighScores)});
    }
    {
        const LoadHooks& h = Load_Hooks();
        // Four of the five must be set. gameCodeFillLink is the listed exception and stays null in
        // this run, because the game comes from a file rather than from compiled game code.
        static_assert(sizeof(LoadHooks) == 5 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("load", h, initVTLFunctions), MAIN_WIRING_FIELD("load", h, extensionPrepare),
             MAIN_WIRING_FIELD("load", h, soundPrepare), MAIN_WIRING_FIELD("load", h, audioGroupsPrepareDefault),
             MAIN_WIRING_FIELD("load", h, gameCodeFillLink)});
    }
    {
        const InputHooks& h = Input_Hooks();
        // The 13 entries let input ask for window, view, GUI and display measurements that other
        // folders own, and all of them are required to be set.
        static_assert(sizeof(InputHooks) == 13 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("input", h, windowToRoom), MAIN_WIRING_FIELD("input", h, windowToRoomView),
             MAIN_WIRING_FIELD("input", h, viewUnder), MAIN_WIRING_FIELD("input", h, guiInverseMatrix),
             MAIN_WIRING_FIELD("input", h, guiSize), MAIN_WIRING_FIELD("input", h, backBufferSize),
             MAIN_WIRING_FIELD("input", h, appSurfaceOffsets), MAIN_WIRING_FIELD("input", h, overlayBegin),
             MAIN_WIRING_FIELD("input", h, overlayEnd), MAIN_WIRING_FIELD("input", h, dpiX),
             MAIN_WIRING_FIELD("input", h, dpiY), MAIN_WIRING_FIELD("input", h, windowVisible),
             MAIN_WIRING_FIELD("input", h, pauseEvent)});
    }
    {
        const PlatformHooks& h = Platform_Hooks();
        // Nine entries and the headless flag (which the headless pass sets), padded to a pointer.
        static_assert(sizeof(PlatformHooks) == 10 * sizeof(void*), "list every field here");
        // The flag is a bool, which the macro cannot compare with nullptr, so its entry is made by
        // hand. Expecting it to be true also shows that the tables are read after the headless
        // pass and not before it.
        add({MAIN_WIRING_FIELD("platform", h, clearInput), MAIN_WIRING_FIELD("platform", h, leaveFullScreen),
             MAIN_WIRING_FIELD("platform", h, pumpMessages), MAIN_WIRING_FIELD("platform", h, drawText),
             MAIN_WIRING_FIELD("platform", h, textWidth), MAIN_WIRING_FIELD("platform", h, parameters),
             MAIN_WIRING_FIELD("platform", h, modalDialogBegin), MAIN_WIRING_FIELD("platform", h, modalDialogEnd),
             MAIN_WIRING_FIELD("platform", h, debuggerTag), MainWiring_Entry{"platform headless", h.headless}});
    }
    {
        const DsHooks& h = Ds_Hooks();
        // jsonObjectConverter is on the null-on-purpose list, so it must be null here. The test
        // reads it once more under a different name with script-object mode on, where it must be
        // set.
        static_assert(sizeof(DsHooks) == 5 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("ds", h, surfaces), MAIN_WIRING_FIELD("ds", h, vertices),
             MAIN_WIRING_FIELD("ds", h, files), MAIN_WIRING_FIELD("ds", h, acceptSavePrefix),
             MAIN_WIRING_FIELD("ds", h, jsonObjectConverter)});
    }
    {
        const ResourcesHooks& h = Resources_Hooks();
        // Three drawing entries, three skeleton entries, readFile and httpGet make the eight. The
        // two nested structs have the same size, so their separate checks tell which of them has
        // changed.
        static_assert(sizeof(ResourcesHooks) == 8 * sizeof(void*), "list every field here");
        static_assert(sizeof(Sprite_DrawHooks) == 3 * sizeof(void*), "list every field here");
        static_assert(sizeof(Sprite_SkeletonHooks) == 3 * sizeof(void*), "list every field here");
        add({MAIN_WIRING_FIELD("resources.spriteDraw", h.spriteDraw, draw_vector),
             MAIN_WIRING_FIELD("resources.spriteDraw", h.spriteDraw, draw_vector_tiled),
             MAIN_WIRING_FIELD("resources.spriteDraw", h.spriteDraw, draw_skeleton),
             MAIN_WIRING_FIELD("resources.skeletons", h.skeletons, fromChunk),
             MAIN_WIRING_FIELD("resources.skeletons", h.skeletons, fromFile),
             MAIN_WIRING_FIELD("resources.skeletons", h.skeletons, free), MAIN_WIRING_FIELD("resources", h, readFile),
             MAIN_WIRING_FIELD("resources", h, httpGet)});
    }
    {
        const GfxHooks& h = Gfx_Hooks();
        // The sum is 10 display, 3 surface, 5 screen, 2 text font, 2 pixels-ahead and 4
        // screen-save entries, plus savePathMapper and windowInput, which lie directly in the
        // struct.
        static_assert(sizeof(GfxHooks) == 28 * sizeof(void*), "list every field here");
        static_assert(sizeof(SDisplayHooks) == 10 * sizeof(void*), "list every field here");
        static_assert(sizeof(SSurfaceHooks) == 3 * sizeof(void*), "list every field here");
        static_assert(sizeof(SScreenHooks) == 5 * sizeof(void*), "list every field here");
        static_assert(sizeof(STextFontHooks) == 2 * sizeof(void*), "list every field here");
        static_assert(sizeof(STexturePixelsAhead) == 2 * sizeof(void*), "list every field here");
        static_assert(sizeof(ScreenSaveBackEnd) == 4 * sizeof(void*), "list every field here");
        // Four of these are expected to be null after the pass: sceneEnded, find, release and
        // windowInput. The last is set during start-up and cleared again when the run finishes, so
        // reading the table at this point also checks that clean-up.
        add({MAIN_WIRING_FIELD("gfx.display", h.display, flushBatch),
             MAIN_WIRING_FIELD("gfx.display", h.display, batchEndFrame),
             MAIN_WIRING_FIELD("gfx.display", h.display, popAllTargets),
             MAIN_WIRING_FIELD("gfx.display", h.display, sceneEndTargets),
             MAIN_WIRING_FIELD("gfx.display", h.display, resetDeviceState),
             MAIN_WIRING_FIELD("gfx.display", h.display, setScreenSize),
             MAIN_WIRING_FIELD("gfx.display", h.display, loseSurfaces),
             MAIN_WIRING_FIELD("gfx.display", h.display, overlayBeginFrame),
             MAIN_WIRING_FIELD("gfx.display", h.display, overlayDraw),
             MAIN_WIRING_FIELD("gfx.display", h.display, sceneEnded),
             MAIN_WIRING_FIELD("gfx.surface", h.surface, setCameraArea),
             MAIN_WIRING_FIELD("gfx.surface", h.surface, inGuiPass),
             MAIN_WIRING_FIELD("gfx.surface", h.surface, guiBeginDraw),
             MAIN_WIRING_FIELD("gfx.screen", h.screen, currentRoom),
             MAIN_WIRING_FIELD("gfx.screen", h.screen, viewDrawsToScreen),
             MAIN_WIRING_FIELD("gfx.screen", h.screen, cameraViewProjection),
             MAIN_WIRING_FIELD("gfx.screen", h.screen, mousePosition),
             MAIN_WIRING_FIELD("gfx.screen", h.screen, activeCameraIs3D),
             MAIN_WIRING_FIELD("gfx.textFonts", h.textFonts, fontData),
             MAIN_WIRING_FIELD("gfx.textFonts", h.textFonts, createDefault),
             MAIN_WIRING_FIELD("gfx.texturePixelsAhead", h.texturePixelsAhead, find),
             MAIN_WIRING_FIELD("gfx.texturePixelsAhead", h.texturePixelsAhead, release),
             MAIN_WIRING_FIELD("gfx.screenSave", h.screenSave, targetSize),
             MAIN_WIRING_FIELD("gfx.screenSave", h.screenSave, readPixels),
             MAIN_WIRING_FIELD("gfx.screenSave", h.screenSave, freePixels),
             MAIN_WIRING_FIELD("gfx.screenSave", h.screenSave, writePng),
             MAIN_WIRING_FIELD("gfx", h, savePathMapper),
             MAIN_WIRING_FIELD("gfx", h, windowInput)});
    }
    return entries;
}

#undef MAIN_WIRING_FIELD

// A game of one room with one instance, enough for a whole headless pass.
std::string MainWiring_WriteGame(const std::string& folder) {
    // Builds the game in memory and writes it to the given folder, returning the path for the
    // command line. The parts refer to each other by index: the room order names room 0 and the
    // instance names object 0, so each needs an entry at that place.
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "wiring", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "create", .bytecode = {0, 0, 0, 0x9D}}});
    writer.Objects({{.name = "obj_one", .events = {{0, 0, {0}}}}});
    // One room holding one instance is enough for the load and the pass to go through code,
    // objects, rooms and instances. The instance carries an explicit id, 100001, as part of its
    // definition.
    writer.Rooms({{.name = "rm_one", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}});
    const std::vector<uint8_t> bytes = writer.Build();
    const std::string path = folder + "/wiring.win";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the path is returned and the child process opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Runs in four stages inside the child: install and run the program, record the tables, record the
// mode-dependent entries with each mode on, then compare everything with the null-on-purpose list
// in both directions. The camera check in between has nothing to do with the list but needs the
// same wiring.
TEST(MainWiring, EveryEntryTheProgramRunsIsRealButTheListedOnes) {
    char pattern[] = "/tmp/runner_wiring_XXXXXX";
    // mkdtemp replaces the X characters in the array itself, so the pattern has to be a writable
    // array, and the folder name may be copied from it only after this call has succeeded.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string game = MainWiring_WriteGame(folder);
    // The lambda's return value is the result of the check: 0 when everything matches, 1
    // otherwise. Every path that records a failure also leads to 1, because the failure is
    // recorded in the child's own copy of the test state.
    test_support::RunInChildProcess(
        [&]() -> int {
            // Set inside the child and before any wiring runs, so the program's user data goes to
            // the temporary folder, is removed with it at the end, and the environment of the test
            // process stays as it was.
            setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
            // Selects the null output of OpenAL Soft, so the sound part of the wiring can start on
            // a machine without a sound device.
            setenv("ALSOFT_DRIVERS", "null", 1);
            // The program's own installation and one headless pass over the game. (An earlier test
            // of this process may have left a map service behind: the program must install its own.)
            Async_SetMapService(nullptr);
            // Has to come before the first tables are read and before Main_Program, which then
            // runs with these hooks in place.
            Main_InstallProcessWiring();
            // Read between the installation and the pass on purpose. The pass takes the error
            // dialog away, so this is the only moment when showDialog can be seen to be set; after
            // the pass the plain "core.errors.run showDialog" has to be null.
            std::vector<MainWiring_Entry> entries = MainWiring_SingleHooks();
            // The arguments are joined with spaces into one string, which works without quoting
            // because the temporary folder's name contains none.
            const std::string command = "runner -headless -output " + folder + "/out.txt -game " + game;
            // Stops here when the pass fails, since the tables would then show a half-finished
            // start or clean-up and bury the real cause under many differences.
            if (Main_Program(command.c_str(), Main_Services()) != MAIN_EXIT_SUCCESS) {
                ADD_FAILURE() << "the headless pass failed";
                return 1;
            }
            // The six tables are read now, after the pass and before any mode is switched on,
            // which is the state the null-on-purpose list describes. Reading them later would find
            // script-object or debugger entries set and report them as wrongly listed.
            for (const auto& table : {MainWiring_Services(), MainWiring_StepHooks(), MainWiring_RunServices(),
                                      MainWiring_WorldHooks(), MainWiring_OtherTables(), MainWiring_FolderHooks()})
                entries.insert(entries.end(), table.begin(), table.end());
            // The entries a mode switches: script-object mode, which the wiring game leaves off.
            JS_SetScriptObjectMode(true);
            // The longer name is deliberate: "ds jsonObjectConverter" alone is on the list, while
            // this one is not, so a null here is a failure.
            entries.push_back(
                {"ds jsonObjectConverter in script-object mode", Ds_Hooks().jsonObjectConverter != nullptr});
            // The prefix gives names like "in script-object mode core.values Retain". None of them
            // is on the list, so all ten entries have to be set while the mode is on.
            for (const MainWiring_Entry& entry : MainWiring_CoreScriptObjectHooks("in script-object mode core"))
                entries.push_back(entry);
            // Turned off again before the debugger stage, so the two modes are checked one at a
            // time.
            JS_SetScriptObjectMode(false);
            // The entries the debugger link sets while it serves, and the output capture it sets
            // when the IDE asks for the output.
            if (!Debug_StartServer(0)) {
                ADD_FAILURE() << "the debugger link did not start";
                return 1;
            }
            // Serving alone does not set the capture entry; it follows the request for output. It
            // must be on before the entry is read below and while the link is still up.
            Debug_SetCapture(true);
            // As in script-object mode, the prefix takes these seven names off the list's reach:
            // each entry that may be null in a normal run must be set here.
            for (const MainWiring_Entry& entry : MainWiring_CoreDebuggerHooks("while the debugger serves core"))
                entries.push_back(entry);
            entries.push_back(
                {"while the debugger serves core.console capture", Core_Hooks().console.capture != nullptr});
            // The entries were stored as flags above, so shutting the link down does not affect
            // what the comparison sees.
            Debug_Shutdown();
            // What the program answers sprite culling and tiled drawing of the active camera in
            // version-2 mode: a camera with a perspective projection is not 2D, a planar one is.
            const bool version2 = g_GRTransform.version2;
            g_GRTransform.version2 = true;
            // A camera of the program's own manager is used, so the answers come through the hook
            // the program installed and not from a function called directly.
            CCamera* camera = Camera_Manager().Create();
            camera->width = 320;
            camera->height = 240;
            // GR_ActiveCameraIs3D takes no camera as argument; it asks about the active one, so
            // the camera must be made active before the first question.
            Camera_Manager().SetActive(camera->id);
            GR_Matrix projection{};
            // A flat projection of the camera's full 320 by 240 area, for which the answer must be
            // no.
            GR_Matrix_Ortho(&projection, 320, 240, 1, 32000);
            camera->SetProjMatrix(projection);
            const bool planar = GR_ActiveCameraIs3D();
            // Replaces the projection of the same camera, so nothing but the matrix differs from
            // the case before. The height of 0.75 to a width of 1 matches 240 to 320. This is the
            // only one of the four cases where the answer must be yes.
            GR_Matrix_Perspective(&projection, 1, -0.75f, 1, 32000);
            camera->SetProjMatrix(projection);
            const bool perspective = GR_ActiveCameraIs3D();
            // The perspective camera stays active while the mode changes, so a no here can only
            // come from version-1 mode.
            g_GRTransform.version2 = false;
            const bool version1 = GR_ActiveCameraIs3D();
            g_GRTransform.version2 = true;
            // Version-2 mode is back on and no camera is active, which has to give no as well.
            // Deactivating first also means that the camera destroyed below is not the active one.
            Camera_Manager().SetActive(-1);
            const bool none = GR_ActiveCameraIs3D();
            g_GRTransform.version2 = version2;
            Camera_Manager().Destroy(camera->id);
            // Starts the overall result with the camera answers. The loops below can only turn it
            // to false, so one wrong answer or one wrong entry is enough to fail the check.
            bool same = !planar && perspective && !version1 && !none;
            if (!same)
                ADD_FAILURE() << "the active camera counts as 3D: planar " << planar << ", perspective " << perspective
                              << ", perspective in version-1 mode " << version1 << ", none active " << none;
            // First direction: an entry that is null must be on the list under exactly its own
            // name. The loop does not stop at the first mismatch, so one run shows every gap in
            // the wiring.
            for (const MainWiring_Entry& entry : entries) {
                if (!entry.present && kMainWiring_NullOnPurpose.count(entry.name) == 0) {
                    ADD_FAILURE() << "\"" << entry.name << "\" is a stand-in or null and not on the list";
                    same = false;
                }
            }
            // Second direction: every listed name must belong to an entry that was found null.
            // This keeps the list from going stale when a hook gets wired.
            for (const auto& [name, reason] : kMainWiring_NullOnPurpose) {
                // Starts as false, so a listed name that matches no entry at all, for example
                // after a field was renamed, fails in the same way as one whose entry is set.
                bool nullNow = false;
                for (const MainWiring_Entry& entry : entries)
                    nullNow = nullNow || (entry.name == name && !entry.present);
                if (!nullNow) {
                    ADD_FAILURE() << "\"" << name << "\" is not null (" << reason << "): take it off the list";
                    same = false;
                }
            }
            // Reached only after both loops have finished, so all differences have been written
            // out before the child reports its result.
            return same ? 0 : 1;
        },
        "", "the wiring check");
    // The error code keeps remove_all from throwing. Here, unlike in a fixture's quiet clean-up, a
    // failure counts against the test.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    EXPECT_FALSE(error) << "could not remove " << folder;
}

} // namespace
