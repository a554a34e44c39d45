// What a higher folder gives core (and its interpreter, core/vm) at run time. app/ fills the
// entries at start-up, from Main_InstallProcessWiring (Main_Services.cpp): there `errors.run`
// (dialog, full screen, input clear, process exit) and `timing.messagePump`; in
// Main_InstallRunErrorHooks (Main_Startup.cpp) `errors.run.endGame` and `errors.names`; in
// Main_InstallDebugHooks (Main_Debug.cpp) the dialog of `errors.run`, which defers to a connected
// IDE; in Main_InstallPlatformHooks (Main_PlatformFamily.cpp) `constants.platform`, `functions`
// and `console.messageBox`; in Main_InstallWorldHooks (Main_World.cpp) `constants.assetFinders`.
// The start-up steps fill more: VM_Init (Game_VMInit, Main_Services.cpp) `vm.messagePump` and,
// through Main_InstallGarbagePass (Main_Garbage.cpp), `vm.garbageRoots`; Variable_BuiltIn_Init
// (BuiltInVariables_Init) `variables` and `vm.instanceDirectory`, through world's
// Instance_InstallDirectories and BuiltinVars_InstallRegistrars. Main_InstallHeadlessHooks takes
// the dialog of `errors.run` away for "-headless". Set later by the folders that own them:
// scriptobjects' JS_SetScriptObjectMode `scriptObjects` and `values` (each load's first pass,
// when the header is read: set in script-object mode, taken away without it, when the retain and
// release of `values` stay); load's Code_ResolveAll `bytecode` (each load, after the chunk walk;
// emptied by GameCode_Free); devtools' Debug_StartServer `debugger` (start-up step Debug_Init with
// "-debugger"; `debugger.interpreter` emptied by Debug_Shutdown), Debug_SetCapture
// `console.capture` (while the IDE asks for the output) and CProfiler::Init `profiler` (when a
// run enters its main loop and the header's debug byte is 0). A null entry does nothing or
// answers "none"; the entries whose null means something else say so below.
#pragma once

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Constant_Table.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Profiler_Marker.h"
#include "core/Support_Timer.h"
#include "core/Value_RValue.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_Debugger.h"
#include "core/vm/VM_Garbage.h"

#include <cstdint>

class IInstanceDirectory;
class IWithDirectory;
class VMBuffer;
struct VMScriptObjectLibrary;

struct CoreHooks {
    struct Errors {
        ErrorRunHooks run;    // null fields do nothing (no dialog, the run is not ended here)
        ErrorNameHooks names; // null fields give the placeholder names
    } errors;
    // What copying, releasing and printing a value of an object kind does.
    RValueObjectHooks values;
    struct ScriptObjects {
        // The script-object library's operations (null: script objects are not available).
        const VMScriptObjectLibrary* library;
        // The library's own garbage root: its standard objects, the current exception ...
        void (*markLibraryRoots)(uint8_t* marks, int32_t length);
        GlobalAccessorHooks globalAccessors;
        GlobalFunctionHook globalFunction;
        // ToNumber of strings and objects for built-in arguments (null: Function_DefaultToNumber).
        ArgumentToNumber toNumber;
        IteratorMarker iteratorMarker;
    } scriptObjects;
    // The bytecode side of the loaded game file. Whoever changes it calls VM_ResetStringCache,
    // so that no string of the table before is kept.
    BytecodeHooks bytecode;
    struct Constants {
        // Name -> index per asset kind (null: that kind has no names; scripts are then found
        // through the script table).
        AssetFinder assetFinders[ASSET_KIND_COUNT];
        PlatformConstantsHook platform; // the platform's constants, after the built-in ones
    } constants;
    struct Functions {
        ExtensionFinder extensionFinder; // name -> extension function index, or -1
        ExtensionCaller extensionCaller;
    } functions;
    struct Vm {
        void (*messagePump)(); // every 4096 branches of a run, to keep the window responsive
        VMGarbageRoots garbageRoots;
        IWithDirectory* instanceDirectory; // null: every target that needs instances selects nothing
    } vm;
    struct Console {
        // The runner's own message boxes (null: the text is left on standard error and logged).
        ConsoleMessageBox messageBox;
        void (*capture)(const char* text); // the debugger link's copy of every formatted line
    } console;
    struct Debugger {
        VMDebuggerHooks interpreter;
        void (*bufferPrepared)(VMBuffer* buffer); // at the end of every VMBuffer::BuildDispatch
    } debugger;
    ProfilerMarkerHooks profiler;
    struct Variables {
        // Run by Variable_BuiltIn_Init: the instance variables, then the global ones.
        void (*registerInstanceVariables)();
        void (*registerGlobalVariables)();
        IInstanceDirectory* instanceDirectory; // null: no instances anywhere
    } variables;
    struct Timing {
        TimingMessagePump messagePump; // on every turn of the spin at the end of a wait
    } timing;
};

namespace core_hooks_detail {
// The one table. It is read on the interpreter's hottest paths (every copy of an object value,
// every pending-exception check), so the reader is inline: read it through Core_Hooks().
inline constinit CoreHooks g_table{};
} // namespace core_hooks_detail

inline const CoreHooks& Core_Hooks() {
    return core_hooks_detail::g_table;
}
void Core_SetHooks(const CoreHooks& hooks);
