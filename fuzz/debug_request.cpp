// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_debug_request && mkdir -p
// build/fuzz/corpus_debug_request && build/fuzz/fuzz/fuzz_debug_request -max_total_time=600
// build/fuzz/corpus_debug_request fuzz/corpus/debug_request
//
// What an IDE sends the debugger link, served the way the link serves it: the input is a flags
// byte, then requests, each {u8 command, u16 length, length argument bytes} framed as the IDE
// frames them ({magic, 44, size, command, arguments}), or, for command 0xFF, the bytes taken as a
// whole packet (header and all). The requests are served in order against a small world: two
// code entries (one calling the other through a script), a global object holding an array of
// twelve rows, a string and a number, a list of 120 entries, a 30 x 20 grid, a map, a stack, a
// queue, a priority queue and a 2,500-byte buffer. Flags: bit 0 the newer protocol (tags,
// breakpoint conditions), bit 1 the first code entry run after the requests with the
// breakpoints they set armed.
//
// Whatever the bytes, nothing is read or written outside what the runner owns; the code's bytes
// are never changed (else the target aborts); and the world is put back after every input.
//
// The seeds' replay test (tests/devtools/Debug_Request_Seeds_test.cpp) includes this file and calls
// DebugRequestFuzz::Serve.
#include "Fuzz_Quiet.h"
#include "core/Core_Hooks.h"

#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Debugger.h"
#include "core/vm/VM_Exec.h"
#include "devtools/Debug_Breakpoints.h"
#include "devtools/Debug_Commands.h"
#include "devtools/Debug_Link.h"
#include "devtools/Debug_Writers.h"
#include "devtools/Profiler.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "gamefile/GameFile_Bytecode.h"
#include "world/Event_Dispatch.h"
#include "world/Run_Main.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace DebugRequestFuzz {

struct CodeEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The world's code: entry 0 "main" = 1 + scr_seven(), entry 1 "scr_seven" = 7 (script 0).
inline std::vector<CodeEntry>& Code() {
    static std::vector<CodeEntry> code;
    return code;
}

inline int32_t CodeCount() {
    return static_cast<int32_t>(Code().size());
}

inline bool Describe(int32_t index, CodeRecordInfo* out) {
    if (index < 0 || index >= CodeCount()) return false;
    const CodeEntry& entry = Code()[static_cast<size_t>(index)];
    *out = CodeRecordInfo{};
    out->name = entry.name.c_str();
    out->code = entry.bytes.data();
    out->length = static_cast<int32_t>(entry.bytes.size());
    out->localCount = 4;
    return true;
}

inline const char* const* Strings() {
    static const char* const strings[] = {"", "text", "more text"};
    return strings;
}

// What the link's commands may change and the world's containers, made before and undone after
// every input.
struct World {
    ZOObjectBase* global = nullptr;
    int32_t list = -1, grid = -1, map = -1, stack = -1, queue = -1, priority = -1, buffer = -1;
};

// The fuzzer's process: quiet consoles, the interpreter, and a debug server for the link's hooks
// in the interpreter (breakpoints, steps); no IDE ever connects. The replay test sets up its own.
inline void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_QuietConsolesAndErrors();
    g_ErrorState.headless = true;
    VM_Init();
    // A watch or condition that loops is given up on long before the program's limit.
    Debug_SetWatchStepLimit(20000);
    if (!Debug_StartServer(0)) std::abort();
}

inline World MakeWorld() {
    World world;
    if (Code().empty()) {
        gamefile::BytecodeSymbols symbols;
        symbols.functions["scr_seven"] = FUNCTION_ID_SCRIPT_BASE;
        Code().push_back(
            {"main", gamefile::Assemble("push.d 1\nconv.d.v\ncall.i scr_seven 0\nadd.v.v\nret.v", symbols).bytes});
        Code().push_back({"scr_seven", gamefile::Assemble("push.d 7\nconv.d.v\nret.v", symbols).bytes});
    }
    BytecodeHooks hooks{};
    hooks.codeCount = &CodeCount;
    hooks.describe = &Describe;
    hooks.strings = Strings();
    hooks.stringCount = 3;
    CoreHooks core = Core_Hooks();
    core.bytecode = hooks;
    Core_SetHooks(core);
    VM_ResetStringCache();
    static const ScriptRecord script{"scr_seven", 1};
    Script_LoadRecords(&script, 1);
    Script_Prepare();

    world.global = ZOObjectBase_Create(4, VALUE_UNSET, true);
    Variable_SetGlobalObject(world.global);
    RValue& rows = *world.global->GetSlotRef(0);
    rows = make_array();
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c <= r % 3; ++c) RValue_ArraySet(rows, make_real(r * 10 + c), ArrayIndex(r, c));
    RValue text = make_string("global text");
    RValue_Assign(*world.global->GetSlotRef(1), text);
    RValue_Free(text);
    RValue_Assign(*world.global->GetSlotRef(2), make_real(3.5));

    world.list = DS_ListCreate();
    for (int64_t i = 0; i < 120; ++i) DS_ListAddInt64(world.list, i);
    world.grid = DS_GridCreate(30, 20);
    world.map = DS_MapCreate();
    DS_MapAddReal(world.map, "a", 1);
    DS_MapAddString(world.map, "b", "two");
    DS_MapAddInt(world.map, "c", 3);
    world.stack = DS_StackTable().Add(new CDS_Stack());
    world.queue = DS_QueueTable().Add(new CDS_Queue());
    world.priority = DS_PriorityTable().Add(new CDS_Priority());
    DS_StackTable().Get(world.stack)->Push(make_real(1));
    DS_QueueTable().Get(world.queue)->Enqueue(make_real(2));
    DS_PriorityTable().Get(world.priority)->Add(make_real(3), make_real(4));
    world.buffer = Buffer_Create(2500, 1, 1);
    return world;
}

inline void FreeWorld(const World& world) {
    Buffer_Delete(world.buffer);
    DS_PriorityTable().Destroy(world.priority);
    DS_QueueTable().Destroy(world.queue);
    DS_StackTable().Destroy(world.stack);
    DS_MapTable().Destroy(world.map);
    DS_GridTable().Destroy(world.grid);
    DS_ListTable().Destroy(world.list);
    Variable_SetGlobalObject(nullptr);
    ZOObjectBase_Release(world.global);
    Script_Free();
    CoreHooks core = Core_Hooks();
    core.bytecode = {};
    Core_SetHooks(core);
    VM_ResetStringCache();
}

// What serving an input came to.
struct Served {
    bool codeIntact = true;  // the code entries' bytes as before
    int32_t breakpoints = 0; // breakpoints standing after the requests
    bool ran = false;        // the first code entry ran
    double result = 0;       // its result (a number)
};

// Serves one input; the world is made before and freed after it.
inline Served Serve(const uint8_t* data, size_t size) {
    Served served;
    if (size == 0) return served;
    const uint8_t flags = data[0];
    RunGameInfo savedInfo = Run_GameInfo();
    RunGameInfo info = savedInfo;
    info.version2 = (flags & 1) != 0;
    info.debug = 0;
    Run_SetGameInfo(info);
    const VMDebugState savedStep = g_VMDebug;
    const int32_t savedNewRoom = Event_NewRoom();
    const World world = MakeWorld();
    std::vector<std::vector<uint8_t>> before;
    for (const CodeEntry& entry : Code()) before.push_back(entry.bytes);

    // Requests are served as the per-frame tick serves them: the breakpoints disarmed.
    Debug_DisarmBreakpoints();
    size_t at = 1;
    std::vector<uint8_t> packet;
    while (at + 3 <= size) {
        const uint8_t command = data[at];
        size_t length = data[at + 1] | (size_t{data[at + 2]} << 8);
        at += 3;
        if (length > size - at) length = size - at;
        packet.clear();
        if (command == 0xFF) {
            packet.assign(data + at, data + at + length);
        } else {
            const uint32_t header[4] = {DEBUG_MAGIC, DEBUG_REQUEST_WORD, static_cast<uint32_t>(16 + length), command};
            const auto* bytes = reinterpret_cast<const uint8_t*>(header);
            packet.assign(bytes, bytes + sizeof header);
            packet.insert(packet.end(), data + at, data + at + length);
        }
        at += length;
        ProcessDebugPacket(nullptr, nullptr, packet.data(), static_cast<int>(packet.size()));
    }
    Debug_ArmBreakpoints();
    served.breakpoints = Debug_BreakpointCount();
    if ((flags & 2) != 0) {
        // The code runs with the breakpoints and the step the requests left.
        CCode code(0, 0);
        VM_SetStepLimit(2000);
        RValue result = make_undefined();
        VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
        served.ran = true;
        served.result = RValue_Kind(result) == VALUE_REAL ? result.real : -1;
        RValue_Free(result);
        VM_SetStepLimit(0);
    }
    Debug_ClearBreakpoints();
    for (size_t i = 0; i < Code().size(); ++i)
        if (Code()[i].bytes != before[i]) served.codeIntact = false;

    // Back as it was: the link's per-connection state, the game's flags, the world.
    Debug_Handles().Clear();
    Debug_Tags().clear();
    Debug_RearmTagOverflow();
    Debug_SetPendingText(nullptr);
    Debug_SetCapture(false);
    Debug_FreeWatchInstance();
    Profiler_SetEnabled(false);
    Profiler_SetSuspended(false);
    Run_SetFramePacing(true);
    Run_SetDebuggerPaused(false);
    Event_SetNewRoom(savedNewRoom);
    g_VMDebug = savedStep;
    Error_ResetState();
    FreeWorld(world);
    Run_SetGameInfo(savedInfo);
    return served;
}

} // namespace DebugRequestFuzz

#ifndef DEBUG_REQUEST_NO_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DebugRequestFuzz::SetUpOnce();
    if (!DebugRequestFuzz::Serve(data, size).codeIntact) std::abort();
    return 0;
}
#endif
