// The order in which the runner's process-wide static state is built before main, and so,
// in reverse, torn down at exit.
//
// Each static object is built once, in the order of this table, and registers its destructor
// when it is built, so objects are destroyed in the reverse order. The memory manager comes
// first (every later object may allocate, and its log is flushed after every later object has
// freed its memory); the consoles come next, so every container may still write a line from its
// destructor.
//
// How a later subsystem adds its static containers: define them in its own source file with the
// priority of its row, for example
//
//     [[gnu::init_priority(static_order::kInstances)]] CHashMap g_InstanceIds(512);
//
// Rows follow the order in which the runner sets up its static state; a new owner takes the next free number in that
// order. Objects sharing a row are built in their file's definition order; keep a row in one file.
#pragma once

namespace static_order {
constexpr int kMemoryManager = 101; // Static_Defaults.cpp: MemoryManager::Init, exit flush of the log
constexpr int kConsoles = 102;      // Static_Defaults.cpp: the three consoles, silenced at exit
// Rows for later owners, in table order.
constexpr int kInstances = 110; // instance id hash (512 buckets), object registry (128)
constexpr int kVariables = 111; // global-name and instance-name arrays (8 slots each)
constexpr int kFrameStep = 112; // pending activation, object-change and depth-change lists
constexpr int kMainLoop = 113;  // carried-instance list, running room table
constexpr int kSurfaces = 114;  // surface id hash (128 buckets)
constexpr int kGpuState = 115;  // render-state record
constexpr int kGameSpeedTimer = 116;
constexpr int kRandom = 117;        // generator seeded with 0
constexpr int kCameras = 118;       // camera table with one slot
constexpr int kSprites = 119;       // sprite-name hash map
constexpr int kLayers = 120;        // element pools and layer list
constexpr int kRooms = 121;         // room table, room order, room-name tables
constexpr int kAudio = 122;         // audio lists, Ogg stream manager (8 sync-group slots)
constexpr int kHighScores = 123;    // shared default strings
constexpr int kRenderTargets = 124; // 8-frame target stack
constexpr int kPhysics = 125;       // fixture hash, joint hash
constexpr int kVertexFormats = 126; // vertex-format hash
constexpr int kFrustum = 127;       // frustum planes at -99999
constexpr int kExtensions = 128;    // external library table
constexpr int kCompiledGame = 129;  // compiled units' scratch values
} // namespace static_order

// An object made on first use and never destroyed, for tables of things a game may leave behind
// (containers, buffers it never freed): what the table holds stays referenced until the process
// has ended, also while the exit handlers and the sanitizers' leak check run after the static
// objects are gone. `Tag` tells two tables of one type apart.
template <typename T, typename Tag>
T& Static_KeptUntilExit() {
    static T& object = *new T();
    return object;
}

// Defined in Static_Defaults.cpp and referenced by the memory manager, so that every program
// that uses the manager links the start-up objects above.
void StaticDefaults_Anchor();
