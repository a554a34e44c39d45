// The debugger link: the running game served to the engine's IDE over a debug server.
//
// The IDE connects to a zoServer started with its debugger flag, which binds 127.0.0.1 only (the
// link reads the game's memory and patches its code); its requests {0xBE11C0DE, 44, size,
// command, ...} come to ProcessDebugPacket, which answers each with one reply {0xBE11C0DE, size,
// command, ...} on the same connection (Debug_Commands.cpp has the commands). The link is served
// once per frame (Debug_Tick), from the interpreter's debug loop during long scripts, in the
// paused loop while the IDE holds the game inside code or an error, and by a service thread while
// a modal dialog blocks the main thread. It also copies console output and timeline tags for the
// IDE, pings it over UDP when asked to, and lets it pick an instance with the mouse.
//
// Nothing happens until a debug server exists: Debug_Init starts none. The program starts one
// with "-debugger <port>" (Debug_StartServer); tests start one on a port the system picks.
//
// Every u64 the runner sends is a handle of its own, checked when the IDE sends it back: code
// addresses name a code entry and a byte offset, arrays and objects an entry of a table the link
// keeps per connection (an unknown handle reads as null). Main thread only, except the service
// thread, which runs the server while the main thread is blocked in a dialog.
#pragma once

#include "devtools/Debug_Wire.h"

#include <cstdint>
#include <string>
#include <vector>

class zoServer;
class zoSocket;

constexpr uint32_t DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t DEBUG_REQUEST_WORD = 44;
constexpr int32_t DEBUG_TAG_LIMIT = 4096;
constexpr int32_t DEBUG_TAG_TEXT_MAX = 511;
constexpr int32_t DEBUG_CAPTURE_CAPACITY = 32768;
constexpr int64_t DEBUG_PING_MICROSECONDS = 500000;

// Debugger commands.
enum DebugCommand : uint32_t {
    DEBUG_UPDATE = 1,
    DEBUG_GAME_STRUCTURE = 2,
    DEBUG_PAUSE = 3,
    DEBUG_RESUME = 4,
    DEBUG_STEP = 6,
    DEBUG_INSTANCES = 7,
    DEBUG_OBJECT_VARIABLES = 8,
    DEBUG_BREAKPOINTS = 9,
    DEBUG_WATCHES = 10,
    DEBUG_STATE = 11,
    DEBUG_ARRAYS = 12,
    DEBUG_DATA_STRUCTURES = 13,
    DEBUG_RESTART = 14,
    DEBUG_PICKED_INSTANCE = 15,
    DEBUG_BUFFERS = 16,
    DEBUG_SET_DATA_STRUCTURE = 17,
    DEBUG_IMAGES = 18,
    DEBUG_BATCH = 19,
};

struct DebugTag {
    int32_t kind;
    std::string text; // at most 511 characters
};

// ---- the program's calls ---------------------------------------------------------------------

// The start-up hook: starts no server.
void Debug_Init();
// Starts the debug server on 127.0.0.1 at `port` (0: a port the system picks) and installs the
// link's hooks in the interpreter; false (with a console line) when it cannot listen. The port
// listened on: Debug_ServerPort().
bool Debug_StartServer(int32_t port);
int32_t Debug_ServerPort();
// Closes the server and its client, clears the breakpoints and the link's state.
void Debug_Shutdown();
bool Debug_HasServer();
bool Debug_IsConnected();
// The game starts held until the IDE releases it (then from its first room).
void Debug_SetWaitForDebugger(bool wait);
bool Debug_WaitForDebugger();
// Once per frame after the frame's end, and from the interpreter's debug loop.
void Debug_Tick();
// Serves the IDE while it holds the game (a breakpoint, a step, an error); true when it ended
// because a step was asked for.
bool Debug_RunPausedLoop();
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
// Around a modal dialog while a debugger is connected.
void Debug_StartServiceThread();
void Debug_StopServiceThread();
bool Debug_ServiceThreadRunning();
// Console lines while capture is on.
void Debug_SetCapture(bool on);
void Debug_CaptureOutput(const char* text);
// A timeline tag (kind 1 dialogs and events, 2 game flow, 4 graphics resources).
void Debug_AddTag(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text the next break state shows the IDE (an error replaced by a break); null clears it.
void Debug_SetPendingText(const char* text);
// The UDP ping that announces the game to the IDE every 500 ms.
void Debug_SetPing(const char* address, int32_t port, int32_t socketSlot);

// ---- the link's inside (for its other files and the tests) -------------------------------------

// One request of a logged-in debugger client (the server's packet hook).
void ProcessDebugPacket(zoServer* server, zoSocket* client, const uint8_t* data, int length);
// The connection notices of the server's hooks.
void Debug_DestroyIPSocket();
void Debug_SetConnected(bool connected);
// What the update reply counts: the frame-rate sum and count since the last update.
void Debug_FrameRateSample(float* sum, int32_t* count);
// The update reply's heap figure.
uint32_t Debug_HeapInUse();
// The reply being built (the client's reply buffer) and the tags since the last update.
DebugWriter& Debug_Reply();
std::vector<DebugTag>& Debug_Tags();
void Debug_RearmTagOverflow();
// The captured output as a text (then emptied), and the pending text (then cleared).
void Debug_FlushOutput(DebugWriter& reply);
void Debug_WritePendingText(DebugWriter& reply);
// The instance the IDE picked with the mouse, -1 when none.
int32_t Debug_PickedInstance();
// The client a reply goes to while a request is served.
zoSocket* Debug_CurrentClient();
// The clock of the link (ping and service times; the runner's clock).
uint64_t Debug_LastServiceTime();
